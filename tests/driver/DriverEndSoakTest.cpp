// Whole games to their end through `vexel drive`, several per process on one store: at
// every full board the bot takes the continue or lets the offer run out (or has no video
// at all), and after every end checks that the coins, the best score and the saved game
// were settled exactly once, and stay so through a background, more time and the share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "DriverProcess.h"
#include "EndOfGame.h"
#include "GameBot.h"
#include "board/rules/GameEnd.h"

using drivertest::DriverProcess;
using drivertest::GameBot;
using drivertest::Json;
using drivertest::TempDir;
using drivertest::countTiles;
using drivertest::pastTheHint;

namespace {

// The variable counts games, so it is divided by the three games each process plays, rounding down
// and then up to at least one process: 10 gives 3 processes (9 games), 2 gives 0 and so 1, and
// text that atoi reads as 0 also gives 1. The 3 here has to stay equal to kGamesPerProcess below
// for the count to hold.
int processesToRun() {
    if (const char* env = std::getenv("VEXEL_SOAK_GAMES")) return std::max(1, std::atoi(env) / 3);
#if defined(__SANITIZE_ADDRESS__)
    // Defined by GCC when building with AddressSanitizer, whose checks slow every run, so fewer
    // processes are started.
    return 2;
#else
    return 8;
#endif
}

// The games of one process share its store, so coins and best score carry over from one to the
// next. The seed list grows with this number too.
constexpr int kGamesPerProcess = 3;

uint64_t u64(const Json& v) { return static_cast<uint64_t>(v.num); }

}  // namespace

