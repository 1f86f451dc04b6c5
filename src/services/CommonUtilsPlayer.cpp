#include <string>

#include "engine/Platform.h"
#include "services/CommonUtils.h"
#include "services/DecimalText.h"
#include "services/InfoUtils.h"
#include "services/Player.h"

namespace {

constexpr int64_t kSettledSeconds = 28800;  // 8 hours

}  // namespace

bool CommonUtils::appInstalledRegist() {
    InfoUtils* store = InfoUtils::getInstance();
    const int64_t now = engine::platform::currentTime();
    int64_t first = 0;
    // An unreadable stamp counts as none, so a fresh one replaces it.
    if (decimaltext::parseSigned(store->stringForKey(playerkeys::kRecord, playerkeys::kFirstLaunch), &first)) {
        int64_t elapsed = 0;
        // A difference beyond 64 bits is huge either way; its sign is opposite the stamp's.
        if (__builtin_sub_overflow(now, first, &elapsed)) return first < 0;
        return elapsed > kSettledSeconds;
    }
    store->setStringForKey(playerkeys::kRecord, playerkeys::kFirstLaunch, std::to_string(now));
    return false;
}
