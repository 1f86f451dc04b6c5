#pragma once
// A board one piece from full on which nothing merges.

#include <map>
#include <vector>

#include "board/rules/Geometry.h"

namespace gametest {

// 36 tiles of which no two neighbours are equal, cell 36 free, and in *last a number for
// it that merges with nothing: the piece that fills the board.
inline std::map<int, int> nearlyFullBoard(int* last) {
    std::vector<int> nums(rules::kCellCount, 0);
    std::map<int, int> cells;
    auto fits = [&](int cell, int v) {
        for (int n : rules::neighbours(cell))
            if (nums[n] == v) return false;
        return true;
    };
    for (int i = 0; i < rules::kCellCount; ++i) {
        int v = 1;
        while (!fits(i, v)) ++v;
        nums[i] = v;
        if (i < rules::kCellCount - 1) cells[i] = v;
    }
    *last = nums[rules::kCellCount - 1];
    return cells;
}

}  // namespace gametest
