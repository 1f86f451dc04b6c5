#include "services/Player.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "ServicesFixture.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "services/CommonUtils.h"

using engine::FileUtils;

namespace {

class PlayerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The listener captures this, so TearDown has to drop it before the fixture is destroyed;
        // otherwise a later coin change would call into a dead object.
        engine::FrameLoop::getInstance()->getEventDispatcher()->addCustomEventListener(
            "CoinChanged", [this](engine::CustomEvent*) { ++coinEvents; });
    }
    void TearDown() override {
        engine::FrameLoop::getInstance()->reset();  // drops the listener and drains the pool
        ServicesTest::TearDown();
    }
    std::vector<std::string> sounds() const { return player.effectPaths(); }
    // ASSERT_TRUE returns from the function it stands in, so this must return void, and a failed
    // write ends only the helper, not the test that called it.
    void storeText(const char* key, const std::string& text) {
        ASSERT_TRUE(InfoUtils::getInstance()->setStringForKey(playerkeys::kRecord, key, text));
    }

    int coinEvents = 0;
};

}  // namespace

TEST_F(PlayerTest, EmptyStoreDefaults) {
    EXPECT_EQ(Player::getCoins(), 50);
    EXPECT_EQ(Player::getScore(), 0u);
    EXPECT_FALSE(Player::isShareToday());
}

TEST_F(PlayerTest, CoinsNeverGoNegativeAndEveryChangeSoundsAndAnnounces) {
    // Spends the default 50 down to exactly 0, the lowest balance accepted.
    ASSERT_TRUE(Player::changeCoins(-50));
    EXPECT_EQ(Player::getCoins(), 0);
    EXPECT_EQ(sounds(), std::vector<std::string>{"coin_out.mp3"});
    EXPECT_EQ(player.effects()[0].gain, 1.0f);
    EXPECT_EQ(coinEvents, 1);

    ticks += 500001;
    EXPECT_FALSE(Player::changeCoins(-1));  // refused whole: nothing stored, no sound, no event
    EXPECT_EQ(Player::getCoins(), 0);
    EXPECT_EQ(sounds().size(), 1u);
    EXPECT_EQ(coinEvents, 1);

    ASSERT_TRUE(Player::changeCoins(0));  // stores the same balance, sounds "coin_out"
    EXPECT_EQ(sounds().back(), "coin_out.mp3");
    EXPECT_EQ(coinEvents, 2);

    // Within the rate limit a second change is stored and announced but not heard;
    // "coin_in" has its own limit.
    ASSERT_TRUE(Player::changeCoins(30));
    // No ticks passed between the last "coin_out" and the gain of 30, yet that gain sounded; only
    // the gain of 12, 100 ticks later, is silent. The balance is 0 + 30 + 12 = 42, and all four
    // accepted changes so far were announced.
    ticks += 100;
    ASSERT_TRUE(Player::changeCoins(12));
    EXPECT_EQ(Player::getCoins(), 42);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"coin_out.mp3", "coin_out.mp3", "coin_in.mp3"}));
    EXPECT_EQ(coinEvents, 4);

    restart();
    EXPECT_EQ(Player::getCoins(), 42);
    // The lowest 32-bit int is written as a sum because 2147483648 does not fit an int before the
    // minus is applied. Added to 42 it would leave a negative balance, so it is refused.
    ASSERT_TRUE(Player::changeCoins(-2147483647 - 1) == false);
    EXPECT_EQ(Player::getCoins(), 42);
}

TEST_F(PlayerTest, FailedCoinWriteIsSilentAndKeepsTheTotalInMemoryOnly) {
    ASSERT_TRUE(Player::changeCoins(10));
    // Moves past the sound limit, so that the missing second sound can only come from the failed
    // write.
    ticks += 1000000;
    FileUtils::setWriteFailureForTesting(ENOSPC);
    EXPECT_FALSE(Player::changeCoins(5));
    EXPECT_EQ(sounds().size(), 1u);
    EXPECT_EQ(coinEvents, 1);
    EXPECT_EQ(Player::getCoins(), 65);  // the store keeps the value for this run
    FileUtils::setWriteFailureForTesting(0);
    // The 65 never reached the disk, so the fresh store reads 50 + 10 = 60.
    restart();
    EXPECT_EQ(Player::getCoins(), 60);
}

