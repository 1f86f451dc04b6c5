/*
 * Resolves a move on numbers alone, without touching the view. resolveMove works on a copy of the
 * board and repeats resolvePass until no group of three or more equal neighbours contains a placed
 * cell; each pass records one MergeStep with its slides, points, sound, banner and resulting
 * board. Groups are flood-filled from the placed cells, and the seed of the chosen group is where
 * it merges. Input order and neighbour order therefore decide the target and the slide paths.
 */
#include "board/rules/Merge.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rules {
namespace {

using Mask = uint64_t;  // one bit per cell: membership tests without searching lists

constexpr Mask bit(int cell) { return Mask{1} << cell; }

// The start cell is marked but not added, so the caller puts it in group itself. Equal neighbours
// are added before their own neighbours are walked.
void fill(const Board& board, int cell, Mask& visited, std::vector<int>& group) {
  visited |= bit(cell);
  const int v = board[static_cast<std::size_t>(cell)];
  if (v == 0) return;
  for (int n : neighbours(cell)) {
    if (!(visited & bit(n)) && board[n] == v) {
      group.push_back(n);
      fill(board, n, visited, group);
    }
  }
}

// Seeds every group of a pass; calls found(group) for each in input order.
template <typename Found>
void scanGroups(const Board& board, const std::vector<int>& input, std::vector<int>& scratch,
                Found&& found) {
  // Cells of a group already found are not seeded again. With cells 4, 5 and 6 equal and input {4,
  // 5}, seed 4 finds all three and 5 is skipped, so the group is reported once.
  Mask claimed = 0;
  for (int s : input) {
    if (s < 0 || s >= kCellCount || (claimed & bit(s))) continue;
    scratch.clear();
    scratch.push_back(s);
    Mask visited = 0;
    fill(board, s, visited, scratch);
    if (scratch.size() >= 3) {
      for (int c : scratch) claimed |= bit(c);
      found(scratch);
    }
  }
}

// Degrees from -180 to 180: 0 points right and, with y up, 90 points up.
float directionAngle(int from, int to) {
  const Point p = cellCentre(from);
  const Point d = cellCentre(to);
  constexpr double kDegrees = 180.0 / 3.14159265358979323846;
  return static_cast<float>(std::atan2(double(d.y) - p.y, double(d.x) - p.x) * kDegrees);
}

// Moves only ever join neighbours, so their angles come from a table built once.
float angleTowards(int from, int to) {
  static const auto table = [] {
    std::array<std::array<float, 6>, kCellCount> t{};
    for (int c = 0; c < kCellCount; ++c) {
      const Neighbours& n = neighbours(c);
      for (int i = 0; i < n.count; ++i) t[c][i] = directionAngle(n[i], c);
    }
    return t;
  }();
  const Neighbours& n = neighbours(to);
  for (int i = 0; i < n.count; ++i)
    if (n[i] == from) return table[to][i];
  return directionAngle(from, to);
}

// Depth-first from dest over the group; each call's phase follows those of its sub-walks,
// so the far tiles slide first and the target's neighbours melt last.
void buildPhases(int dest, int target, Mask group, Mask& visited, std::vector<MergePhase>& phases,
                 std::vector<int>* order = nullptr) {
  visited |= bit(dest);
  if (order) order->push_back(dest);
  MergePhase phase;
  // The target's call is the last to return, so its melting phase ends the list. For a row 4, 5, 6
  // merging into 4, the phases are 6 to 5, then 5 to 4 with melt set.
  phase.melt = dest == target;
  for (int c : neighbours(dest)) {
    if ((group & bit(c)) && !(visited & bit(c))) {
      phase.moves.push_back({c, dest, angleTowards(c, dest)});
      buildPhases(c, target, group, visited, phases, order);
    }
  }
  if (!phase.moves.empty()) phases.push_back(std::move(phase));
}

}  // namespace

// visited works both ways: the walk does not enter cells already in it, and each cell reached,
// dest included, is appended in walking order.
void mergeWalk(int dest, int target, const std::vector<int>& group, std::vector<int>& visited,
               std::vector<MergePhase>& phases) {
  Mask groupMask = 0, seen = 0;
  for (int c : group) groupMask |= bit(c);
  for (int c : visited) seen |= bit(c);
  buildPhases(dest, target, groupMask, seen, phases, &visited);
}

// The same walk as fill, but on the caller's lists, so cells already in visited stay out. cell
// must be on the board, since at() throws otherwise, and is not added to group.
void findSame(const Board& board, int cell, std::vector<int>& visited, std::vector<int>& group) {
  visited.push_back(cell);
  const int v = board.at(static_cast<std::size_t>(cell));
  if (v == 0) return;
  for (int n : neighbours(cell)) {
    if (std::find(visited.begin(), visited.end(), n) == visited.end() && board[n] == v) {
      group.push_back(n);
      findSame(board, n, visited, group);
    }
  }
}

std::vector<std::vector<int>> findGroups(const Board& board, const std::vector<int>& input) {
  std::vector<std::vector<int>> groups;
  std::vector<int> scratch;
  scanGroups(board, input, scratch, [&](const std::vector<int>& g) { groups.push_back(g); });
  return groups;
}

// The lowest number wins, and the strict comparison keeps the earlier group in a tie. The result
// is empty when no group reaches three.
std::vector<int> chooseGroup(const Board& board, const std::vector<int>& input) {
  std::vector<int> best;
  std::vector<int> scratch;
  scanGroups(board, input, scratch, [&](const std::vector<int>& g) {
    if (best.empty() || board[g.front()] < board[best.front()]) best = g;
  });
  return best;
}