// Each game is played move by move, with the rules' own prediction telling beforehand which move
// fills the board. That move either brings the continue offer, after which the same game may go
// on, or leads to the game-over window, where the settlement is checked twice before retry starts
// the next game.
TEST(DriverEndSoak, EveryEndSettlesCoinsBestAndTheSavedGameExactlyOnce) {
    for (int p = 0; p < processesToRun(); ++p) {
        SCOPED_TRACE("process " + std::to_string(p));
        TempDir data;
        // One value for the tile engine, then one per scene: retry makes a new scene.
        std::string seeds = std::to_string(900 + 13 * p);
        // For p = 1 the whole list reads 913,5101,5108,5115.
        for (int g = 0; g < kGamesPerProcess; ++g) seeds += "," + std::to_string(5000 + 101 * p + 7 * g);
        DriverProcess d({"--start", "game", "--data-dir", data.path(), "--urandom", seeds});
        ASSERT_TRUE(d.running());
        // The bot has its own seed, apart from the game's, so process p makes the same choices on
        // every run.
        GameBot bot(static_cast<uint32_t>(3 + p));
        ASSERT_TRUE(d.send("settle")["settled"].b);

        for (int g = 0; g < kGamesPerProcess; ++g) {
            SCOPED_TRACE("game " + std::to_string(g));
            Json state = d.send("state");
            // Read afresh for each game, because the games before it in this process have already
            // paid into the same store.
            const int64_t coinsAtStart = static_cast<int64_t>(state["coins"].num);
            const uint64_t bestAtStart = u64(state["best"]);
            EXPECT_EQ(u64(state["bestAtStart"]), bestAtStart);
            int continues = 0, offers = 0;
            bool ended = false;
            // The cap keeps a game that fails to end from looping forever; the check of ended
            // after the loop then reports it. A continue uses up one round as well.
            for (int moves = 0; moves < 1500 && !ended; ++moves) {
                int turns = 0;
                std::vector<int> cells = bot.choose(d, &state, &turns);
                ASSERT_FALSE(cells.empty()) << "no piece on a board that is not full";
                // Predicted before anything is sent, since the filling move needs other commands
                // than an ordinary one: the video's readiness must be set before the drop.
                const rules::MoveResult expected = GameBot::predict(state, cells);
                if (!expected.full) {
                    Json placed = d.send(GameBot::command("place", cells));
                    ASSERT_TRUE(placed["ok"].b) << placed["error"].str;
                    state = pastTheHint(d, d.send("state"));
                    ASSERT_FALSE(state["gameOver"].b);
                    continue;
                }
                // The filling move: with a video ready or not, decided by the bot.
                const bool video = bot.next() % 4 != 0;
                d.send(video ? "video ready" : "video unready");
                // A drop and a single frame, not place: place also settles, and settling lets the
                // offer's countdown run out before the bot could answer it.
                ASSERT_TRUE(d.send(GameBot::command("drop", cells))["ok"].b);
                d.send("frames 1");
                state = d.send("state");
                ASSERT_TRUE(state["gameOver"].b);
                EXPECT_EQ(countTiles(state), 37);
                const uint64_t score = u64(state["score"]);
                if (video) {
                    ++offers;
                    ASSERT_EQ(state["windows"].asStrings(), std::vector<std::string>{"ResurrectLayer"});
                    EXPECT_EQ(static_cast<int64_t>(state["coins"].num), coinsAtStart) << "nothing is paid before the end";
                    // After three continues the offer is refused without asking the bot, so the
                    // game comes to an end. Before that, two of the three remainders accept.
                    if (continues < 3 && bot.next() % 3 != 0) {
                        ++continues;
                        // Waits from 0.0 to 2.9 seconds, short enough that the offer is still up
                        // when continue is pressed.
                        d.send("wait " + std::to_string((bot.next() % 30) / 10.0));
                        ASSERT_TRUE(d.send("press continue")["ok"].b);
                        if (bot.next() % 2) {  // the video takes the app away for a while
                            d.send("background");
                            d.send("foreground");
                        }
                        ASSERT_TRUE(d.send("video reward")["ok"].b);
                        d.send("frames 1");
                        state = d.send("state");
                        EXPECT_TRUE(state["windows"].asStrings().empty());
                        EXPECT_FALSE(state["gameOver"].b);
                        // A continue takes 12 of the 37 tiles away and leaves score, coins and
                        // best as they were, because the game is not over yet.
                        EXPECT_EQ(countTiles(state), 25);
                        EXPECT_TRUE(state["boardTiles"]["placed"].b);
                        EXPECT_EQ(u64(state["score"]), score);
                        EXPECT_EQ(static_cast<int64_t>(state["coins"].num), coinsAtStart);
                        EXPECT_EQ(u64(state["best"]), bestAtStart);
                        EXPECT_TRUE(d.send("settle")["settled"].b);
                        state = d.send("state");
                        ASSERT_FALSE(state["tray"].isNull());
                        continue;
                    }
                    // Longer than the offer's countdown, so the refusal happens by itself and the
                    // game-over window follows.
                    d.send("wait 4.1");
                }
                state = d.send("state");
                ASSERT_EQ(state["windows"].asStrings(), std::vector<std::string>{"OverLayer"});
                ended = true;

                // Settled once on arrival, and nothing after: not by time, a background,
                // the sounds or the labels.
                const int64_t coins = coinsAtStart + rules::coinReward(score);
                // A game below the old best must leave it alone: with 300 stored, a score of 200
                // keeps 300 and a score of 400 makes it 400.
                const uint64_t best = std::max(bestAtStart, score);
                // The first round checks the state read on arrival, the second the state read
                // after the background and the waits at the foot of the first. A second payment in
                // between would show up in the coins.
                for (int check = 0; check < 2; ++check) {
                    SCOPED_TRACE(check ? "later" : "on arrival");
                    EXPECT_EQ(static_cast<int64_t>(state["coins"].num), coins);
                    EXPECT_EQ(u64(state["best"]), best);
                    EXPECT_EQ(state["saved"].str, "");
                    // The window shows the best from before this game, even when the stored one
                    // has just been raised.
                    EXPECT_EQ(state["labels"].asStrings(), (std::vector<std::string>{
                                                               "Best", std::to_string(bestAtStart), std::to_string(score)}));
                    d.send("background");
                    d.send("wait 1");
                    d.send("foreground");
                    d.send("wait 3");
                    state = d.send("state");
                }
                EXPECT_FALSE(d.send("press continue")["ok"].b);
            }
            ASSERT_TRUE(ended) << "the game did not end";
            EXPECT_GE(offers, continues);
            ASSERT_TRUE(d.send("press retry")["ok"].b);
            ASSERT_TRUE(d.send("settle")["settled"].b);
            state = d.send("state");
            EXPECT_EQ(countTiles(state), 0);
            EXPECT_EQ(state["saved"].str, "");
            // A fatal failure inside a helper returns from that helper alone, so the test has to
            // ask for it here and stop.
            if (::testing::Test::HasFatalFailure()) return;
        }
        d.send("quit");
        EXPECT_EQ(d.finish(), 0);
    }
}
