/*
 * Pins the 37-cell hexagonal board against hand-written numbers: neighbour lists, cell centres and
 * the lookup from a point to a cell. Cells are numbered row by row from the bottom left, in rows
 * of 4, 5, 6, 7, 6, 5 and 4. The lists are compared with a full table and then checked for
 * symmetry, and centres are fed back through cellAt so that both directions must agree. The tests
 * share no state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "board/rules/Geometry.h"

namespace rules {
namespace {

std::vector<int> listOf(int cell) {
  const Neighbours& n = neighbours(cell);
  return {n.begin(), n.end()};
}

// The order inside a list is part of the contract: same-row neighbours first, then the row below,
// then the row above, left before right. Cell 5 gives 4, 6, then 0, 1, then 10, 11. The merge walk
// and the list of cleared cells follow this order.
TEST(Geometry, NeighbourListsMatchTheTableInStoredOrder) {
  const std::vector<std::vector<int>> table = {
      {1, 4, 5},           {0, 2, 5, 6},         {1, 3, 6, 7},         {2, 7, 8},
      {5, 0, 9, 10},       {4, 6, 0, 1, 10, 11}, {5, 7, 1, 2, 11, 12}, {6, 8, 2, 3, 12, 13},
      {7, 3, 13, 14},      {10, 4, 15, 16},      {9, 11, 4, 5, 16, 17}, {10, 12, 5, 6, 17, 18},
      {11, 13, 6, 7, 18, 19}, {12, 14, 7, 8, 19, 20}, {13, 8, 20, 21}, {16, 9, 22},
      {15, 17, 9, 10, 22, 23}, {16, 18, 10, 11, 23, 24}, {17, 19, 11, 12, 24, 25},
      {18, 20, 12, 13, 25, 26}, {19, 21, 13, 14, 26, 27}, {20, 14, 27}, {23, 15, 16, 28},
      {22, 24, 16, 17, 28, 29}, {23, 25, 17, 18, 29, 30}, {24, 26, 18, 19, 30, 31},
      {25, 27, 19, 20, 31, 32}, {26, 20, 21, 32}, {29, 22, 23, 33}, {28, 30, 23, 24, 33, 34},
      {29, 31, 24, 25, 34, 35}, {30, 32, 25, 26, 35, 36}, {31, 26, 27, 36}, {34, 28, 29},
      {33, 35, 29, 30}, {34, 36, 30, 31}, {35, 31, 32}};
  // Stops the test here on a wrong count, because the loop below indexes the table without a
  // bounds check.
  ASSERT_EQ(table.size(), 37u);
  for (int i = 0; i < kCellCount; ++i) EXPECT_EQ(listOf(i), table[i]) << "cell " << i;
}

TEST(Geometry, AdjacencyIsMutualAndDegreesFollowTheRim) {
  for (int i = 0; i < kCellCount; ++i) {
    for (int n : neighbours(i)) EXPECT_TRUE(areNeighbours(n, i)) << i << " -> " << n;
    const bool corner = i == 0 || i == 3 || i == 15 || i == 21 || i == 33 || i == 36;
    // The bracket is the row's length: row 2 has 4 + 2 = 6 cells and row 5 has 10 - 5 = 5. A rim
    // cell that is no corner keeps 4 neighbours.
    const bool inner = cellRow(i) > 0 && cellRow(i) < 6 && cellColumn(i) > 0 &&
                       cellColumn(i) < (cellRow(i) <= 3 ? 4 + cellRow(i) : 10 - cellRow(i)) - 1;
    const std::size_t expected = corner ? 3 : (inner ? 6 : 4);
    EXPECT_EQ(neighbours(i).size(), expected) << "cell " << i;
  }
  EXPECT_FALSE(areNeighbours(-1, 0));
  EXPECT_FALSE(areNeighbours(36, 37));
}

TEST(Geometry, CentresFollowRowsFromTheBottom) {
  struct Row { int first, len; float x0, y; };
  const Row rows[] = {{0, 4, 216, 60.5f},  {4, 5, 162, 154.5f},  {9, 6, 108, 248.5f},
                      {15, 7, 54, 342.5f}, {22, 6, 108, 436.5f}, {28, 5, 162, 530.5f},
                      {33, 4, 216, 624.5f}};
  for (const Row& r : rows) {
    for (int k = 0; k < r.len; ++k) {
      const Point p = cellCentre(r.first + k);
      // Exact comparison works because these coordinates are multiples of 0.5, which a float holds
      // exactly. Cell 18 is 15 + 3, so x = 54 + 3 x 108 = 378.
      EXPECT_EQ(p.x, r.x0 + 108.0f * k) << "cell " << r.first + k;
      EXPECT_EQ(p.y, r.y) << "cell " << r.first + k;
      // Every centre belongs to its own cell.
      EXPECT_EQ(cellAt(p), r.first + k);
    }
  }
}

// Borders are exclusive, so a point exactly on an edge belongs to no cell.
TEST(Geometry, CellTestEdges) {
  struct Case { float x, y; int cell; const char* why; };
  const Case cases[] = {
      {0, 0, -1, "origin lies outside every cell"},
      {297, 112, 1, "overlap band of cells 1 and 5: the lower index wins"},
      {216 + 54, 60.5f, -1, "exactly 54 right of cell 0 (and 54 left of cell 1)"},
      {216 - 54, 60.5f, -1, "exactly 54 left of cell 0, below row 1's reach"},
      {216 + 53.99f, 60.5f, 0, "just inside cell 0's right edge"},
      {216, 60.5f + 60.5f, -1, "exactly 60.5 above cell 0, on the border of 4 and 5"},
      {217, 121, 5, "just right of that corner point lies in cell 5"},
      {216, 60.5f - 60.5f, -1, "bottom edge of cell 0"},
      {216, 0.01f, 0, "just above the bottom edge"},
      {216, 685, -1, "top edge of cell 33 (the layer's top)"},
      {216, 684.9f, 33, "just below the top edge"},
      {0.5f, 342.5f, 15, "left tip of the middle row"},
      {755.5f, 342.5f, 21, "right tip of the middle row"},
      {756, 342.5f, -1, "right edge of cell 21"},
      {100, 60.5f, -1, "left of the bottom row, outside the hexagon"},
      {378, 342.5f, 18, "board centre"},
  };
  for (const Case& c : cases) EXPECT_EQ(cellAt(c.x, c.y), c.cell) << c.why;
}

}  // namespace
}  // namespace rules
