/*
 * Checks the two sums made from a final score, the coin reward and the doubled score, with tables
 * that sit on both sides of each step and limit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "board/rules/GameEnd.h"

namespace rules {
namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

// The expected value is 1 + score / 100, capped at 50: 4899 gives 1 + 48 = 49, 4900 gives 50, and
// 5000 would give 51 without the cap.
TEST(GameEnd, CoinsGrowByOneEveryHundredPointsUpToFifty) {
  struct Case {
    uint64_t score;
    int coins;
  };
  for (const Case& c : {Case{0, 1}, Case{99, 1}, Case{100, 2}, Case{199, 2}, Case{200, 3}, Case{4899, 49},
                        Case{4900, 50}, Case{4999, 50}, Case{5000, 50}, Case{uint64_t{1} << 31, 50},
                        Case{kMax, 50}}) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(coinReward(c.score), c.coins);
  }
}

TEST(GameEnd, DoublingKeepsSixtyFourBitsAndStopsAtTheTop) {
  struct Case {
    uint64_t score;
    uint64_t doubled;
  };
  // The last score that doubles without overflow, giving 2^64 - 2. One more is 2^63, whose double
  // would wrap to 0, so kMax is expected from there on.
  const uint64_t half = kMax / 2;  // 2^63 - 1
  for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{(uint64_t{1} << 31) - 1, (uint64_t{1} << 32) - 2},
                        Case{uint64_t{1} << 31, uint64_t{1} << 32}, Case{uint64_t{1} << 32, uint64_t{1} << 33},
                        Case{half, kMax - 1}, Case{half + 1, kMax}, Case{half + 2, kMax}, Case{kMax, kMax}}) {
    SCOPED_TRACE(c.score);
    EXPECT_EQ(doubledScore(c.score), c.doubled);
  }
}

}  // namespace
}  // namespace rules
