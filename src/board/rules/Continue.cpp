/*
 * Empties up to a third of the cells at random, by shuffling the occupied ones and cutting the
 * list.
 */
#include "board/rules/Continue.h"

#include <utility>

namespace rules {

void shuffleCells(std::vector<int>& cells, MinStd& engine) {
  if (cells.size() < 2) return;
  const int last = static_cast<int>(cells.size()) - 1;
  for (int i = 0; i < last; ++i) {
    const int offset = uniformInt(engine, 0, last - i);
    std::swap(cells[i], cells[i + offset]);
  }
}

std::vector<int> clearThird(Board& board, MinStd& engine) {
  std::vector<int> cells = occupiedCells(board);
  // The whole list is shuffled before the cut, so 20 occupied cells advance the engine by 19
  // uniformInt calls, not 12.
  shuffleCells(cells, engine);
  const std::size_t n = static_cast<std::size_t>(kCellCount / 3);
  if (cells.size() > n) cells.resize(n);
  for (int c : cells) board[c] = 0;
  return cells;
}

}  // namespace rules
