// The end of a game through `vexel drive` with the desktop Java side: the continue offer
// taken and refused, the game-over window's labels, settlement, double reward, share
// reward and retry, as a script sees them.
#include <gtest/gtest.h>

#include <algorithm>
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
using drivertest::playToFullBoard;

namespace {

// Matches a whole entry; the next helper compares just the beginning.
bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

// Searching backwards from position 0 can match at the very start and nowhere else, which makes
// rfind a prefix test. The share call needs this because its entry may go on after the score.
bool startsWithAny(const std::vector<std::string>& calls, const std::string& prefix) {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

}  // namespace

// One process goes through both answers to the offer, then the rewards of the game-over window,
// then retry. The order matters: each part compares with the score or the coins that the part
// before left behind.
TEST(DriverEnd, AContinueThenARefusedOfferThenTheGameOverWindowEndToEnd) {
    TempDir data;
    // With a video ready from the start, the full board brings the offer; the test below has no
    // Java side and goes straight to the game-over window.
    DriverProcess d({"--start", "game", "--video-ready", "--data-dir", data.path(), "--urandom", "31,41,59"});
    ASSERT_TRUE(d.send("settle")["settled"].b);
    GameBot bot(5);

    Json s = playToFullBoard(d, bot);
    ASSERT_EQ(s["windows"].asStrings(), std::vector<std::string>{"ResurrectLayer"});
    EXPECT_TRUE(s["gameOver"].b);
    EXPECT_EQ(s["labels"][0].str, "3");
    EXPECT_EQ(s["labels"][2].str, "Continue");
    // The 50 coins a fresh store starts with: filling the board pays nothing while the offer is
    // open.
    EXPECT_EQ(s["coins"].asInt(), 50);
    const double score = s["score"].num;

    ASSERT_TRUE(d.send("press continue")["ok"].b);
    s = d.send("state");
    EXPECT_TRUE(contains(s["java"].asStrings(), "videoShow"));
    // Longer than the countdown that runs out in the refusal further down. Once continue is
    // pressed the offer must wait for the video's outcome and not expire meanwhile.
    d.send("wait 6");
    EXPECT_EQ(d.send("state")["windows"].asStrings(), std::vector<std::string>{"ResurrectLayer"});
    ASSERT_TRUE(d.send("video reward")["ok"].b);
    // The state is read after one more frame, by which time the reward must have closed the window
    // and cleared 12 of the 37 cells.
    d.send("frames 1");
    s = d.send("state");
    EXPECT_TRUE(s["windows"].asStrings().empty());
    EXPECT_EQ(countTiles(s), 25);
    EXPECT_FALSE(s["gameOver"].b);
    EXPECT_EQ(s["score"].num, score);
    EXPECT_EQ(s["coins"].asInt(), 50);
    // The tiles on screen are counted apart from the board's numbers, so a tile left behind by the
    // clearing would show here.
    EXPECT_EQ(s["boardTiles"]["onBoard"].asInt(), 25);
    EXPECT_TRUE(s["boardTiles"]["placed"].b);
    ASSERT_TRUE(d.send("settle")["settled"].b);
    EXPECT_FALSE(d.send("state")["tray"].isNull());

    // The offer again; this time `settle` lets its countdown run out.
    s = playToFullBoard(d, bot);
    ASSERT_EQ(s["windows"].asStrings(), std::vector<std::string>{"ResurrectLayer"});
    ASSERT_TRUE(d.send("settle")["settled"].b);
    s = d.send("state");
    ASSERT_EQ(s["windows"].asStrings(), std::vector<std::string>{"OverLayer"});
    const uint64_t final = static_cast<uint64_t>(s["score"].num);
    // The middle label is the best from before the game, 0 on this fresh store, although the
    // stored best has already become the final score.
    EXPECT_EQ(s["labels"].asStrings(), (std::vector<std::string>{"Best", "0", std::to_string(final)}));
    EXPECT_EQ(s["coins"].asInt(), 50 + rules::coinReward(final));
    EXPECT_EQ(static_cast<uint64_t>(s["best"].num), final);
    EXPECT_EQ(s["saved"].str, "");
    EXPECT_TRUE(contains(s["sounds"].asStrings(), "over"));
    EXPECT_TRUE(contains(s["java"].asStrings(), "interstitialShow"));
    // The base for the checks below: the double must leave it alone, and the share may add 5 to it
    // once.
    const int settledCoins = s["coins"].asInt();

    // The double: 2S shown and recorded, once.
    ASSERT_TRUE(d.send("press double")["ok"].b);
    // Two rewards are reported for a single press, and the second must have no effect: a final
    // score of 120 has to become 240, not 480.
    ASSERT_TRUE(d.send("video reward")["ok"].b);
    ASSERT_TRUE(d.send("video reward")["ok"].b);
    d.send("frames 2");
    s = d.send("state");
    EXPECT_EQ(s["labels"].asStrings(), (std::vector<std::string>{"Best", "0", std::to_string(final * 2)}));
    EXPECT_EQ(static_cast<uint64_t>(s["best"].num), final * 2);
    // Doubling raises the score and the best, but the coins were settled on arrival and are not
    // paid again.
    EXPECT_EQ(s["coins"].asInt(), settledCoins);
    EXPECT_FALSE(d.send("press double")["ok"].b) << "the button is gone";

    // The share pays when the platform reports it, once a day.
    ASSERT_TRUE(d.send("press overShare")["ok"].b);
    s = d.send("state");
    // The shared text carries the score as played, not the doubled one now on the label.
    EXPECT_TRUE(startsWithAny(s["java"].asStrings(), "appShare I just played Vexel and scored " + std::to_string(final) +
                                                         " points."));
    // Opening the share pays nothing yet; the 5 coins come with the platform's report below.
    EXPECT_EQ(s["coins"].asInt(), settledCoins);
    ASSERT_TRUE(d.send("share done")["ok"].b);
    d.send("frames 1");
    EXPECT_EQ(d.send("state")["coins"].asInt(), settledCoins + 5);
    // The same share again on the same day: it is accepted and reported like the first, yet the
    // coins stay at the sum reached before.
    ASSERT_TRUE(d.send("press overShare")["ok"].b);
    ASSERT_TRUE(d.send("share done")["ok"].b);
    d.send("frames 1");
    EXPECT_EQ(d.send("state")["coins"].asInt(), settledCoins + 5);

    // Nothing is saved while the window is up, and retry starts an empty board.
    d.send("background");
    d.send("foreground");
    EXPECT_EQ(d.send("state")["saved"].str, "");
    ASSERT_TRUE(d.send("press retry")["ok"].b);
    ASSERT_TRUE(d.send("settle")["settled"].b);
    s = d.send("state");
    EXPECT_EQ(s["scene"].str, "GameScene");
    EXPECT_TRUE(s["windows"].asStrings().empty());
    EXPECT_EQ(countTiles(s), 0);
    EXPECT_EQ(s["score"].num, 0);
    // The new scene takes the doubled score as its starting best, which shows that the double
    // reached the store and not just the label.
    EXPECT_EQ(static_cast<uint64_t>(s["bestAtStart"].num), final * 2);
    EXPECT_EQ(s["saved"].str, "");
    EXPECT_EQ(s["coins"].asInt(), settledCoins + 5);
    d.send("quit");
    EXPECT_EQ(d.finish(), 0);
}

// Without the Java side no video can be ready, so the full board skips the offer and neither video
// button works. Leaving by overHome must not bring a saved game back either.
TEST(DriverEnd, AFullBoardWithNoVideoEndsAtOnce) {
    TempDir data;
    DriverProcess d({"--start", "game", "--no-java", "--data-dir", data.path(), "--urandom", "7,8"});
    ASSERT_TRUE(d.send("settle")["settled"].b);
    GameBot bot(11);
    Json s = playToFullBoard(d, bot);
    ASSERT_EQ(s["windows"].asStrings(), std::vector<std::string>{"OverLayer"});
    EXPECT_FALSE(d.send("press continue")["ok"].b);
    EXPECT_FALSE(d.send("press double")["ok"].b) << "no video was ready at arrival";
    EXPECT_EQ(s["saved"].str, "");
    ASSERT_TRUE(d.send("press overHome")["ok"].b);
    s = d.send("state");
    EXPECT_EQ(s["scene"].str, "MenuScene");
    EXPECT_EQ(s["saved"].str, "") << "the next play starts an empty board";
}
