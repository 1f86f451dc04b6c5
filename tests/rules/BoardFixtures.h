#pragma once
#include <initializer_list>
#include <utility>

#include "board/rules/Merge.h"

namespace rules::test {

// A board with the given {cell, number} tiles, every other cell empty.
inline Board boardWith(std::initializer_list<std::pair<int, int>> tiles) {
  Board b{};
  for (auto [cell, num] : tiles) b[cell] = num;
  return b;
}

// A board with every cell filled except the listed ones, coloured with 1, 3 and 5 so that
// no two touching cells are equal (three colours by horizontal position in half cells).
inline Board fullExcept(std::initializer_list<int> empty) {
  static const int kRowLength[] = {4, 5, 6, 7, 6, 5, 4};
  Board b{};
  int cell = 0;
  for (int len : kRowLength)
    for (int k = 0; k < len; ++k) b[cell++] = 1 + 2 * ((2 * k + 7 - len) % 3);
  for (int c : empty) b[c] = 0;
  return b;
}

}  // namespace rules::test
