#pragma once
// The fixed shape of the board: 37 cells in rows of 4, 5, 6, 7, 6, 5, 4 from the
// bottom, indexed row by row, left to right. Every rule works on these indices.

#include <array>
#include <cstddef>

namespace rules {

constexpr int kCellCount = 37;
constexpr float kBoardWidth = 756.0f;
constexpr float kBoardHeight = 685.0f;
// Half the cell test rectangle: a point matches a cell strictly inside these.
constexpr float kCellHalfWidth = 54.0f;
constexpr float kCellHalfHeight = 60.5f;

struct Point {
  float x = 0.0f;
  float y = 0.0f;
};

// A cell's adjacent cells in the stored order: left, right, lower pair, upper pair.
// Cells at the rim simply have fewer entries (3 at corners, 4 on edges, 6 inside).
struct Neighbours {
  std::array<int, 6> cells{};
  int count = 0;
  const int* begin() const { return cells.data(); }
  const int* end() const { return cells.data() + count; }
  std::size_t size() const { return static_cast<std::size_t>(count); }
  int operator[](std::size_t i) const { return cells[i]; }
};

// Centre of a cell in board-layer coordinates (origin lower left, y up). cell in 0..36.
Point cellCentre(int cell);
// The neighbour list of a cell, in the order merges and the flood fill visit it. cell in 0..36.
const Neighbours& neighbours(int cell);
// Row (0 = bottom) and column (0 = left) of a cell. cell in 0..36.
int cellRow(int cell);
int cellColumn(int cell);
// True when b is in a's neighbour list (out-of-range indices give false).
bool areNeighbours(int a, int b);

// Cell test: the first cell in index order whose centre is strictly less than 54 away
// horizontally and 60.5 away vertically from the point; -1 when there is none.
int cellAt(float x, float y);
inline int cellAt(Point p) { return cellAt(p.x, p.y); }

}  // namespace rules