TEST_F(PlayerTest, BestScoreOnlyGrows) {
    Player::setScore(1200);
    EXPECT_EQ(Player::getScore(), 1200u);
    const std::string before = readFile("VexelInfoBase.plist");
    Player::setScore(1200);  // equal: nothing written
    Player::setScore(5);
    EXPECT_EQ(readFile("VexelInfoBase.plist"), before);
    // The largest unsigned 64-bit value must survive the trip through text; a signed parse would
    // stop at 9223372036854775807.
    Player::setScore(18446744073709551615ull);
    restart();
    EXPECT_EQ(Player::getScore(), 18446744073709551615ull);
}

TEST_F(PlayerTest, ShareWindowIsARolling24Hours) {
    ASSERT_TRUE(Player::setShareTime(now));
    EXPECT_TRUE(Player::isShareToday());
    now += 86399;
    EXPECT_TRUE(Player::isShareToday());
    now += 1;
    EXPECT_FALSE(Player::isShareToday());
    ASSERT_TRUE(Player::setShareTime(0));
    now = 0;  // a clock before 1970 + 1 s counts as unknown
    EXPECT_FALSE(Player::isShareToday());
    // A share made while the clock was set ahead, the clock then put right: no share today.
    now = 1700000000;
    ASSERT_TRUE(Player::setShareTime(now + 1));
    EXPECT_FALSE(Player::isShareToday());
    ASSERT_TRUE(Player::setShareTime(now));
    EXPECT_TRUE(Player::isShareToday());
}

// Each reward is one write of the record: a kill (here a failed write, which leaves the
// files as a kill before it would) keeps all of a reward's values or none.
TEST_F(PlayerTest, GameEndAndShareRewardsAreOneWriteEach) {
    Player::setScore(100);
    int writes = 0;
    bool fail = false;
    FileUtils::setWriteFailurePredicateForTesting([&](const std::string& path) {
        if (path.find("VexelInfoBase.plist") == std::string::npos) return 0;
        ++writes;
        return fail ? EIO : 0;
    });
    ASSERT_TRUE(Player::payGameEnd(7, 250, "game-a"));
    ASSERT_TRUE(Player::rewardShare(now, 5));
    // The side file, then its rename: two steps of one write each.
    EXPECT_EQ(writes, 4);
    restart();
    EXPECT_EQ(Player::getCoins(), 62);
    EXPECT_EQ(Player::getScore(), 250u);
    EXPECT_TRUE(Player::isShareToday());
    EXPECT_TRUE(Player::isLastPaidGame("game-a"));
    EXPECT_FALSE(Player::isLastPaidGame("game-b"));
    EXPECT_FALSE(Player::isLastPaidGame(""));
    EXPECT_EQ(coinEvents, 2);

    // A lower score keeps the best; a failed write pays nothing and is not announced.
    ASSERT_TRUE(Player::payGameEnd(1, 20, "game-b"));
    EXPECT_EQ(Player::getScore(), 250u);
    fail = true;
    now += 86400;
    EXPECT_FALSE(Player::payGameEnd(3, 900, "game-c"));
    EXPECT_FALSE(Player::rewardShare(now, 5));
    EXPECT_EQ(coinEvents, 3);
    restart();
    EXPECT_EQ(Player::getCoins(), 63);
    EXPECT_EQ(Player::getScore(), 250u);
    EXPECT_TRUE(Player::isLastPaidGame("game-b"));
    EXPECT_FALSE(Player::isShareToday());
}

