/*
 * Checks the record store, which keeps each named record in its own plist file and a token for
 * that file in the settings store. A record is loaded only when the token matches the digest of
 * the file's bytes and the device identifier. A write goes through a side file, then the token,
 * then a rename over the main file, and the tests build or force the states between those steps.
 * Calling restart() drops what is in memory, so the reads after it show what the disk holds. The
 * device identifier and the write failure predicate are shared by the whole process and have to be
 * set back between cases.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "ServicesFixture.h"
#include "services/CommonUtils.h"
#include "services/MD5.h"

using engine::FileUtils;
using engine::SettingsStore;
using engine::Value;
using engine::ValueMap;

namespace {

// Keys appear in the file as they are, while string values are encrypted.
constexpr char kKey[] = "C85E45E6-7AD1-4F07-B3EE-2EF57E32FFD5";

class InfoUtilsTest : public ServicesTest {
protected:
    InfoUtils* store() { return InfoUtils::getInstance(); }
    // An empty result means that no token is stored for the record.
    std::string storedToken(const std::string& record) {
        return SettingsStore::getInstance()->getStringForKey("VexelInfo" + record, "");
    }
    // The flush puts the token on disk, so it is still there after restart(). A failed ASSERT
    // leaves only this helper; the calling test runs on, marked as failed.
    void setStoredToken(const std::string& record, const std::string& token) {
        SettingsStore::getInstance()->setStringForKey("VexelInfo" + record, token);
        ASSERT_TRUE(SettingsStore::getInstance()->flush());
    }
    bool exists(const std::string& name) { return std::filesystem::exists(dir.file(name)); }
};

// Digests the bytes alone, so it equals a token only while the device identifier adds nothing to
// them.
std::string md5Hex(const std::string& bytes) {
    MD5 m;
    m.update(bytes);
    return m.toString();
}

}  // namespace

TEST_F(InfoUtilsTest, FirstWriteCreatesFileAndTokenAndSurvivesRestart) {
    // Reading an unknown record answers null or an empty string and must not create its file as a
    // side effect.
    EXPECT_TRUE(store()->valueForKey("Base", kKey).isNull());
    EXPECT_EQ(store()->stringForKey("Base", kKey), "");
    EXPECT_FALSE(exists("VexelInfoBase.plist"));

    ASSERT_TRUE(store()->setStringForKey("Base", kKey, "1234"));
    ASSERT_TRUE(store()->setValueForKey("Base", "hint", Value(true)));
    ASSERT_TRUE(store()->setStringForKey("Base", "empty", ""));
    ASSERT_TRUE(store()->setStringForKey("Game", "saved", "3|1|2"));
    const InfoUtils::Info& info = store()->getInfo("Base");
    EXPECT_EQ(info.path, dir.file("VexelInfoBase.plist"));
    EXPECT_EQ(info.tokenKey, "VexelInfoBase");

    // The token is MD5 over the file's exact bytes and then the device identifier; the
    // side file is gone once the write is complete; no plain number is in the file.
    const std::string bytes = readFile("VexelInfoBase.plist");
    EXPECT_EQ(storedToken("Base"), md5Hex(bytes));
    EXPECT_EQ(store()->getInfoToken(dir.file("VexelInfoBase.plist")), md5Hex(bytes));
    EXPECT_EQ(bytes.find("1234"), std::string::npos);
    EXPECT_NE(bytes.find(CommonUtils::encrypt("1234")), std::string::npos);
    EXPECT_FALSE(exists("VexelInfoBase.plist.new"));
    EXPECT_TRUE(exists("VexelInfoGame.plist"));

    restart();
    EXPECT_EQ(store()->stringForKey("Base", kKey), "1234");
    EXPECT_EQ(store()->valueForKey("Base", "hint"), Value(true));
    // An empty string is a real entry, distinct from an absent key, whose value would be null.
    EXPECT_EQ(store()->valueForKey("Base", "empty"), Value(""));
    EXPECT_EQ(store()->stringForKey("Game", "saved"), "3|1|2");

    // Null makes a key absent, in memory and after a restart.
    ASSERT_TRUE(store()->setValueForKey("Game", "saved", Value()));
    EXPECT_EQ(store()->stringForKey("Game", "saved"), "");
    restart();
    EXPECT_TRUE(store()->valueForKey("Game", "saved").isNull());
    EXPECT_EQ(store()->stringForKey("Base", kKey), "1234");
}

TEST_F(InfoUtilsTest, EditedForeignOrTokenlessRecordLoadsEmpty) {
    struct Case {
        const char* what;
        // Runs between two restarts, after a complete write and before the next load.
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"one byte changed",
         [&] {
             std::string b = readFile("VexelInfoBase.plist");
             // Flips the lowest bit of the middle byte. The length stays the same, so only the
             // digest can reveal the change.
             b[b.size() / 2] ^= 1;
             writeFile("VexelInfoBase.plist", b);
         }},
        {"byte appended", [&] { writeFile("VexelInfoBase.plist", readFile("VexelInfoBase.plist") + "\n"); }},
        {"token removed",
         [&] {
             // The deletion must be flushed, or the restart that follows would bring the token
             // back from disk.
             SettingsStore::getInstance()->deleteValueForKey("VexelInfoBase");
             ASSERT_TRUE(SettingsStore::getInstance()->flush());
         }},
        {"settings file lost", [&] { FileUtils::removeFile(dir.file("UserDefault.xml")); }},
        {"from another device",
         [&] {
             // The same bytes with the token another device computed for them.
             setStoredToken("Base", InfoUtils::tokenForBytes(readFile("VexelInfoBase.plist"), "other-device"));
         }},
        {"this file, other device's token check",
         [&] { InfoUtils::setDeviceIdFunctionForTesting([] { return std::string("new-phone"); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from nothing: memory is dropped, the identifier is set again because a
        // case may have replaced it, and both files are removed before the store is first used, so
        // no token from the last case is picked up.
        restart();
        InfoUtils::setDeviceIdFunctionForTesting([] { return std::string("this-phone"); });
        FileUtils::removeFile(dir.file("VexelInfoBase.plist"));
        FileUtils::removeFile(dir.file("UserDefault.xml"));
        ASSERT_TRUE(store()->setStringForKey("Base", kKey, "777"));
        ASSERT_TRUE(store()->setStringForKey("Base", "other", "x"));
        ASSERT_TRUE(store()->setStringForKey("Game", "saved", "g"));
        restart();
        c.damage();
        restart();
        EXPECT_EQ(store()->stringForKey("Base", kKey), "");
        EXPECT_TRUE(store()->getInfo("Base").values.empty());
        // Losing the settings file takes the token of "Game" with it, and a new device identifier
        // invalidates every record, so "Game" cannot be expected there. The search for "device" in
        // the name leaves out both device cases.
        if (std::string(c.what) != "settings file lost" && std::string(c.what).find("device") == std::string::npos) {
            EXPECT_EQ(store()->stringForKey("Game", "saved"), "g");  // the other record is untouched
        }

        // Discarding happens in memory only; the next write keeps only what was written since.
        ASSERT_TRUE(store()->setStringForKey("Base", "fresh", "1"));
        restart();
        const ValueMap& values = store()->getInfo("Base").values;
        // Before the damage "Base" held two keys. A count of 1 shows that neither came back
        // through the write of "fresh".
        EXPECT_EQ(values.size(), 1u);
        EXPECT_EQ(store()->stringForKey("Base", "fresh"), "1");
    }
}

TEST_F(InfoUtilsTest, EmptyRecordWithWrongTokenAndOldFormatStore) {
    // An empty dictionary with a wrong token is just empty.
    writeFile("VexelInfoBase.plist", FileUtils::plistText({}));
    setStoredToken("Base", "00000000000000000000000000000000");
    restart();
    EXPECT_TRUE(store()->getInfo("Base").values.empty());

    // A store written before the side file existed, by another writer's layout: the
    // file alone, with the token over its bytes, in a hand-written settings file.
    const std::string oldRecord =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "    <key>" + std::string(kKey) + "</key>\n    <string>" + CommonUtils::encrypt("120") + "</string>\n"
        "    <key>A14D67AE-ECB3-4DEB-84F5-45649AC7CCB3</key>\n    <true/>\n"
        "</dict>\n</plist>\n";
    // The indentation here is the hand-written one above, and the token covers exactly these
    // bytes. A loader that parsed the record and digested its own rewritten text could reject it.
    writeFile("VexelInfoBase.plist", oldRecord);
    writeFile("UserDefault.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>Sound</key><false/><key>VexelInfoBase</key><string>" + md5Hex(oldRecord) +
                  "</string></dict></plist>\n");
    restart();
    EXPECT_EQ(store()->stringForKey("Base", kKey), "120");
    EXPECT_EQ(store()->valueForKey("Base", "A14D67AE-ECB3-4DEB-84F5-45649AC7CCB3"), Value(true));
    ASSERT_TRUE(store()->setStringForKey("Base", kKey, "121"));
    restart();
    EXPECT_EQ(store()->stringForKey("Base", kKey), "121");
    // The write replaced one value and carried the other key over from the old file.
    EXPECT_EQ(store()->getInfo("Base").values.size(), 2u);
    // The default passed is true, so false can only have come from the hand-written settings file.
    EXPECT_FALSE(SettingsStore::getInstance()->getBoolForKey("Sound", true));  // settings kept
}

TEST_F(InfoUtilsTest, EveryInterruptedWriteStateLoadsOldOrNew) {
    const std::string oldBytes = FileUtils::plistText({{kKey, Value(CommonUtils::encrypt("old"))}});
    const std::string newBytes = FileUtils::plistText({{kKey, Value(CommonUtils::encrypt("new"))}});
    // The names "old", "new" and "junk" stand for file contents and are turned into bytes by
    // bytesOf().
    struct Case {
        const char* what;
        const char* mainFile;  // nullptr: absent
        const char* sideFile;
        // Names the contents whose digest is stored as the token; an empty string stores none.
        const char* token;
        // Both the value the key should have and, where mainAfter is set, the name of the contents
        // the main file should hold.
        const char* expect;
        bool mainAfter;  // the main file holds the expected record after loading
    };
    // The token decides which file counts. With main "old", side "new" and token "new", the main
    // file fails the check, the side file passes and is moved into place, giving "new". With token
    // "old" the main file passes and the side file is dropped. If neither matches, the record is
    // empty.
    const Case cases[] = {
        {"side written, token not yet", "old", "new", "old", "old", true},
        {"token written, rename not yet", "old", "new", "new", "new", true},
        {"first write ever, before rename", nullptr, "new", "new", "new", true},
        {"first write ever, before token", nullptr, "new", "", "", false},
        {"stale side file, complete write", "new", "old", "new", "new", true},
        {"half-written side temporary", "old", "junk", "old", "old", true},
        {"neither matches", "junk", "junk", "old", "", false},
    };
    // Any other name gives a plist cut off in the middle.
    auto bytesOf = [&](const char* which) {
        if (std::string(which) == "old") return oldBytes;
        if (std::string(which) == "new") return newBytes;
        return std::string("<plist><dict><key>x</key><string>half");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        // The side file has to go as well, since one left by the last case could match this case's
        // token.
        for (const char* f : {"VexelInfoBase.plist", "VexelInfoBase.plist.new", "UserDefault.xml"})
            FileUtils::removeFile(dir.file(f));
        if (c.mainFile) writeFile("VexelInfoBase.plist", bytesOf(c.mainFile));
        if (c.sideFile) writeFile("VexelInfoBase.plist.new", bytesOf(c.sideFile));
        if (*c.token) setStoredToken("Base", md5Hex(bytesOf(c.token)));
        // This name belongs to neither the main nor the side file, so its contents must not affect
        // the load.
        writeFile("VexelInfoBase.plist.new.tmp", "<plist><di");  // a killed temporary
        restart();

        EXPECT_EQ(store()->stringForKey("Base", kKey), c.expect);
        if (c.mainAfter) {
            EXPECT_EQ(readFile("VexelInfoBase.plist"), bytesOf(c.expect));
            EXPECT_FALSE(exists("VexelInfoBase.plist.new"));
        }
        // Whatever was found, the next write and restart give exactly that write.
        ASSERT_TRUE(store()->setStringForKey("Base", "after", "1"));
        restart();
        EXPECT_EQ(store()->stringForKey("Base", kKey), c.expect);
        EXPECT_EQ(store()->stringForKey("Base", "after"), "1");
    }
}

TEST_F(InfoUtilsTest, FailedWritesReturnFalseAndKeepTheRecordOnDisk) {
    ASSERT_TRUE(store()->setStringForKey("Base", kKey, "10"));
    const std::string main = dir.file("VexelInfoBase.plist");
    const std::string settings = dir.file("UserDefault.xml");

    struct Case {
        const char* what;
        // Gets the path about to be written and returns an errno value to fail with, or 0 to let
        // the write go ahead.
        std::function<int(const std::string&)> fail;
    };
    // The second case matches by prefix, so the side file, whose path begins with the main file's,
    // fails too. The third matches the settings path exactly: the side file can be written but its
    // token cannot, so the old main file still counts.
    const Case cases[] = {
        {"disk full", [](const std::string&) { return ENOSPC; }},
        {"record file not writable", [&](const std::string& p) { return p.rfind(main, 0) == 0 ? EROFS : 0; }},
        {"settings not writable", [&](const std::string& p) { return p == settings ? EIO : 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileUtils::setWriteFailurePredicateForTesting(c.fail);
        EXPECT_FALSE(store()->setStringForKey("Base", kKey, "99"));
        EXPECT_EQ(store()->stringForKey("Base", kKey), "99");  // memory keeps the value
        FileUtils::setWriteFailurePredicateForTesting(nullptr);
        // A later settings flush by someone else must not publish a token for a file
        // that is not there.
        CommonUtils::setSoundAvailable(false);
        restart();
        EXPECT_EQ(store()->stringForKey("Base", kKey), "10");
    }

    // A writable directory inside a regular file: nothing can be created there.
    restart();
    writeFile("plainfile", "x");
    // The parent is a regular file, so the failure comes from the file system itself and not from
    // the predicate.
    FileUtils::getInstance()->setWritableDirectory(dir.file("plainfile/data"));
    EXPECT_FALSE(store()->setStringForKey("Base", kKey, "5"));
    EXPECT_EQ(store()->stringForKey("Base", kKey), "5");
    // Set back so that the teardown works on the test's own directory again.
    FileUtils::getInstance()->setWritableDirectory(dir.path());
}

TEST_F(InfoUtilsTest, FailedFinalRenameStillCommitsAndBlocksFurtherWrites) {
    ASSERT_TRUE(store()->setStringForKey("Base", kKey, "1"));
    const std::string main = dir.file("VexelInfoBase.plist");
    // Only the rename of the side file over the main file fails.
    FileUtils::setWriteFailurePredicateForTesting([&](const std::string& p) { return p == main ? EIO : 0; });
    EXPECT_TRUE(store()->setStringForKey("Base", kKey, "2"));  // side file and token are durable
    EXPECT_TRUE(exists("VexelInfoBase.plist.new"));
    // The next write must not overwrite the side file that now carries the record.
    EXPECT_FALSE(store()->setStringForKey("Base", kKey, "3"));
    restart();
    // The rename still fails during this load, so the value is read from the side file, which
    // stays where it is.
    EXPECT_EQ(store()->stringForKey("Base", kKey), "2");
    FileUtils::setWriteFailurePredicateForTesting(nullptr);
    restart();
    EXPECT_EQ(store()->stringForKey("Base", kKey), "2");
    EXPECT_FALSE(exists("VexelInfoBase.plist.new"));  // loading finished the rename
    // With the side file moved into place, writing is possible again.
    ASSERT_TRUE(store()->setStringForKey("Base", kKey, "4"));
    restart();
    EXPECT_EQ(store()->stringForKey("Base", kKey), "4");
}
