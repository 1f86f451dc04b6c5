#pragma once
// The protected store of a data folder as a fresh process without a Java side reads it
// (the driver runs --no-java), for tests that prepare records for `vexel drive` or look
// at what it left behind.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "board/rules/SavedGame.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "services/InfoUtils.h"

namespace drivertest {

using rules::kSaveKey;
using rules::kSaveRecord;

class StoreView {
public:
    explicit StoreView(const std::string& dir) {
        engine::FileUtils::getInstance()->setWritableDirectory(dir);
        reset();
    }
    ~StoreView() { reset(); }
    // Read afresh from the files.
    std::string text(const std::string& record, const std::string& key) {
        reset();
        return InfoUtils::getInstance()->stringForKey(record, key);
    }
    std::string saved() { return text(kSaveRecord, kSaveKey); }
    void set(const std::string& record, const std::string& key, const std::string& text) {
        reset();
        ASSERT_TRUE(InfoUtils::getInstance()->setStringForKey(record, key, text));
        reset();
    }
    void save(const std::string& text) { set(kSaveRecord, kSaveKey, text); }

private:
    static void reset() {
        InfoUtils::destroyInstance();
        engine::SettingsStore::destroyInstance();
    }
};

// The saved game's field of 37 cells with the given ones filled.
inline std::string board37(const std::map<int, int>& cells) {
    std::string s;
    for (int c = 0; c < 37; ++c) s += std::to_string(cells.count(c) ? cells.at(c) : 0) + ",";
    return s;
}

}  // namespace drivertest
