/*
 * Drives the merge rules from a placed tile to the final payout on small hand-built boards. A move
 * repeats passes: seeds are grown into groups of equal numbers, one group is chosen and melted
 * into its target, and the search goes on until nothing merges. Each pass leaves a step with its
 * points, sound, banner and animation phases; the summed points are multiplied by the number of
 * steps at the end. Later tests resume a move from saved counters and push the score arithmetic to
 * its limit.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "BoardFixtures.h"
#include "board/rules/Merge.h"

namespace rules {
namespace {

using test::boardWith;
using test::fullExcept;
using Tiles = std::initializer_list<std::pair<int, int>>;

// The two lists at the end run in parallel, one entry per expected merge step, so they must have
// the same length; an empty pair means that no merge is expected.
struct MoveCase {
  const char* name;
  Board before;
  std::vector<int> placed;
  Board after;
  uint64_t payout;
  std::vector<std::string> sounds;
  std::vector<int> banners;
};

// The order of the placed cells matters: the first one found in a group becomes the target where
// the new tile appears. Placing {17, 18} in one row of 2s therefore leaves the 3 on 17.
TEST(Merge, MovesFromPlacedCells) {
  const MoveCase cases[] = {
      {"three 2s in a row grow the placed end", boardWith({{0, 2}, {1, 2}, {2, 2}}), {0},
       boardWith({{0, 3}}), 6, {"combo1"}, {kNoBanner}},
      {"a pair does not merge", boardWith({{0, 2}, {1, 2}}), {0}, boardWith({{0, 2}, {1, 2}}), 0,
       {}, {}},
      {"a 2 then the new 3 chain: (6 + 9) x 2",
       boardWith({{18, 2}, {17, 2}, {16, 2}, {19, 3}, {20, 3}}), {18}, boardWith({{18, 4}}), 30,
       {"combo1", "combo2"}, {kNoBanner, 1}},
      {"the 1s go first although the 3s were found first: (3 + 9) x 2",
       boardWith({{18, 3}, {11, 3}, {5, 3}, {19, 1}, {20, 1}, {21, 1}}), {18, 19},
       boardWith({{18, 4}, {19, 2}}), 24, {"combo1", "combo2"}, {kNoBanner, 1}},
      {"two placed cells of one group: found once, from the first",
       boardWith({{17, 2}, {18, 2}, {16, 2}}), {17, 18}, boardWith({{17, 3}}), 6, {"combo1"},
       {kNoBanner}},
      {"three 8s in the centre explode and clear their other neighbours: 24 + 8 + 1 + 2 + 3",
       boardWith({{18, 8}, {17, 8}, {19, 8}, {11, 1}, {12, 2}, {24, 3}, {10, 5}}), {18},
       boardWith({{10, 5}}), 38, {"combo1"}, {kBombBanner}},
      {"three 8s from a corner clear only the corner's neighbours: 24 + 8 + 6 + 7",
       boardWith({{0, 8}, {1, 8}, {2, 8}, {4, 6}, {5, 7}, {6, 4}}), {0}, boardWith({{6, 4}}), 45,
       {"combo1"}, {kBombBanner}},
      {"7s make an 8, which then explodes with two more: (21 + 24 + 8 + 2) x 2",
       boardWith({{18, 7}, {17, 7}, {16, 7}, {19, 8}, {20, 8}, {25, 2}}), {18}, Board{}, 110,
       {"combo1", "combo2"}, {kNoBanner, kBombBanner}},
      {"five 4s: 4 x (2 x 5 - 4)", boardWith({{15, 4}, {16, 4}, {17, 4}, {18, 4}, {19, 4}}), {15},
       boardWith({{15, 5}}), 24, {"combo1"}, {kNoBanner}},
      {"eight 1s: 1 x (4 x 8 - 18)",
       boardWith({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}), {0},
       boardWith({{0, 2}}), 14, {"combo1"}, {kNoBanner}},
      {"three 7s make an 8", boardWith({{18, 7}, {17, 7}, {16, 7}}), {18}, boardWith({{18, 8}}),
       21, {"combo1"}, {kNoBanner}},
      {"an empty input cell finds nothing", boardWith({{0, 2}, {1, 2}, {2, 2}}), {5},
       boardWith({{0, 2}, {1, 2}, {2, 2}}), 0, {}, {}},
      {"no input, no move", boardWith({{0, 2}, {1, 2}, {2, 2}}), {},
       boardWith({{0, 2}, {1, 2}, {2, 2}}), 0, {}, {}},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MoveResult r = resolveMove(c.before, c.placed);
    EXPECT_EQ(r.board, c.after);
    EXPECT_EQ(r.payout, c.payout);
    EXPECT_FALSE(r.full);
    // Paying out resets the running counters, so a finished move hands back zeros while its steps
    // keep their own counts.
    EXPECT_EQ(r.comboCount, 0);
    EXPECT_EQ(r.comboPoints, 0u);
    // Has to stop the case on a mismatch, since the loop below reads the expected lists by step
    // index.
    ASSERT_EQ(r.steps.size(), c.sounds.size());
    uint64_t points = 0;
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
      EXPECT_EQ(r.steps[i].sound, c.sounds[i]) << "step " << i;
      EXPECT_EQ(r.steps[i].banner, c.banners[i]) << "step " << i;
      EXPECT_EQ(r.steps[i].comboCount, int(i) + 1);
      points += r.steps[i].points;
    }
    // Step points are stored without the multiplier, which is applied once to the sum. For the
    // 2-then-3 chain that is (6 + 9) x 2 = 30, not 6 x 1 + 9 x 2 = 24.
    EXPECT_EQ(points * r.steps.size(), c.payout);
    if (!r.steps.empty()) {
      EXPECT_EQ(r.steps.back().boardAfter, r.board);
    }
  }
}

TEST(Merge, ExplosionReportsClearedCellsInNeighbourOrder) {
  const Board b = boardWith({{18, 8}, {17, 8}, {19, 8}, {25, 3}, {11, 1}, {12, 2}});
  const MoveResult r = resolveMove(b, {18});
  ASSERT_EQ(r.steps.size(), 1u);
  const MergeStep& s = r.steps[0];
  EXPECT_TRUE(s.explodes);
  // An explosion leaves no tile behind, so the target cell ends up empty as well.
  EXPECT_EQ(s.newNumber, 0);
  // 18's neighbours are 17, 19, 11, 12, 24, 25; 17 and 19 melted in, 24 is empty.
  EXPECT_EQ(s.cleared, (std::vector<int>{11, 12, 25}));
  EXPECT_EQ(s.clearedNumbers, (std::vector<int>{1, 2, 3}));
  // Three melted 8s give 24, the explosion adds 8, and the cleared tiles add their own numbers, 1
  // + 2 + 3.
  EXPECT_EQ(s.points, 24u + 8u + 6u);
  EXPECT_FLOAT_EQ(stepDuration(s), 0.25f + 0.25f) << "melt, then the finishing 0.25 s";
}

TEST(Merge, PhasesRunFromTheFarEndInwards) {
  // Group of 3s around 18: 17-16 to the left, 19 to the right and 25 above-right of 18.
  // The walk reaches 25 through 19 (19 comes before 25 in 18's list), so 25 slides into 19.
  const Board b = boardWith({{18, 3}, {17, 3}, {16, 3}, {19, 3}, {25, 3}});
  // The group must already hold the seed before the walk. The expected order is depth first: 17
  // leads on to 16 before 19 is tried, where a breadth-first walk would list 19 second.
  std::vector<int> visited, group{18};
  findSame(b, 18, visited, group);
  EXPECT_EQ(group, (std::vector<int>{18, 17, 16, 19, 25}));

  Board work = b;
  MergeStep s;
  // The pass changes the board it is given, so it works on a copy, and it returns true because it
  // merged something.
  ASSERT_TRUE(resolvePass(work, {18}, 0, s));
  EXPECT_EQ(s.group, group);
  EXPECT_EQ(s.target, 18);
  EXPECT_EQ(s.number, 3);
  EXPECT_EQ(s.newNumber, 4);
  // Five tiles pay 3 x (2 x 5 - 4) = 18.
  EXPECT_EQ(s.points, 3u * 6u);
  ASSERT_EQ(s.phases.size(), 3u);
  // Reduces a phase to its from-to pairs so that whole phases compare in order; the angles are
  // checked separately because they need a tolerance.
  auto movesOf = [](const MergePhase& p) {
    std::vector<std::pair<int, int>> m;
    for (const MergeMove& mv : p.moves) m.push_back({mv.from, mv.to});
    return m;
  };
  using Moves = std::vector<std::pair<int, int>>;
  EXPECT_EQ(movesOf(s.phases[0]), (Moves{{16, 17}}));
  EXPECT_EQ(movesOf(s.phases[1]), (Moves{{25, 19}}));
  EXPECT_EQ(movesOf(s.phases[2]), (Moves{{17, 18}, {19, 18}}));
  EXPECT_FALSE(s.phases[0].melt);
  EXPECT_FALSE(s.phases[1].melt);
  EXPECT_TRUE(s.phases[2].melt);
  // Angles point from the moving tile to its destination: right 0, left 180, and from 25
  // (432, 436.5) down-right to 19 (486, 342.5): atan2(-94, 54) = -60.12 degrees.
  EXPECT_FLOAT_EQ(s.phases[0].moves[0].angle, 0.0f);
  EXPECT_NEAR(s.phases[1].moves[0].angle, -60.12, 0.01);
  EXPECT_FLOAT_EQ(s.phases[2].moves[1].angle, 180.0f);
  // Two sliding phases of 0.125 s and the closing melt of 0.25 s add up to 0.5 s.
  EXPECT_FLOAT_EQ(stepDuration(s), 0.125f * 2 + 0.25f);
  EXPECT_EQ(work, boardWith({{18, 4}}));
}

TEST(Merge, GroupChoiceSmallestSeedFirstFoundOnTies) {
  // Two separate groups of 2s seeded from 0 and 36, and a group of 5s from 18.
  const Board b = boardWith({{0, 2}, {1, 2}, {4, 2}, {36, 2}, {35, 2}, {32, 2},
                             {18, 5}, {17, 5}, {19, 5}});
  EXPECT_EQ(findGroups(b, {18, 36, 0}).size(), 3u);
  // The 2s beat the 5s although 18 was seeded first. Between the two groups of 2s the earlier seed
  // wins, so swapping 0 and 36 swaps the result; front() is the seed itself.
  EXPECT_EQ(chooseGroup(b, {18, 36, 0}).front(), 36);
  EXPECT_EQ(chooseGroup(b, {18, 0, 36}).front(), 0);
  EXPECT_EQ(chooseGroup(b, {18}).front(), 18);
  // A cell already claimed by an earlier seed's group is not a seed again.
  EXPECT_EQ(findGroups(b, {0, 1, 4}).size(), 1u);
}

// After a merge the new tile on 18 has to seed the next pass, or the chain would end after the 1s.
// It stops at 7 because no other 7 is on the board.
TEST(Merge, SixStepChainThroughOneTarget) {
  // 18 (placed 1) has a pair of each number 1..6 leading away from it, one per neighbour.
  const Board b = boardWith({{18, 1}, {17, 1}, {16, 1}, {19, 2}, {20, 2}, {11, 3}, {5, 3},
                             {12, 4}, {6, 4}, {24, 5}, {30, 5}, {25, 6}, {31, 6}});
  const MoveResult r = resolveMove(b, {18});
  ASSERT_EQ(r.steps.size(), 6u);
  const char* sounds[] = {"combo1", "combo2", "combo3", "combo4", "combo5", "combo6"};
  const int banners[] = {kNoBanner, 1, 2, 3, 4, 5};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(r.steps[i].sound, sounds[i]);
    EXPECT_EQ(r.steps[i].banner, banners[i]);
    EXPECT_EQ(r.steps[i].number, i + 1);
    EXPECT_EQ(r.steps[i].target, 18);
  }
  EXPECT_EQ(r.board, boardWith({{18, 7}}));
  // Three tiles of v pay 3v, so the steps sum to 3 x 21 = 63, and six steps make it 378.
  EXPECT_EQ(r.payout, 3u * (1 + 2 + 3 + 4 + 5 + 6) * 6u);
  EXPECT_EQ(r.maxNum, 7);
}

TEST(Merge, SoundsAndBannersPastTheSixthStep) {
  // Steps counted before: sound combo(c + 1) up to combo6; banners for counts 2..8 only.
  const char* sounds[] = {"combo1", "combo2", "combo3", "combo4", "combo5",
                          "combo6", "combo6", "combo6", "combo6", "combo6"};
  const int banners[] = {kNoBanner, 1, 2, 3, 4, 5, 6, 7, kNoBanner, kNoBanner};
  for (int c = 0; c < 10; ++c) {
    // The sound is looked up by the steps made before this one, the banner by the count including
    // it, hence c here and c + 1 below.
    EXPECT_STREQ(comboSound(c), sounds[c]) << c;
    EXPECT_EQ(comboBanner(c + 1, false), banners[c]) << c;
    EXPECT_EQ(comboBanner(c + 1, true), kBombBanner) << c;
  }
}

// Sizes 3 and 4 pay the number times the size; 5 and 7 pay v x (2n - 4), as in 3 x 10 = 30; 8 and
// 10 pay v x (4n - 18), as in 5 x 22 = 110.
TEST(Merge, StepPointsBySize) {
  struct Case { int v, n; uint64_t points; };
  for (Case c : {Case{2, 3, 6}, Case{2, 4, 8}, Case{4, 5, 24}, Case{3, 7, 30}, Case{1, 8, 14},
                 Case{5, 10, 110}, Case{8, 3, 24}})
    EXPECT_EQ(stepPoints(c.v, c.n), c.points) << c.v << " x " << c.n;
}

TEST(Merge, MoveEndFullBoardAndRestoredCounters) {
  // Filling the last cell without a merge ends the game; counters stay as they were.
  Board lastGap = fullExcept({18});
  lastGap[18] = 7;  // no 7 anywhere else
  // The trailing arguments are the restored step count, the pending points and the highest number
  // so far. The last rises from 3 to 7 with no merge, because the placed tile itself counts.
  const MoveResult full = resolveMove(lastGap, {18}, 2, 15, 3);
  EXPECT_TRUE(full.full);
  EXPECT_TRUE(full.steps.empty());
  EXPECT_EQ(full.payout, 0u);
  EXPECT_EQ(full.comboCount, 2);
  EXPECT_EQ(full.comboPoints, 15u);
  EXPECT_EQ(full.maxNum, 7);

  // A resumed move with nothing left to merge pays its restored counters at once.
  const Board quiet = boardWith({{0, 2}, {20, 5}});
  // A resumed move passes all occupied cells as seeds instead of the placed ones. The payout is 15
  // x 2 = 30, after which the counters are cleared.
  const MoveResult resumed = resolveMove(quiet, occupiedCells(quiet), 2, 15);
  EXPECT_EQ(resumed.payout, 30u);
  EXPECT_EQ(resumed.comboCount, 0);
  EXPECT_FALSE(resumed.full);

  // A resumed move that merges adds its steps to the restored ones: (15 + 6) x 3.
  const Board busy = boardWith({{0, 2}, {1, 2}, {2, 2}});
  EXPECT_EQ(resolveMove(busy, occupiedCells(busy), 2, 15).payout, 63u);
}

// Score arithmetic stops at the top instead of wrapping round to a small number.
TEST(Merge, PointsSaturateAtTheLargestScore) {
  constexpr uint64_t kTop = std::numeric_limits<uint64_t>::max();
  struct Case { uint64_t a, b, sum, product; };
  // The edges sit on both sides of the limit: kTop - 1 plus 1 fits exactly, while kTop / 2 + 1 is
  // 2^63, and doubling it no longer fits. A zero factor must still give 0 beside kTop.
  for (Case c : {Case{0, 0, 0, 0}, Case{2, 3, 5, 6}, Case{kTop, 0, kTop, 0}, Case{kTop - 1, 1, kTop, kTop - 1},
                 Case{kTop, 15, kTop, kTop}, Case{kTop / 2 + 1, 2, kTop / 2 + 3, kTop},
                 Case{uint64_t{1} << 32, uint64_t{1} << 32, uint64_t{1} << 33, kTop}}) {
    EXPECT_EQ(saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(saturatingAdd(c.b, c.a), c.sum) << c.b << " + " << c.a;
    EXPECT_EQ(saturatingMultiply(c.a, c.b), c.product) << c.a << " x " << c.b;
    EXPECT_EQ(saturatingMultiply(c.b, c.a), c.product) << c.b << " x " << c.a;
  }
  // A resumed move from forged counters: the pending points and the payout stop at the top.
  const Board busy = boardWith({{0, 2}, {1, 2}, {2, 2}});
  // One merge brings the count exactly to the limit. Its 6 points push kTop - 3 past the top, so
  // the sum is capped first, and the multiplication must then stay capped too.
  const MoveResult m = resolveMove(busy, occupiedCells(busy), kMaxMoveSteps - 1, kTop - 3);
  EXPECT_EQ(m.comboCount, 0);
  EXPECT_EQ(m.payout, kTop);
  EXPECT_EQ(m.steps.back().comboCount, kMaxMoveSteps);
}

TEST(Merge, MaxNumNeverFalls) {
  const Board b = boardWith({{18, 8}, {17, 8}, {19, 8}, {11, 3}});
  // The explosion empties this board, yet the earlier maximum of 8 stands.
  EXPECT_EQ(resolveMove(b, {18}, 0, 0, 8).maxNum, 8);
  EXPECT_EQ(raiseMaxNum(2, Board{}), 2);
  EXPECT_EQ(raiseMaxNum(2, boardWith({{4, 6}})), 6);
}

TEST(Merge, BoardQueries) {
  EXPECT_FALSE(isFull(Board{}));
  EXPECT_TRUE(isFull(fullExcept({})));
  // Cells 0 and 1 touch, so two holes are enough when they are adjacent; four separate ones are
  // not.
  EXPECT_TRUE(hasEmptyPair(fullExcept({0, 1})));
  EXPECT_FALSE(hasEmptyPair(fullExcept({0, 2, 18, 36})));  // isolated holes
  EXPECT_EQ(occupiedCells(boardWith({{30, 1}, {2, 5}})), (std::vector<int>{2, 30}));
  EXPECT_EQ(highestNumber(Board{}), 0);
}

}  // namespace
}  // namespace rules
