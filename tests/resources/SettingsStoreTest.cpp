/*
 * Exercises the settings store against a real file in a temporary directory, with a restart
 * simulated by destroying the singleton and fetching it again. Values set in memory reach the disk
 * on flush, and the next instance sees just what the file holds. The tests cover values that
 * survive, files that are damaged or hold the wrong kinds, and a flush that fails. The writable
 * directory has to be set before the store is first fetched, because the store takes its file path
 * from there.
 */
#include "engine/SettingsStore.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "TempDir.h"
#include "engine/FileUtils.h"

using engine::FileUtils;
using engine::SettingsStore;

namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    // Destroying the store first drops any instance left over from another test, which would still
    // hold old values.
    void SetUp() override {
        SettingsStore::destroyInstance();
        FileUtils::getInstance()->setWritableDirectory(dir.path());
    }
    void TearDown() override {
        // The simulated failure is static state in FileUtils, so it would carry over into later
        // tests if an assertion ended a test early.
        FileUtils::setWriteFailureForTesting(0);
        SettingsStore::destroyInstance();
    }
    // Unsaved changes are lost, as the "unflushed" key shows: destroying the store does not flush
    // it. Pointers fetched earlier are stale afterwards and must be fetched again.
    void restart() { SettingsStore::destroyInstance(); }
    void writeSettingsFile(const std::string& text) {
        std::ofstream(dir.file("UserDefault.xml"), std::ios::binary) << text;
    }
    TempDir dir;
};

}  // namespace

TEST_F(SettingsStoreTest, FlushedValuesSurviveARestart) {
    auto* ud = SettingsStore::getInstance();
    EXPECT_EQ(ud->getFilePath(), dir.file("UserDefault.xml"));
    EXPECT_TRUE(ud->getBoolForKey("Sound", true));
    EXPECT_EQ(ud->getStringForKey("t", "dflt"), "dflt");
    ud->setBoolForKey("Sound", false);
    ud->setIntegerForKey("n", -42);
    ud->setDoubleForKey("d", 0.25);
    ud->setStringForKey("t", "");
    ud->setStringForKey("gone", "x");
    ud->deleteValueForKey("gone");
    ASSERT_TRUE(ud->flush());

    ud->setStringForKey("unflushed", "y");
    restart();
    ud = SettingsStore::getInstance();
    EXPECT_FALSE(ud->getBoolForKey("Sound", true));
    EXPECT_EQ(ud->getIntegerForKey("n", 0), -42);
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("d", 0), 0.25);
    EXPECT_EQ(ud->getStringForKey("t", "dflt"), "");  // stored empty text, not missing
    EXPECT_EQ(ud->getStringForKey("gone", "dflt"), "dflt");
    EXPECT_EQ(ud->getStringForKey("unflushed", "dflt"), "dflt");
}

TEST_F(SettingsStoreTest, DamagedFileAndWrongKindsReadAsDefaults) {
    writeSettingsFile("<plist><dict><key>Sound</key><false/><key>n</key>");  // cut off
    EXPECT_TRUE(SettingsStore::getInstance()->getBoolForKey("Sound", true));

    restart();
    // Written after restart() and before the next getInstance(), so the new instance loads this
    // text. It is valid, but the kinds do not fit: "no" is text and not a boolean, and 99999999999
    // exceeds the int maximum of 2147483647. The getter then returns the caller's default instead
    // of converting or clamping.
    writeSettingsFile(
        "<plist><dict><key>Sound</key><string>no</string><key>n</key><integer>99999999999</integer>"
        "<key>t</key><integer>5</integer><key>d</key><string>1.5</string></dict></plist>");
    auto* ud = SettingsStore::getInstance();
    EXPECT_TRUE(ud->getBoolForKey("Sound", true));
    EXPECT_EQ(ud->getIntegerForKey("n", 7), 7);  // out of the int range
    EXPECT_EQ(ud->getStringForKey("t", "dflt"), "dflt");
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("d", 2.0), 2.0);

    // The next flush replaces the damaged file with a good one.
    ud->setBoolForKey("Music", false);
    ASSERT_TRUE(ud->flush());
    restart();
    EXPECT_FALSE(SettingsStore::getInstance()->getBoolForKey("Music", true));
}

TEST_F(SettingsStoreTest, FailedFlushKeepsThePreviousFile) {
    auto* ud = SettingsStore::getInstance();
    ud->setStringForKey("k", "first");
    ASSERT_TRUE(ud->flush());
    ud->setStringForKey("k", "second");
    FileUtils::setWriteFailureForTesting(ENOSPC);
    EXPECT_FALSE(ud->flush());
    EXPECT_EQ(ud->getStringForKey("k"), "second");  // memory keeps the newer value
    FileUtils::setWriteFailureForTesting(0);
    // Writes work again by now, so reading "first" also proves that the restart did not quietly
    // save "second".
    restart();
    EXPECT_EQ(SettingsStore::getInstance()->getStringForKey("k"), "first");
}
