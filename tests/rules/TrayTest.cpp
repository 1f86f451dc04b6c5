/*
 * Follows a tray piece through its life: dealt to suit the board, restored from a save, turned,
 * dragged and dropped. Dealing draws the shape and orientation from a scene engine and the numbers
 * from a separate tile engine, so the tests seed the two apart and read their states to count the
 * draws. The geometric tests link a rotation to the cells beneath the piece, and the drop test
 * then decides whether those cells can take it.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "BoardFixtures.h"
#include "pieces/rules/Tray.h"

namespace rules {
namespace {

using test::boardWith;
using test::fullExcept;

constexpr uint32_t kMinusOne = 2147483646;  // see RandomTest: first uniform value ~0.915

// A double fits an orientation only if two adjacent empty cells lie along it. Filling all cells
// except one pair isolates a single direction.
TEST(Tray, OrientationFitOnChosenBoards) {
  struct Case { const char* name; Board board; bool row, falling, rising; };
  const Case cases[] = {
      {"empty board", Board{}, true, true, true},
      {"only a row pair (0, 1)", fullExcept({0, 1}), true, false, false},
      {"only 0 and its up-left neighbour 4", fullExcept({0, 4}), false, true, false},
      {"only 0 and its up-right neighbour 5", fullExcept({0, 5}), false, false, true},
      {"isolated holes", fullExcept({0, 2, 18, 36}), false, false, false},
      {"full board", fullExcept({}), false, false, false},
  };
  for (const Case& c : cases) {
    const OrientationFit f = orientationsThatFit(c.board);
    EXPECT_EQ(f.row, c.row) << c.name;
    EXPECT_EQ(f.falling, c.falling) << c.name;
    EXPECT_EQ(f.rising, c.rising) << c.name;
  }
}

// The expected orientations include 0 even for a lone diagonal pair, because singles are dealt
// flat on those boards too.
TEST(Tray, ShapeFollowsTheBoard) {
  struct Case { const char* name; Board board; std::set<int> orientations; bool doubles; };
  const Case cases[] = {
      {"isolated holes give singles only", fullExcept({0, 2, 18, 36}), {0}, false},
      {"a lone row pair gives row doubles", fullExcept({0, 1}), {0}, true},
      {"a lone rising pair gives 120", fullExcept({0, 5}), {0, 120}, true},
      {"a lone falling pair gives 60", fullExcept({0, 4}), {0, 60}, true},
      {"an empty board offers all three", Board{}, {0, 60, 120}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int doubles = 0;
    std::set<int> seen;
    std::set<int> doubleOrientations;
    const int deals = 600;
    for (int s = 1; s <= deals; ++s) {
      // The seeds are fixed, so the 600 deals come out the same in each run and the tolerance
      // below cannot fail by chance.
      MinStd scene(static_cast<uint32_t>(s * 7919)), tiles(static_cast<uint32_t>(s));
      const Piece p = dealPiece(c.board, 2, scene, tiles);
      ASSERT_TRUE(p.nums.size() == 1 || p.nums.size() == 2);
      seen.insert(p.orientation);
      if (p.nums.size() == 2) {
        ++doubles;
        doubleOrientations.insert(p.orientation);
        // With a maximum of 2, a double can only hold a 1 and a 2, in either order.
        EXPECT_NE(p.nums[0], p.nums[1]) << "a double never repeats a number";
      } else {
        EXPECT_EQ(p.orientation, 0) << "singles lie flat";
      }
      for (int n : p.nums) {
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 2) << "maxNum 2 bounds the numbers";
      }
    }
    if (c.doubles) {
      // Expects 420 doubles out of 600, give or take 42.
      EXPECT_NEAR(doubles, deals * 0.7, deals * 0.07) << "doubles 7 times in 10";
      EXPECT_EQ(seen, c.orientations);
    } else {
      EXPECT_EQ(doubles, 0);
    }
  }
}

TEST(Tray, DealPinnedForFixedSeeds) {
  // Scene seed 1: U 0.085 < 3/10, a single; its number from tile seed 1 with maxNum 8 is the
  // mode draw 5 (see RandomTest).
  {
    MinStd scene(1), tiles(1);
    const Piece p = dealPiece(Board{}, 8, scene, tiles);
    EXPECT_EQ(p.nums, (std::vector<int>{5}));
    EXPECT_EQ(p.orientation, 0);
    // A single needs no orientation, so the scene engine stops after its second output.
    EXPECT_EQ(scene.state(), 182605794u) << "one weighted draw: two outputs";
  }
  // Scene seed -1: U 0.915, a double; on a board whose only pair is a row the orientation
  // weights are (0, 0, 1), so k = 2 whatever the second value: orientation 0. The tile engine
  // from seed 1 gives 2 (U 0.085) and then 1 (third and fourth outputs, U 0.892 > 1/2).
  {
    MinStd scene(kMinusOne), tiles(1);
    const Piece p = dealPiece(fullExcept({0, 1}), 2, scene, tiles);
    EXPECT_EQ(p.nums, (std::vector<int>{2, 1}));
    EXPECT_EQ(p.orientation, 0);
    // The second weighted draw is made even though only the row fits, which moves the engine on by
    // two more outputs.
    EXPECT_EQ(scene.state(), 232763010u) << "two weighted draws: four outputs";
  }
  // Tile seed 5 repeats itself: its outputs are 5 times seed 1's mod M (241355, 913028970,
  // 14523489, 983668597, ...), so U ~ 0.425 gives 2, U ~ 0.458 gives 2 again and is redrawn,
  // and the third U ~ 0.948 gives 1.
  {
    MinStd scene(kMinusOne), tiles(5);
    const Piece p = dealPiece(fullExcept({0, 1}), 2, scene, tiles);
    EXPECT_EQ(p.nums, (std::vector<int>{2, 1}));
    // A fresh engine with the same seed is stepped six times, two outputs for each of three draws.
    // Equal states show that the rejected repeat used up its outputs as well.
    MinStd sixOutputs(5);
    for (int i = 0; i < 6; ++i) sixOutputs.next();
    EXPECT_EQ(tiles.state(), sixOutputs.state()) << "three number draws";
  }
}

TEST(Tray, RestoredPieceKeepsItsTagAndClampsNumbers) {
  // Restoring draws nothing: 0 is raised to 1 and 12 lowered to 8, while the tag passes through
  // unchanged.
  const Piece p = restorePiece({0, 12}, 120);
  EXPECT_EQ(p.nums, (std::vector<int>{1, 8}));
  EXPECT_EQ(p.orientation, 120);
  EXPECT_EQ(restorePiece({3}, 0).nums, (std::vector<int>{3}));
}

// Rotation turns clockwise from the right: from 18, 60 degrees leads down-right to 12 and 240
// up-left to 24. Whole turns are removed first, so -60 acts as 300 and 420 as 60. The answer is -1
// when the cell would lie off the board or the angle, such as 30, is no multiple of 60.
TEST(Tray, SecondCellPerRotation) {
  struct Case { int first, rotation, second; };
  const Case cases[] = {
      {18, 0, 19},   {18, 60, 12},  {18, 120, 11}, {18, 180, 17}, {18, 240, 24},
      {18, 300, 25}, {18, 360, 19}, {18, -60, 25}, {18, 420, 12},
      {3, 0, -1},    {3, 60, -1},   {0, 120, -1},  {0, 300, 5},   {36, 0, -1},
      {36, 180, 35}, {33, 240, -1}, {18, 30, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(secondCell(c.first, c.rotation), c.second) << c.first << " @" << c.rotation;
}

// Goes round the full circle: two cells give a rotation and a centre, and these must give back the
// same cells in the same order. Each pair comes up from both ends, so the reversed piece is
// covered too.
TEST(Tray, EveryNeighbourPairIsCoveredByItsRotation) {
  for (int a = 0; a < kCellCount; ++a) {
    for (int b : neighbours(a)) {
      const std::optional<int> r = rotationFor(a, b);
      ASSERT_TRUE(r.has_value()) << a << "," << b;
      const std::vector<int> cells{a, b};
      // An extra turn either way must not change the cells, so angles below 0 and from 360 up are
      // accepted.
      for (int turns : {0, 1, -1}) {
        EXPECT_EQ(cellsUnder(pieceCentreFor(cells), 2, float(*r + 360 * turns)), cells)
            << a << "," << b << " @" << *r;
      }
    }
    EXPECT_EQ(cellsUnder(pieceCentreFor({a}), 1, 0.0f), std::vector<int>{a});
  }
  // Cells 0 and 2 share a row but do not touch, so no rotation joins them.
  EXPECT_FALSE(rotationFor(0, 2).has_value());
}

// The cells must be on the board, empty and different from one another, and there must be at least
// one. One bad tile rejects the whole piece.
TEST(Tray, DropValidity) {
  const Board b = boardWith({{5, 3}});
  EXPECT_TRUE(dropFits(b, {4}));
  EXPECT_TRUE(dropFits(b, {4, 10}));
  EXPECT_FALSE(dropFits(b, {4, 5})) << "one tile over a filled cell";
  EXPECT_FALSE(dropFits(b, {4, -1})) << "one tile off the board";
  EXPECT_FALSE(dropFits(b, {4, 4})) << "both tiles on one cell";
  EXPECT_FALSE(dropFits(b, {}));
}

// Flat doubles rise by 121 and diagonal ones by 162. The 120.7 case shows that the angle need not
// be an exact multiple of 60. The tile count matters as well: a single at 60 degrees rises by only
// 108.
TEST(Tray, LiftDependsOnTheTurn) {
  EXPECT_EQ(dragLift(0, 2), 121.0f);
  EXPECT_EQ(dragLift(60, 2), 162.0f);
  EXPECT_EQ(dragLift(120.7f, 2), 162.0f);
  EXPECT_EQ(dragLift(180, 2), 121.0f);
  EXPECT_EQ(dragLift(240, 2), 162.0f);
  EXPECT_EQ(dragLift(0, 1), 121.0f);
  EXPECT_EQ(dragLift(60, 1), 108.0f) << "a restored single with a diagonal tag";
}

}  // namespace
}  // namespace rules
