#pragma once
// Merge resolution over plain numbers.
//
// A move is a series of passes over the same input cells (the placed cells in tile order,
// or every occupied cell when a saved game is resumed). Each pass that finds a group yields
// one MergeStep, which carries everything a scene needs to animate it:
//  - target: the cell the group flows into (the seed the group was found from); number: v.
//  - phases, in the order they run one after another. Every phase runs its moves together.
//    A slide phase (melt == false) lasts 0.125 s: each tile of `from` moves to the centre of
//    `to` while its connector is drawn back in, then `from` is emptied and the tile removed.
//    The last phase is the melt phase (melt == true, 0.25 s): the target's direct neighbours
//    tint to the colour of v + 1, turn by -angle and play the six "game-mix" frames, then
//    their cells are emptied. Before the first phase every moving tile shows its connector
//    shifted halfway towards `to` and turned by -angle, and hides its number.
//  - The finishing callback (points, growth or explosion, sound, banner) fires at the start
//    of the melt phase when v <= 7; for an 8 it fires after the melt phase and is followed by
//    0.25 s more. stepDuration() gives the whole length; the next pass starts after it.
//  - explodes: the target was an 8 and blows up instead of growing; `cleared` lists, in
//    neighbour order, the cells around it whose tiles vanish (0.125 s wait, 0.125 s shrink).
//    The tile's own explosion plays "bomb" just before the step's `sound`.
//  - sound: "combo1".."combo6"; banner: kNoBanner, kBombBanner ("game-bomb.png") or the
//    number N of "game-combo<N>.png".
// The board numbers are 0 for an empty cell, 1..8 otherwise.

#include <array>
#include <cstdint>
#include <vector>

#include "board/rules/Geometry.h"

namespace rules {

using Board = std::array<int, kCellCount>;

constexpr int kMaxNumber = 8;
// What one more merge makes of a tile numbered v: v + 1, or 0 for an 8, which explodes.
constexpr int addOne(int v) { return v < kMaxNumber ? v + 1 : 0; }
constexpr int kInitialMaxNum = 2;  // a new scene's maxNum
constexpr int kNoBanner = -1;
constexpr int kBombBanner = 0;
constexpr float kSlidePhaseSeconds = 0.125f;
constexpr float kMeltPhaseSeconds = 0.25f;
constexpr float kFinishSeconds = 0.25f;

struct MergeMove {
  int from = -1;       // cell whose tile moves
  int to = -1;         // cell it moves into: where the walk reached it from
  float angle = 0.0f;  // atan2(to.y - from.y, to.x - from.x) in degrees; connector turns by -angle
};

struct MergePhase {
  bool melt = false;  // true only for the last phase: the moves into the target
  std::vector<MergeMove> moves;
};

struct MergeStep {
  int target = -1;
  int number = 0;          // v, the group's number
  std::vector<int> group;  // seed first, then flood-fill discovery order
  std::vector<MergePhase> phases;
  uint64_t points = 0;     // step points, plus 8 and the cleared numbers for an explosion
  bool explodes = false;
  int newNumber = 0;       // v + 1, or 0 when the target exploded
  std::vector<int> cleared;         // cells emptied around an exploding target, neighbour order
  std::vector<int> clearedNumbers;  // their numbers, same order
  int comboCount = 0;      // the move's step count after this step
  const char* sound = "";  // "combo1".."combo6"
  int banner = kNoBanner;  // kNoBanner, kBombBanner, or 1..7 for "game-combo%d.png"
  Board boardAfter{};
};

struct MoveResult {
  std::vector<MergeStep> steps;
  Board board{};            // after the last step
  int comboCount = 0;       // as the scene holds them after the move: 0 unless the board is full
  uint64_t comboPoints = 0;
  uint64_t payout = 0;      // comboPoints * comboCount handed to the score (0 on a full board)
  bool full = false;        // no empty cell: the move ends the game instead of dealing
  int maxNum = kInitialMaxNum;  // maxNum raised to the highest number left on the board
};

// Flood fill as the scene's findSame: appends cell to visited; for a tile numbered v walks
// the neighbours in stored order, appending each unvisited neighbour numbered v to group and
// recursing into it at once. The caller puts the seed into group first.
void findSame(const Board& board, int cell, std::vector<int>& visited, std::vector<int>& group);

// The merge animation's walk, as a scene builds it and as resolvePass records it: appends
// dest to visited; for each neighbour c of dest (stored order) in group and not yet visited,
// records the move c -> dest and walks on from c at once; then appends this call's phase
// (if it has moves). The phase is the melt phase when dest == target.
void mergeWalk(int dest, int target, const std::vector<int>& group, std::vector<int>& visited,
               std::vector<MergePhase>& phases);

// The groups (3 or more cells) of one pass, in input order; each seed first.
std::vector<std::vector<int>> findGroups(const Board& board, const std::vector<int>& input);
// The group a pass resolves: smallest seed number, the first found among equals; empty if none.
std::vector<int> chooseGroup(const Board& board, const std::vector<int>& input);

// Every step removes at least two tiles from a board of 37 cells, so no move (a resumed
// one included) has more steps than this.
constexpr int kMaxMoveSteps = kCellCount / 2;

// Score arithmetic stops at the largest unsigned 64-bit value instead of wrapping to a
// small number (a forged or damaged saved game may start near it).
uint64_t saturatingAdd(uint64_t a, uint64_t b);
uint64_t saturatingMultiply(uint64_t a, uint64_t b);

// Points of a merge step of n tiles numbered v (before explosion extras).
uint64_t stepPoints(int v, int n);
// Sound of a step given the move's step count before it: "combo1".."combo6".
const char* comboSound(int comboCountBefore);
// Banner of a step given the step count after it: bomb for an explosion, else 1..7 or none.
int comboBanner(int comboCountAfter, bool explodes);
// Seconds from the start of a step's animation to the next pass.
float stepDuration(const MergeStep& step);

// One resolution pass: finds and resolves one group, applying it to board. Returns false
// (board untouched) when no group touches the input cells. comboCountBefore numbers the step.
bool resolvePass(Board& board, const std::vector<int>& input, int comboCountBefore, MergeStep& step);

// A whole move from the given input cells, starting from the move state a scene holds
// (a resumed saved game passes its restored counters). Never loops forever: every step
// removes at least two tiles.
MoveResult resolveMove(const Board& board, const std::vector<int>& input, int comboCount = 0,
                       uint64_t comboPoints = 0, int maxNum = kInitialMaxNum);

// Board queries, all walking the cells in index order.
bool isFull(const Board& board);
bool hasEmptyPair(const Board& board);  // some empty cell has an empty neighbour
int highestNumber(const Board& board);  // 0 on an empty board
std::vector<int> occupiedCells(const Board& board);
// maxNum after a move: never lowered.
int raiseMaxNum(int maxNum, const Board& board);

}  // namespace rules
