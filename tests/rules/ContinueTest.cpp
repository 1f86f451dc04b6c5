/*
 * Checks the shuffle and the clearing of a third of the board that the continue rule uses. Both
 * draw from a seeded MinStd generator passed in by the caller, so results repeat exactly for a
 * given seed. Fixed seeds pin the exact order, many seeds check that the orders come out evenly,
 * and a table of boards checks how many tiles go and that the rest stay put.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "BoardFixtures.h"
#include "board/rules/Continue.h"

namespace rules {
namespace {

using test::boardWith;
using test::fullExcept;

// The modulus 2^31 - 1 less one, which acts as -1: the next state is 2147483647 - 48271 =
// 2147435376, and less the minimum of 1 this is the 2147435375 used below.
constexpr uint32_t kMinusOne = 2147483646;

TEST(Continue, ShufflePinnedForFixedSeeds) {
  // Seed 1, three cells: offset uniformInt(0, 2) from output 48270 / 715827882 = 0, then
  // uniformInt(0, 1) from 182605793 / 1073741823 = 0: unchanged.
  std::vector<int> a{7, 8, 9};
  MinStd one(1);
  shuffleCells(a, one);
  EXPECT_EQ(a, (std::vector<int>{7, 8, 9}));
  // Seed -1: 2147435375 / 715827882 = 2 (swap first and last), then 1964877852 / 1073741823 = 1
  // (swap the second with the third).
  std::vector<int> b{7, 8, 9};
  MinStd minusOne(kMinusOne);
  shuffleCells(b, minusOne);
  EXPECT_EQ(b, (std::vector<int>{9, 7, 8}));
  // One element draws nothing.
  std::vector<int> c{4};
  MinStd untouched(1);
  shuffleCells(c, untouched);
  EXPECT_EQ(untouched.state(), 1u);
}

TEST(Continue, ShuffleReachesEveryOrderAlike) {
  std::map<std::vector<int>, int> seen;
  const int runs = 6000;
  for (int s = 1; s <= runs; ++s) {
    std::vector<int> v{0, 1, 2};
    // The factor spreads the seeds over the 32-bit range. With s alone the first draw would not
    // vary: even s = 6000 gives 289625999 / 715827882 = 0, so some orders would never appear.
    MinStd e(static_cast<uint32_t>(s) * 2654435761u);
    shuffleCells(v, e);
    ++seen[v];
  }
  ASSERT_EQ(seen.size(), 6u);
  // Six orders share 6000 runs, so each count must lie within 150 of 1000.
  for (const auto& [order, count] : seen) EXPECT_NEAR(count, runs / 6, runs / 6 * 0.15);
}

TEST(Continue, ClearsAThirdOfTheBoardAmongOccupiedCells) {
  struct Case { const char* name; Board board; std::size_t cleared; };
  const Case cases[] = {
      {"full board: floor(37 / 3) = 12", fullExcept({}), 12},
      {"nearly full", fullExcept({0, 1, 2}), 12},
      {"fewer tiles than a third: all of them", boardWith({{3, 1}, {20, 4}, {30, 8}}), 3},
      {"one tile", boardWith({{18, 2}}), 1},
      {"empty board", Board{}, 0},
  };
  for (const Case& c : cases) {
    for (uint32_t seed : {1u, 99u, kMinusOne}) {
      Board b = c.board;
      MinStd e(seed);
      const std::vector<int> gone = clearThird(b, e);
      EXPECT_EQ(gone.size(), c.cleared) << c.name;
      // A set drops repeats, so equal sizes mean that no cell was reported twice.
      EXPECT_EQ(std::set<int>(gone.begin(), gone.end()).size(), gone.size()) << c.name;
      for (int cell = 0; cell < kCellCount; ++cell) {
        const bool wasGone = std::find(gone.begin(), gone.end(), cell) != gone.end();
        EXPECT_EQ(b[cell], wasGone ? 0 : c.board[cell]) << c.name << " cell " << cell;
        if (wasGone) {
          EXPECT_NE(c.board[cell], 0) << c.name << " cleared an empty cell";
        }
      }
    }
  }
}

}  // namespace
}  // namespace rules
