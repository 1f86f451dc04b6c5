/*
 * Checks what a settings store keeps, refuses and loses, using a real UserDefault.xml in a fresh
 * directory for each test. Tests set values or write the file by hand, flush, drop the store and
 * read through a new one, so the later checks see what is on disk and not what was in memory.
 * Store and file utilities are shared instances, so the fixture points them at its directory
 * before a test first asks for the store.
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
    // A store left from an earlier test would still hold that test's values, so it goes before the
    // directory changes.
    void SetUp() override {
        SettingsStore::destroyInstance();
        FileUtils::getInstance()->setWritableDirectory(dir.path());
    }
    // The injected failure is static and would outlast a test that stopped at a failed ASSERT, so
    // it is cleared here.
    void TearDown() override {
        FileUtils::setWriteFailureForTesting(0);
        SettingsStore::destroyInstance();
    }
    // Stands in for a new process: the next getInstance() loads the file again. Pointers taken
    // before it are dangling, so tests fetch the store anew.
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
    // Set and deleted before the same flush, so the key must not reach the file.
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

// A file that is there but does not parse is kept as it is: it may hold what this store
// cannot see (the record tokens). Defaults are read, nothing is flushed over it, and once
// it is good again what was set meanwhile is laid over its values.
TEST_F(SettingsStoreTest, AFileThatDoesNotParseIsNeverWrittenOver) {
    const std::string good = FileUtils::plistText({{"Sound", engine::Value(false)}, {"k", engine::Value("kept")}});
    std::string deep;
    for (int i = 0; i < 2000; ++i) deep += "<array>";
    const std::string random = "\x9c\x01\xff<\x00dict>\x17\xe2\x82";
    struct Case {
        const char* what;
        std::string bytes;
    };
    // An empty file counts as unreadable, unlike a missing one, over which the first test flushes
    // without trouble.
    const Case cases[] = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"random bytes", random},
        {"deep nesting", "<plist><dict><key>Sound</key>" + deep + "</dict></plist>"},
        {"not a dictionary", "<plist><array/></plist>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's store first, so that getInstance() below meets this case's
        // bytes.
        restart();
        writeSettingsFile(c.bytes);
        auto* ud = SettingsStore::getInstance();
        EXPECT_FALSE(ud->isReadable());
        EXPECT_TRUE(ud->getBoolForKey("Sound", true));
        ud->setStringForKey("set", "meanwhile");
        EXPECT_FALSE(ud->flush());
        EXPECT_TRUE(ud->hasUnflushedValues());
        EXPECT_EQ(FileUtils::getInstance()->readString(dir.file("UserDefault.xml")), c.bytes);

        writeSettingsFile(good);
        // Still the same store, with no restart between: the flush itself has to notice that the
        // file is good again.
        EXPECT_TRUE(ud->flush());
        restart();
        ud = SettingsStore::getInstance();
        EXPECT_FALSE(ud->getBoolForKey("Sound", true));
        EXPECT_EQ(ud->getStringForKey("k"), "kept");
        EXPECT_EQ(ud->getStringForKey("set"), "meanwhile");
    }
}

// The file parses, so only single values fall back: integer 5 is not turned into text, nor the
// string 1.5 into a number. Flushing still works.
TEST_F(SettingsStoreTest, WrongKindsReadAsDefaults) {
    writeSettingsFile(
        "<plist><dict><key>Sound</key><string>no</string><key>n</key><integer>99999999999</integer>"
        "<key>t</key><integer>5</integer><key>d</key><string>1.5</string></dict></plist>");
    auto* ud = SettingsStore::getInstance();
    EXPECT_TRUE(ud->getBoolForKey("Sound", true));
    EXPECT_EQ(ud->getIntegerForKey("n", 7), 7);  // out of the int range
    EXPECT_EQ(ud->getStringForKey("t", "dflt"), "dflt");
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("d", 2.0), 2.0);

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
    // Lifted before the restart, so a store that flushed while being destroyed would write
    // "second" and fail the check below.
    FileUtils::setWriteFailureForTesting(0);
    restart();
    EXPECT_EQ(SettingsStore::getInstance()->getStringForKey("k"), "first");
}
