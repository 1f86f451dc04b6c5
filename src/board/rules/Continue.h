#pragma once
// The continue offer's rescue: a third of the board cleared at random.

#include <vector>

#include "board/rules/Merge.h"
#include "board/rules/Random.h"

namespace rules {

// Fisher-Yates shuffle: for each position but the last, swap with the one uniformInt(0, left)
// places after it. Fewer than two elements draw nothing.
void shuffleCells(std::vector<int>& cells, MinStd& engine);

// Shuffles the occupied cells with the scene's engine and empties the first 37 / 3 = 12 of
// them (all of them when fewer are occupied). Returns the emptied cells in removal order.
std::vector<int> clearThird(Board& board, MinStd& engine);

}  // namespace rules