TEST_F(PlayerTest, FirstLaunchStampIsWrittenOnceAndSettlesAfterEightHours) {
    const int64_t first = now;
    EXPECT_FALSE(CommonUtils::appInstalledRegist());
    EXPECT_EQ(InfoUtils::getInstance()->stringForKey("Base", playerkeys::kFirstLaunch), std::to_string(first));
    const std::string bytes = readFile("VexelInfoBase.plist");
    // At exactly 28800 s the install still counts as new, and one second more settles it. The
    // restart below makes that second answer depend on the stamp on disk.
    now = first + 28800;
    EXPECT_FALSE(CommonUtils::appInstalledRegist());
    now = first + 28801;
    restart();
    EXPECT_TRUE(CommonUtils::appInstalledRegist());
    EXPECT_EQ(readFile("VexelInfoBase.plist"), bytes);  // never rewritten
}

TEST_F(PlayerTest, UnreadableStoredTextsReadAsAbsent) {
    // Only text from outside the program can look like this.
    for (const char* bad : {"abc", "12x", " 7", "+7", "-", "99999999999999999999999", "1e3"}) {
        SCOPED_TRACE(bad);
        storeText(playerkeys::kCoins, bad);
        storeText(playerkeys::kBestScore, bad);
        storeText(playerkeys::kShareTime, bad);
        // Each round has to plant this again, because appInstalledRegist below replaces the bad
        // text with a stamp of now.
        storeText(playerkeys::kFirstLaunch, bad);
        EXPECT_EQ(Player::getCoins(), 50);
        EXPECT_EQ(Player::getScore(), 0u);
        EXPECT_FALSE(Player::isShareToday());
        EXPECT_FALSE(CommonUtils::appInstalledRegist());  // records a fresh first launch
        EXPECT_EQ(InfoUtils::getInstance()->stringForKey("Base", playerkeys::kFirstLaunch), std::to_string(now));
    }
    storeText(playerkeys::kCoins, "-5");  // a balance is never negative
    EXPECT_EQ(Player::getCoins(), 50);
    // A C-style unsigned parse would accept the minus sign and wrap to a huge score, so the sign
    // itself has to be rejected.
    storeText(playerkeys::kBestScore, "-5");
    EXPECT_EQ(Player::getScore(), 0u);
    storeText(playerkeys::kCoins, "9223372036854775807");
    EXPECT_EQ(Player::getCoins(), 9223372036854775807);
    EXPECT_TRUE(Player::changeCoins(0));
}

TEST_F(PlayerTest, ExtremeStoredTimesAndBalancesNeverWrapAround) {
    constexpr int64_t kMin = INT64_MIN;
    constexpr int64_t kMax = INT64_MAX;
    // Times as differences from now: an ancient share is long past, and one in the future
    // (a clock that was set ahead) is no share either.
    struct ShareCase {
        int64_t shared;
        bool today;
    };
    for (const ShareCase& c : {ShareCase{kMin, false}, ShareCase{kMin + 1, false}, ShareCase{kMax, false}}) {
        SCOPED_TRACE(c.shared);
        ASSERT_TRUE(Player::setShareTime(c.shared));
        EXPECT_EQ(Player::isShareToday(), c.today);
    }
    struct StampCase {
        const char* first;
        bool settled;
    };
    for (const StampCase& c : {StampCase{"-9223372036854775808", true}, StampCase{"9223372036854775807", false}}) {
        SCOPED_TRACE(c.first);
        storeText(playerkeys::kFirstLaunch, c.first);
        EXPECT_EQ(CommonUtils::appInstalledRegist(), c.settled);
        EXPECT_EQ(InfoUtils::getInstance()->stringForKey("Base", playerkeys::kFirstLaunch), c.first);
    }
    // A balance at the top of the range takes no more coins; spending still works.
    storeText(playerkeys::kCoins, std::to_string(kMax));
    EXPECT_FALSE(Player::changeCoins(1));
    EXPECT_EQ(Player::getCoins(), kMax);
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(coinEvents, 0);
    EXPECT_TRUE(Player::changeCoins(-1));
    EXPECT_EQ(Player::getCoins(), kMax - 1);
}
