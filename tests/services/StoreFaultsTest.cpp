// Faults around the protected store that must never cost the player a record: files that
// cannot be read, writes that fail until there is space again, and a device identifier
// that the Java side does not always give.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "ServicesFixture.h"
#include "services/CommonUtils.h"
#include "services/Player.h"

using engine::FileUtils;
using engine::SettingsStore;

namespace {

constexpr char kSaveKey[] = "B623EC36-9B7F-48E7-B191-FAEDFA71F722";
constexpr uid_t kNobody = 65534;

// Runs the scenario in a child process that cannot read what its permissions forbid: as
// root (who reads everything) the child first becomes "nobody", who owns `dir`. The
// scenario returns "" or the first thing that went wrong.
std::string inUnprivilegedChild(const std::string& dir, const std::function<std::string()>& scenario) {
    const bool root = ::geteuid() == 0;
    if (root && ::chown(dir.c_str(), kNobody, kNobody) != 0)
        return std::string("cannot hand the test directory to nobody: ") + std::strerror(errno);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string result;
        if (root && (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                     ::setresuid(kNobody, kNobody, kNobody) != 0))
            result = std::string("cannot drop root privileges: ") + std::strerror(errno);
        else
            result = scenario();
        if (result.empty()) result = "ok";
        (void)!::write(pipeFds[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "the child process died (signal " + std::to_string(WTERMSIG(status)) + ")";
    return out == "ok" ? "" : out;
}

#define CHILD_CHECK(cond)                                             \
    do {                                                              \
        if (!(cond)) return std::string("line ") + std::to_string(__LINE__) + ": " #cond; \
    } while (0)

class StoreFaultsTest : public ServicesTest {
protected:
    InfoUtils* store() { return InfoUtils::getInstance(); }
    std::map<std::string, std::string> files() {
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
            engine::Data bytes;
            FileUtils::readFile(e.path().string(), &bytes);
            out[e.path().filename().string()] = std::string(bytes.begin(), bytes.end());
        }
        return out;
    }
    void fillStore() {
        ASSERT_TRUE(Player::changeCoins(950));  // 1000
        Player::setScore(4321);
        ASSERT_TRUE(store()->setStringForKey("Game", kSaveKey, "120|0|0|10|10|0|3,|8,"));
    }
};

}  // namespace

// "Could not read" is not "edited": the record reads empty for the moment, nothing is
// written over it (not even the first-launch stamp), writes fail, and once the file reads
// again it comes back whole.
TEST_F(StoreFaultsTest, UnreadableRecordOrSettingsFileIsNeverWrittenOver) {
    struct Case {
        const char* what;
        std::vector<const char*> files;  // made unreadable
    };
    const Case cases[] = {
        {"record file", {"VexelInfoBase.plist"}},
        {"settings store", {"UserDefault.xml"}},
        {"both records", {"VexelInfoBase.plist", "VexelInfoGame.plist"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string result = inUnprivilegedChild(dir.path(), [&]() -> std::string {
            fillStore();
            CommonUtils::setSoundAvailable(false);
            restart();
            const auto before = files();
            for (const char* f : c.files) CHILD_CHECK(::chmod(dir.file(f).c_str(), 0) == 0);

            // A launch: the stamp is refused, the player reads as new, nothing changes on disk.
            CHILD_CHECK(!CommonUtils::appInstalledRegist());
            CHILD_CHECK(Player::getCoins() == 50);
            CHILD_CHECK(!store()->setStringForKey("Base", "DeleteIntro", "1"));
            CHILD_CHECK(store()->hasUnsaved());
            CHILD_CHECK(!store()->writePending());
            if (std::string(c.what) == "settings store") {
                CHILD_CHECK(store()->stringForKey("Game", kSaveKey).empty());
                CHILD_CHECK(CommonUtils::getSoundAvailable());  // the default, for now
                CommonUtils::setSoundAvailable(true);
                CHILD_CHECK(SettingsStore::getInstance()->hasUnflushedValues());
            } else if (c.files.size() == 1) {
                // The other record is unaffected.
                CHILD_CHECK(store()->stringForKey("Game", kSaveKey) == "120|0|0|10|10|0|3,|8,");
                CHILD_CHECK(store()->setStringForKey("Game", kSaveKey, "121|0|0|10|10|0|3,|8,"));
            }
            for (const char* f : c.files) CHILD_CHECK(::chmod(dir.file(f).c_str(), 0644) == 0);
            // The game record of the first case was written on purpose, with its token.
            auto after = files(), expected = before;
            for (const char* f : {"VexelInfoGame.plist", "UserDefault.xml"}) {
                if (c.files.size() > 1 || std::string(c.files[0]) == f) continue;
                after.erase(f);
                expected.erase(f);
            }
            CHILD_CHECK(after == expected);

            // Readable again: the next save point finds everything, and writes work.
            CHILD_CHECK(store()->writePending());
            CHILD_CHECK(Player::getCoins() == 1000);
            CHILD_CHECK(Player::getScore() == 4321);
            CHILD_CHECK(store()->stringForKey("Game", kSaveKey).rfind("12", 0) == 0);
            CHILD_CHECK(Player::changeCoins(1));
            restart();
            CHILD_CHECK(Player::getCoins() == 1001);
            // A switch set while the settings could not be read is laid over them.
            CHILD_CHECK(CommonUtils::getSoundAvailable() == (std::string(c.what) == "settings store"));
            return "";
        });
        EXPECT_EQ(result, "");
        restart();
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(e.path());
    }
}

// A full disk: the save is not reported as done, memory keeps it, and the next save point
// (a write of any record, or writePending at background and foreground) puts it on disk
// once there is space again.
TEST_F(StoreFaultsTest, FailedSaveWaitsAndIsWrittenAtTheNextSavePoint) {
    fillStore();
    for (const char* savePoint : {"writePending", "another record's write"}) {
        SCOPED_TRACE(savePoint);
        FileUtils::setWriteFailureForTesting(ENOSPC);
        EXPECT_FALSE(store()->setStringForKey("Game", kSaveKey, std::string("200|0|0|10|10|0|1,|") + savePoint));
        EXPECT_TRUE(store()->hasUnsaved());
        EXPECT_FALSE(store()->writePending()) << "still no space";
        EXPECT_TRUE(store()->hasUnsaved());
        EXPECT_EQ(store()->stringForKey("Game", kSaveKey), std::string("200|0|0|10|10|0|1,|") + savePoint);

        FileUtils::setWriteFailureForTesting(0);
        if (std::string(savePoint) == "writePending")
            EXPECT_TRUE(store()->writePending());
        else
            EXPECT_TRUE(Player::changeCoins(1));
        EXPECT_FALSE(store()->hasUnsaved());
        restart();
        EXPECT_EQ(store()->stringForKey("Game", kSaveKey), std::string("200|0|0|10|10|0|1,|") + savePoint);
    }
    EXPECT_EQ(Player::getCoins(), 1001);
}

// The identifier the tokens use is the first real one of the process; a record written
// before the Java side gave one (with the empty identifier) still loads with the real one,
// and a record that does not check while the identifier is not known is kept, not emptied.
TEST_F(StoreFaultsTest, DeviceIdentifierTable) {
    struct Case {
        const char* what;
        std::vector<std::string> firstRun;   // answers of getMobileId, in turn (the last repeats)
        std::vector<std::string> secondRun;
        bool secondRunReads;                 // the second run reads the first run's record at once
    };
    const Case cases[] = {
        {"real throughout", {"phone-1"}, {"phone-1"}, true},
        {"empty then real", {"", "phone-1"}, {"phone-1"}, true},
        {"empty throughout, real next run", {""}, {"phone-1"}, true},
        {"real then empty", {"phone-1", ""}, {"phone-1"}, true},
        {"real, then failing calls at the next launch", {"phone-1"}, {"", "", "phone-1"}, false},
        {"another phone", {"phone-1"}, {"phone-2"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove(e.path());
        auto answers = [](std::vector<std::string> list) {
            auto calls = std::make_shared<size_t>(0);
            return [list, calls] { return list[std::min((*calls)++, list.size() - 1)]; };
        };
        restart();
        InfoUtils::setDeviceIdFunctionForTesting(answers(c.firstRun));
        ASSERT_TRUE(store()->setStringForKey("Base", "a", "1"));
        ASSERT_TRUE(store()->setStringForKey("Base", "b", "2"));
        ASSERT_TRUE(store()->setStringForKey("Game", kSaveKey, "5|0|0|10|10|0|1,|"));

        restart();
        InfoUtils::setDeviceIdFunctionForTesting(answers(c.secondRun));
        const auto before = files();
        EXPECT_EQ(store()->stringForKey("Base", "b"), c.secondRunReads ? "2" : "");
        if (std::string(c.what) == "another phone") continue;  // a foreign record is discarded as ever
        if (!c.secondRunReads) {
            // Not known yet: kept and locked, not written over.
            EXPECT_FALSE(store()->setStringForKey("Base", "c", "3"));
            EXPECT_EQ(files(), before);
            EXPECT_TRUE(store()->hasUnsaved());
            // The identifier comes: the files load, and writes work again.
            EXPECT_TRUE(store()->writePending());
            EXPECT_EQ(store()->stringForKey("Base", "b"), "2");
        }
        ASSERT_TRUE(store()->setStringForKey("Base", "c", "3"));
        // Whatever the first run went through, what is on disk now is bound to the real id.
        const std::string bytes = readFile("VexelInfoBase.plist");
        EXPECT_EQ(SettingsStore::getInstance()->getStringForKey("VexelInfoBase", ""),
                  InfoUtils::tokenForBytes(bytes, "phone-1"));
        restart();
        InfoUtils::setDeviceIdFunctionForTesting(answers({"phone-1"}));
        EXPECT_EQ(store()->stringForKey("Base", "a"), "1");
        EXPECT_EQ(store()->stringForKey("Base", "c"), "3");
        EXPECT_EQ(store()->stringForKey("Game", kSaveKey), "5|0|0|10|10|0|1,|");
    }
}
