// A child process rewrites the store in a loop and is killed with SIGKILL at many
// different moments; after every kill a fresh store must read the record whole,
// as it was after the last write the child finished or the one after it.
// Real time is used here only to vary the moment of the kill.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "ServicesFixture.h"

using engine::Value;
using engine::ValueMap;

namespace {

constexpr int kKeys = 20;

std::string keyFor(int k) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "KEY-%02d-0000-4000-8000-%012d", k, k);
    return buf;
}

// Write i (i >= 1) sets key i % kKeys to a saved-game-sized text naming i.
std::string textFor(int i) {
    std::string t = "write " + std::to_string(i) + "|";
    while (t.size() < 120) t += std::to_string(i % 10) + "|";
    return t;
}

// The record after write i: for each key, the text of its latest write <= i.
std::vector<std::string> stateAfter(int i) {
    std::vector<std::string> s(kKeys);
    for (int k = 0; k < kKeys; ++k) {
        int last = i - ((i - k) % kKeys + kKeys) % kKeys;  // largest j <= i with j % kKeys == k
        s[k] = last >= 1 ? textFor(last) : "initial " + std::to_string(k);
    }
    return s;
}

std::vector<std::string> readState() {
    std::vector<std::string> s(kKeys);
    for (int k = 0; k < kKeys; ++k) s[k] = InfoUtils::getInstance()->stringForKey("Game", keyFor(k));
    return s;
}

[[noreturn]] void childLoop(int from, int fd) {
    ServicesTest::resetSingletons();
    for (int i = from + 1;; ++i) {
        if (!InfoUtils::getInstance()->setStringForKey("Game", keyFor(i % kKeys), textFor(i))) _exit(3);
        if (::write(fd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(4);
    }
}

class StoreKillTest : public ServicesTest {};

}  // namespace

TEST_F(StoreKillTest, RecordReadsWholeAfterEveryKill) {
    for (int k = 0; k < kKeys; ++k)
        ASSERT_TRUE(InfoUtils::getInstance()->setStringForKey("Game", keyFor(k), "initial " + std::to_string(k)));

    std::mt19937 rng(12345);
    int done = 0;  // index of the state the store now holds
    int kills = 0, advanced = 0, sideFound = 0;
    const auto start = std::chrono::steady_clock::now();
    while (kills < 400 && std::chrono::steady_clock::now() - start < std::chrono::seconds(12)) {
        resetSingletons();
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        std::fflush(nullptr);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            childLoop(done, fds[1]);
        }
        ::close(fds[1]);

        // Kill at a varying point: right away, after a few finished writes, or a
        // random number of microseconds into the next one.
        const int mode = kills % 3;
        int reported = done;
        if (mode >= 1) {
            const int waitFor = 1 + static_cast<int>(rng() % 4);
            for (int n = 0; n < waitFor; ++n) {
                int i = 0;
                if (::read(fds[0], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) break;
                reported = i;
            }
        }
        if (mode == 2) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself, status " << status;
        int i = 0;
        while (::read(fds[0], &i, sizeof i) == static_cast<ssize_t>(sizeof i)) reported = i;
        ::close(fds[0]);
        ++kills;

        if (std::filesystem::exists(dir.file("VexelInfoGame.plist.new"))) ++sideFound;

        // A fresh process's view: the state after the last reported write, or the
        // one after it when the kill came between the write and its report.
        resetSingletons();
        const std::vector<std::string> got = readState();
        if (got == stateAfter(reported)) {
            done = reported;
        } else if (got == stateAfter(reported + 1)) {
            done = reported + 1;
        } else {
            FAIL() << "after kill " << kills << " (last report " << reported << ") the record is neither "
                   << "state; first key reads '" << got[0] << "'";
        }
        if (done > reported) ++advanced;
        EXPECT_FALSE(std::filesystem::exists(dir.file("VexelInfoGame.plist.new")));  // load tidied up
    }
    // Enough writes and kills happened for the test to mean something.
    EXPECT_GT(done, 50);
    RecordProperty("kills", kills);
    RecordProperty("writes", done);
    RecordProperty("killed_between_write_and_report", advanced);
    RecordProperty("killed_with_side_file_present", sideFound);
}
