// `vexel drive` killed with SIGKILL at the end of a game: under the continue offer and
// its video, and at every write of the game-over settlement and the share reward. After
// every kill a relaunch finds the game it had, and nothing is paid twice or lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DriverProcess.h"
#include "NearlyFullBoard.h"
#include "StoreView.h"
#include "board/rules/GameEnd.h"

using drivertest::DriverProcess;
using drivertest::Json;
using drivertest::StoreView;
using drivertest::TempDir;

namespace {

constexpr int kScore = 305;

std::vector<std::string> gameArgs(const std::string& data, std::vector<std::string> extra) {
    std::vector<std::string> args{"--start", "game", "--urandom", "31,41,59", "--data-dir", data};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// A game one single tile from a full board on which nothing merges: placing the tile on
// cell 36 ends it.
void storeLastMove(const std::string& data) {
    int last = 0;
    const auto cells = gametest::nearlyFullBoard(&last);
    StoreView(data).save(std::to_string(kScore) + "|0|0|10|10|0|" + std::to_string(last) + ",|" +
                         drivertest::board37(cells));
}

int tiles(const Json& state) {
    const std::vector<int> board = state["board"].asInts();
    return static_cast<int>(std::count_if(board.begin(), board.end(), [](int v) { return v > 0; }));
}

// Sends the script's lines until one gets no answer; true when every line was answered.
bool runScript(DriverProcess& d, const std::vector<std::string>& script) {
    for (const std::string& line : script)
        if (d.sendRaw(line).empty()) return false;
    return true;
}

}  // namespace

// Killed while the continue offer's video plays, after the background the phone sends:
// the relaunch has the full board and its score, and ends the game again.
TEST(DriverKill, AKillUnderTheContinueOfferKeepsTheFinishedGame) {
    TempDir data;
    storeLastMove(data.path());
    {
        DriverProcess d(gameArgs(data.path(), {"--video-ready"}));
        d.send("settle");
        ASSERT_TRUE(d.send("drop 36")["ok"].b);
        d.send("frames 1");
        ASSERT_EQ(d.send("state")["windows"].asStrings(), std::vector<std::string>{"ResurrectLayer"});
        ASSERT_TRUE(d.send("press continue")["ok"].b);
        ASSERT_TRUE(d.send("background")["ok"].b);
        d.kill();
    }
    {
        // With a video ready: the offer again, nothing paid yet.
        DriverProcess d(gameArgs(data.path(), {"--video-ready"}));
        d.send("frames 1");
        const Json s = d.send("state");
        EXPECT_EQ(s["windows"].asStrings(), std::vector<std::string>{"ResurrectLayer"});
        EXPECT_TRUE(s["gameOver"].b);
        EXPECT_EQ(s["score"].asInt(), kScore);
        EXPECT_EQ(tiles(s), 37);
        EXPECT_EQ(s["coins"].asInt(), 50);
        d.kill();
    }
    const int paid = 50 + rules::coinReward(kScore);
    {
        // Without one: the game-over window, which settles the game once. (The Java side
        // stays: its device identifier binds the records.)
        DriverProcess d(gameArgs(data.path(), {}));
        d.send("frames 1");
        const Json s = d.send("state");
        EXPECT_EQ(s["windows"].asStrings(), std::vector<std::string>{"OverLayer"});
        EXPECT_EQ(s["coins"].asInt(), paid);
        EXPECT_EQ(s["best"].asInt(), kScore);
        EXPECT_EQ(s["saved"].str, "");
        d.send("background");
        EXPECT_EQ(d.send("state")["saved"].str, "") << "a finished game is never saved";
        d.kill();
    }
    DriverProcess d(gameArgs(data.path(), {}));
    d.send("settle");
    const Json s = d.send("state");
    EXPECT_EQ(tiles(s), 0);
    EXPECT_EQ(s["coins"].asInt(), paid);
    d.send("quit");
    EXPECT_EQ(d.finish(), 0);
}

// The process kills itself before its 1st, 2nd, ... write of a file (each replacement
// and rename counts) while it ends a game and takes the share reward. After each kill the
// game's coins and best are paid together or not at all, and a relaunch that finishes the
// game again leaves it paid exactly once (a game already paid is not offered a continue).
// A second game's share then pays its 5 coins only when the first share did not: the
// share time and its coins were one write.
TEST(DriverKill, TheSettlementAndTheShareRewardSurviveAKillAtEveryWrite) {
    const int reward = rules::coinReward(kScore);
    const int paid = 50 + reward;
    const std::vector<std::string> share{"press overShare", "share done", "frames 1"};
    std::vector<std::string> script{"settle", "place 36"};
    script.insert(script.end(), share.begin(), share.end());
    script.push_back("quit");
    int kills = 0;
    for (int n = 1; n < 100; ++n) {
        SCOPED_TRACE("killed before write " + std::to_string(n));
        TempDir data;
        storeLastMove(data.path());
        {
            DriverProcess d(gameArgs(data.path(), {"--kill-at-write", std::to_string(n)}));
            const bool answered = runScript(d, script);
            const int status = d.finish();
            if (answered && status == 0) break;  // the script needs fewer writes
            ASSERT_EQ(status, -1) << "a kill, not an exit";
            ++kills;
        }
        {
            DriverProcess d(gameArgs(data.path(), {"--video-ready"}));
            d.send("frames 1");
            Json s = d.send("state");
            const int coins = s["coins"].asInt();
            EXPECT_TRUE(coins == 50 || coins == paid || coins == paid + rules::kShareCoins) << coins;
            EXPECT_EQ(s["best"].asInt(), coins == 50 ? 0 : kScore) << "coins and best are one write";
            if (s["windows"].asStrings() == std::vector<std::string>{"ResurrectLayer"}) {
                EXPECT_EQ(coins, 50);
            }
            // Finished again wherever the kill left it: the offer runs out, the piece is
            // placed; or nothing is left to finish.
            d.send("settle");
            s = d.send("state");
            if (!s["gameOver"].b && tiles(s) == 36) {
                ASSERT_TRUE(d.send("place 36")["ok"].b);
                s = d.send("state");
            }
            if (s["gameOver"].b) {
                EXPECT_EQ(s["windows"].asStrings(), std::vector<std::string>{"OverLayer"});
            } else {
                EXPECT_EQ(tiles(s), 0);
            }
            EXPECT_EQ(s["coins"].asInt(), std::max(coins, paid));
            EXPECT_EQ(s["best"].asInt(), kScore);
            EXPECT_EQ(s["saved"].str, "");
            d.send("quit");
            EXPECT_EQ(d.finish(), 0);
        }
        storeLastMove(data.path());
        DriverProcess d(gameArgs(data.path(), {}));
        ASSERT_TRUE(runScript(d, {"settle", "place 36"}));
        ASSERT_TRUE(runScript(d, share));
        EXPECT_EQ(d.send("state")["coins"].asInt(), paid + reward + rules::kShareCoins);
        d.send("quit");
        EXPECT_EQ(d.finish(), 0);
    }
    // The launch, the settlement's three writes and the share each write at least once.
    EXPECT_GE(kills, 8);
    RecordProperty("kills", kills);
}
