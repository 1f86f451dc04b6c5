// Rules speed: one resolution pass on a crowded board, and a whole chained move.
#include <benchmark/benchmark.h>

#include "board/rules/Merge.h"
#include "pieces/rules/Tray.h"

namespace {

using rules::Board;

// Every cell filled with 1, 3 and 5 so that no two touching cells match, then the middle
// row and two cells below it turned into one group of nine 2s around the placed cell 18.
Board busyBoard() {
  static const int kRowLength[] = {4, 5, 6, 7, 6, 5, 4};
  Board b{};
  int cell = 0;
  for (int len : kRowLength)
    for (int k = 0; k < len; ++k) b[cell++] = 1 + 2 * ((2 * k + 7 - len) % 3);
  for (int c : {15, 16, 17, 18, 19, 20, 21, 11, 12}) b[c] = 2;
  return b;
}

// A placed 1 with a pair of each number 1..6 leading away from it: six chained steps.
Board chainBoard() {
  Board b{};
  const std::pair<int, int> tiles[] = {{18, 1}, {17, 1}, {16, 1}, {19, 2}, {20, 2},
                                       {11, 3}, {5, 3},  {12, 4}, {6, 4},  {24, 5},
                                       {30, 5}, {25, 6}, {31, 6}};
  for (auto [c, n] : tiles) b[c] = n;
  return b;
}

void BM_ResolvePassBusyBoard(benchmark::State& state) {
  const Board start = busyBoard();
  const std::vector<int> input{18, 23};
  rules::MergeStep step;
  for (auto _ : state) {
    Board b = start;
    benchmark::DoNotOptimize(rules::resolvePass(b, input, 0, step));
    benchmark::DoNotOptimize(b);
  }
}
BENCHMARK(BM_ResolvePassBusyBoard);

void BM_ResolveMoveSixStepChain(benchmark::State& state) {
  const Board start = chainBoard();
  const std::vector<int> input{18};
  for (auto _ : state) {
    rules::MoveResult r = rules::resolveMove(start, input);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_ResolveMoveSixStepChain);

void BM_DealPieceEmptyBoard(benchmark::State& state) {
  rules::MinStd scene(12345), tiles(678);
  const Board empty{};
  for (auto _ : state) benchmark::DoNotOptimize(rules::dealPiece(empty, 8, scene, tiles));
}
BENCHMARK(BM_DealPieceEmptyBoard);

}  // namespace