// An unsigned sum that wrapped is smaller than either operand, which is what the test relies on.
uint64_t saturatingAdd(uint64_t a, uint64_t b) {
  const uint64_t sum = a + b;
  return sum < a ? std::numeric_limits<uint64_t>::max() : sum;
}

uint64_t saturatingMultiply(uint64_t a, uint64_t b) {
  if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) return std::numeric_limits<uint64_t>::max();
  return a * b;
}

// Each further tile adds 1, 2 or 4 times v, and the three formulas meet at n = 4 and n = 7. For v
// = 3, n = 4 gives 12, n = 5 gives 18, n = 7 gives 30 and n = 8 gives 42.
uint64_t stepPoints(int v, int n) {
  const uint64_t value = static_cast<uint64_t>(v);
  if (n <= 4) return value * static_cast<uint64_t>(n);
  if (n <= 7) return value * static_cast<uint64_t>(2 * n - 4);
  return value * static_cast<uint64_t>(4 * n - 18);
}

const char* comboSound(int comboCountBefore) {
  static const char* const kNames[] = {"combo1", "combo2", "combo3", "combo4", "combo5", "combo6"};
  if (comboCountBefore < 0) comboCountBefore = 0;
  return kNames[comboCountBefore < 5 ? comboCountBefore : 5];
}

int comboBanner(int comboCountAfter, bool explodes) {
  if (explodes) return kBombBanner;
  if (comboCountAfter >= 2 && comboCountAfter <= 8) return comboCountAfter - 1;
  return kNoBanner;
}

float stepDuration(const MergeStep& step) {
  float slides = step.phases.empty() ? 0.0f : float(step.phases.size() - 1) * kSlidePhaseSeconds;
  float end = kMeltPhaseSeconds;
  if (step.number >= kMaxNumber) end += kFinishSeconds;
  return slides + end;
}

// Returns false with board and step untouched when nothing merges.
bool resolvePass(Board& board, const std::vector<int>& input, int comboCountBefore, MergeStep& step) {
  std::vector<int> group = chooseGroup(board, input);
  if (group.empty()) return false;
  const int g = group.front();
  const int v = board[g];
  const int n = static_cast<int>(group.size());

  Mask groupMask = 0;
  for (int c : group) groupMask |= bit(c);
  step = MergeStep();
  step.target = g;
  step.number = v;
  Mask visited = 0;
  buildPhases(g, g, groupMask, visited, step.phases);

  for (int c : group)
    if (c != g) board[c] = 0;
  step.points = stepPoints(v, n);
  // A 0 from addOne means that the number cannot grow, which sets off the explosion. Three 3s
  // leave a 4 and earn 9 points.
  if (const int grown = addOne(v)) {
    board[g] = grown;
    step.newNumber = grown;
  } else {
    // The other 8s have melted away by now, so only outsiders stand around the target.
    step.explodes = true;
    step.points += 8;
    board[g] = 0;
    // Each neighbour cleared adds its own number: three 8s give 24 + 8 = 32, and a 2 and a 5
    // beside the target bring it to 39.
    for (int c : neighbours(g)) {
      if (board[c] > 0) {
        step.cleared.push_back(c);
        step.clearedNumbers.push_back(board[c]);
        step.points += static_cast<uint64_t>(board[c]);
        board[c] = 0;
      }
    }
  }
  step.group = std::move(group);
  // The sound goes by the count before the step and the banner by the count after it, so a first
  // step from 0 plays combo1 and has no banner unless it explodes.
  step.comboCount = comboCountBefore + 1;
  step.sound = comboSound(comboCountBefore);
  step.banner = comboBanner(step.comboCount, step.explodes);
  step.boardAfter = board;
  return true;
}

MoveResult resolveMove(const Board& board, const std::vector<int>& input, int comboCount,
                       uint64_t comboPoints, int maxNum) {
  MoveResult result;
  result.board = board;
  MergeStep step;
  // The loop ends because each pass empties at least two cells. Starting from 0, three 3s making a
  // 4 beside two other 4s take two passes: 9 + 12 = 21 points at count 2 pay 42.
  while (resolvePass(result.board, input, comboCount, step)) {
    comboCount = step.comboCount;
    comboPoints = saturatingAdd(comboPoints, step.points);
    result.steps.push_back(std::move(step));
  }
  // Only the final board counts: a number made and used up within the move does not raise maxNum.
  result.maxNum = raiseMaxNum(maxNum, result.board);
  result.full = isFull(result.board);
  // Any pass leaves empty cells, so a full board means that none ran, and the count and points are
  // still those passed in.
  if (result.full) {
    result.comboCount = comboCount;
    result.comboPoints = comboPoints;
  } else {
    result.payout = saturatingMultiply(comboPoints, static_cast<uint64_t>(comboCount));
  }
  return result;
}

bool isFull(const Board& board) {
  return std::none_of(board.begin(), board.end(), [](int v) { return v == 0; });
}

// A single empty cell with no empty neighbour does not count.
bool hasEmptyPair(const Board& board) {
  for (int i = 0; i < kCellCount; ++i) {
    if (board[i] != 0) continue;
    for (int n : neighbours(i))
      if (board[n] == 0) return true;
  }
  return false;
}

int highestNumber(const Board& board) { return *std::max_element(board.begin(), board.end()); }

std::vector<int> occupiedCells(const Board& board) {
  std::vector<int> cells;
  for (int i = 0; i < kCellCount; ++i)
    if (board[i] != 0) cells.push_back(i);
  return cells;
}

int raiseMaxNum(int maxNum, const Board& board) { return std::max(maxNum, highestNumber(board)); }

}  // namespace rules
