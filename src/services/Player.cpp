#include "services/Player.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/FrameLoop.h"
#include "engine/Platform.h"
#include "services/AudioEngine.h"
#include "services/DecimalText.h"
#include "services/InfoUtils.h"

namespace {

constexpr int64_t kDefaultCoins = 50;
constexpr int64_t kShareWindowSeconds = 86400;

std::string readText(const char* key) { return InfoUtils::getInstance()->stringForKey(playerkeys::kRecord, key); }

bool writeText(const char* key, const std::string& text) {
    return InfoUtils::getInstance()->setStringForKey(playerkeys::kRecord, key, text);
}

// The balance after `delta`; false for an overdraft. A sum beyond 64 bits can only start
// from a balance written outside the program: it is refused like an overdraft rather
// than wrapped.
bool coinsAfter(int delta, int64_t* total) {
    return !__builtin_add_overflow(Player::getCoins(), static_cast<int64_t>(delta), total) && *total >= 0;
}

void announceCoins(int delta) {
    AudioEngine::getInstance()->playEffectOneByOne(delta >= 1 ? "coin_in" : "coin_out", 1.0f);
    engine::FrameLoop::getInstance()->getEventDispatcher()->dispatchCustomEvent("CoinChanged");
}

// Pays coins together with other values of the record, in one write.
bool payWith(int coins, std::vector<std::pair<std::string, std::string>> values) {
    int64_t total = 0;
    if (!coinsAfter(coins, &total)) return false;
    values.emplace_back(playerkeys::kCoins, std::to_string(total));
    if (!InfoUtils::getInstance()->setStringsForKeys(playerkeys::kRecord, values)) return false;
    announceCoins(coins);
    return true;
}

}  // namespace

int64_t Player::getCoins() {
    int64_t coins = 0;
    // A text that is not a balance this class could have written reads as none.
    if (!decimaltext::parseSigned(readText(playerkeys::kCoins), &coins) || coins < 0) return kDefaultCoins;
    return coins;
}

bool Player::changeCoins(int delta) {
    int64_t total = 0;
    if (!coinsAfter(delta, &total)) return false;
    if (!writeText(playerkeys::kCoins, std::to_string(total))) return false;
    announceCoins(delta);
    return true;
}

uint64_t Player::getScore() {
    uint64_t score = 0;
    if (!decimaltext::parseUnsigned(readText(playerkeys::kBestScore), &score)) return 0;
    return score;
}

void Player::setScore(uint64_t score) {
    if (score > getScore()) writeText(playerkeys::kBestScore, std::to_string(score));
}

bool Player::isShareToday() {
    int64_t shared = 0;
    if (!decimaltext::parseSigned(readText(playerkeys::kShareTime), &shared)) return false;
    const int64_t now = engine::platform::currentTime();
    // Compared without subtracting the stored time, which may be far enough in the past
    // to overflow the difference.
    return now >= 1 && shared <= now && shared > now - kShareWindowSeconds;
}

bool Player::setShareTime(int64_t time) { return writeText(playerkeys::kShareTime, std::to_string(time)); }

bool Player::rewardShare(int64_t time, int coins) {
    return payWith(coins, {{playerkeys::kShareTime, std::to_string(time)}});
}

bool Player::payGameEnd(int coins, uint64_t score, const std::string& game) {
    std::vector<std::pair<std::string, std::string>> values{{playerkeys::kLastPaidGame, game}};
    if (score > getScore()) values.emplace_back(playerkeys::kBestScore, std::to_string(score));
    return payWith(coins, std::move(values));
}

bool Player::isLastPaidGame(const std::string& game) { return !game.empty() && readText(playerkeys::kLastPaidGame) == game; }
