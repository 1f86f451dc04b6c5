/*
 * Computes the board's centres, rows, columns and neighbour lists once, on first use, and answers
 * every query from that table. Lookups by cell go through at(), which throws for an index outside
 * the board, while areNeighbours checks the range itself.
 */
#include "board/rules/Geometry.h"

#include <cmath>

namespace rules {
namespace {

struct Layout {
  std::array<Point, kCellCount> centres{};
  std::array<Neighbours, kCellCount> neighbours{};
  std::array<int, kCellCount> row{};
  std::array<int, kCellCount> column{};

  Layout() {
    int j = 0, k = 0, len = 4;
    for (int m = 0; m < kCellCount; ++m) {
      // Each row is shifted right by 54 for every cell it lacks compared with the row of 7: cell 0
      // has len 4, so x = 54 + 3 * 54 = 216.
      centres[m] = {108.0f * k + 54.0f + (7 - len) * 54.0f, 94.0f * j + 60.5f};
      row[m] = j;
      column[m] = k;
      Neighbours& n = neighbours[m];
      auto add = [&n](int c) { n.cells[n.count++] = c; };
      if (k > 0) add(m - 1);
      if (k < len - 1) add(m + 1);
      if (j >= 1) {
        if (j <= 3) {  // the row below is one shorter
          // Cell 5 (row 1, k = 1, len 5) gets cells 0 and 1 below it; cell 4 at the rim gets only
          // 0.
          if (k > 0) add(m - len);
          if (k < len - 1) add(m - len + 1);
        } else {  // one longer
          add(m - len - 1);
          add(m - len);
        }
      }
      if (j <= 5) {
        if (j <= 2) {  // the row above is one longer
          add(m + len);
          add(m + len + 1);
        } else {  // one shorter
          if (k > 0) add(m + len - 1);
          if (k < len - 1) add(m + len);
        }
      }
      if (k < len - 1) {
        ++k;
      } else {
        k = 0;
        len += (j <= 2) ? 1 : -1;
        ++j;
      }
    }
  }
};

const Layout& layout() {
  static const Layout instance;
  return instance;
}

}  // namespace

Point cellCentre(int cell) { return layout().centres.at(static_cast<std::size_t>(cell)); }

const Neighbours& neighbours(int cell) {
  return layout().neighbours.at(static_cast<std::size_t>(cell));
}

int cellRow(int cell) { return layout().row.at(static_cast<std::size_t>(cell)); }
int cellColumn(int cell) { return layout().column.at(static_cast<std::size_t>(cell)); }

bool areNeighbours(int a, int b) {
  if (a < 0 || a >= kCellCount || b < 0 || b >= kCellCount) return false;
  for (int n : layout().neighbours[a])
    if (n == b) return true;
  return false;
}

int cellAt(float x, float y) {
  const Layout& l = layout();
  for (int i = 0; i < kCellCount; ++i) {
    // Rows are 94 apart but the rectangles are 121 high, so they overlap and the lower row wins
    // there.
    if (std::fabs(l.centres[i].x - x) < kCellHalfWidth &&
        std::fabs(l.centres[i].y - y) < kCellHalfHeight)
      return i;
  }
  return -1;
}

}  // namespace rules
