/*
 * Deals the next piece for a board and works out where its tiles land. Dealing draws the shape,
 * then a double's orientation, then the numbers, so a piece depends on the state of both engines
 * and on that order. Placement rests on tileOffset: cellsUnder adds it to a centre to find cells,
 * dropFits judges those cells, and secondCell and rotationFor use the same offsets to relate
 * neighbouring cells to a turn. Apart from the engines it is passed or shares, the code keeps no
 * state between calls.
 */
#include "pieces/rules/Tray.h"

#include <algorithm>
#include <cmath>

namespace rules {
namespace {

constexpr double kRadians = 3.14159265358979323846 / 180.0;

int clampTile(int n) { return std::min(std::max(n, 1), kMaxNumber); }

void drawNumbers(Piece& piece, int count, int maxNum, MinStd& tileEngine) {
  for (int i = 0; i < count; ++i) {
    int n = randomNum(maxNum, tileEngine);
    // A double never shows the same number twice, unless no other number exists yet.
    while (i > 0 && n == piece.nums.back() && maxNum > 1) n = randomNum(maxNum, tileEngine);
    piece.nums.push_back(clampTile(n));
  }
}

}  // namespace

OrientationFit orientationsThatFit(const Board& board) {
  OrientationFit fit;
  for (int q = 0; q < kCellCount; ++q) {
    if (board[q] != 0) continue;
    const Point qc = cellCentre(q);
    for (int p : neighbours(q)) {
      if (board[p] != 0) continue;
      const Point pc = cellCentre(p);
      const float dx = pc.x - qc.x;
      const float dy = pc.y - qc.y;
      // An up-left neighbour has dx < 0 and dy > 0; seen from the other cell both signs flip, so
      // each pair sets the same flag from either end. The margin of 10 keeps small coordinate
      // differences from counting as a slope.
      if ((dx < -10 && dy > 10) || (dx > 10 && dy < -10)) {
        fit.falling = true;
      } else if ((dx > 10 && dy > 10) || (dx < -10 && dy < -10)) {
        fit.rising = true;
      } else if (std::fabs(dy) < 10) {
        fit.row = true;
      }
      if (fit.row && fit.falling && fit.rising) return fit;
    }
  }
  return fit;
}

Piece dealPiece(const Board& board, int maxNum, MinStd& sceneEngine, MinStd& tileEngine) {
  Piece piece;
  dealPieceInto(board, maxNum, sceneEngine, tileEngine, piece);
  return piece;
}

void dealPieceInto(const Board& board, int maxNum, MinStd& sceneEngine, MinStd& tileEngine, Piece& piece) {
  piece.clear();
  // With an empty pair the weights 3 and 7 make a double 70% likely; without one the weight 0
  // rules it out, so an orientation is drawn only when some pair is free.
  const double doubleWeight = hasEmptyPair(board) ? 7.0 : 0.0;
  const bool isDouble = weightedDraw(sceneEngine, {3.0, doubleWeight}) == 1;
  if (isDouble) {
    const OrientationFit fit = orientationsThatFit(board);
    const int k = weightedDraw(sceneEngine, {fit.falling ? 1.0 : 0.0, fit.rising ? 1.0 : 0.0,
                                             fit.row ? 1.0 : 0.0});
    piece.orientation = k == 0 ? 60 : (k == 1 ? 120 : 0);
  }
  drawNumbers(piece, isDouble ? 2 : 1, maxNum, tileEngine);
}

Piece dealPiece(const Board& board, int maxNum, MinStd& sceneEngine) {
  return dealPiece(board, maxNum, sceneEngine, sharedEngine());
}

void dealPieceInto(const Board& board, int maxNum, MinStd& sceneEngine, Piece& piece) {
  dealPieceInto(board, maxNum, sceneEngine, sharedEngine(), piece);
}

Piece restorePiece(const std::vector<int>& nums, int tag) {
  Piece piece;
  piece.orientation = tag;
  for (int n : nums) piece.nums.push_back(clampTile(n));
  return piece;
}

Point tileOffset(int i, int count, float rotation) {
  if (count < 2) return {0.0f, 0.0f};
  const double x = i == 0 ? -kTrayTileOffset : kTrayTileOffset;
  const double a = rotation * kRadians;
  // Clockwise with y up.
  return {static_cast<float>(x * std::cos(a)), static_cast<float>(-x * std::sin(a))};
}

std::vector<int> cellsUnder(Point centre, int count, float rotation) {
  std::vector<int> cells;
  for (int i = 0; i < count; ++i) {
    const Point o = tileOffset(i, count, rotation);
    cells.push_back(cellAt(centre.x + o.x, centre.y + o.y));
  }
  return cells;
}

bool dropFits(const Board& board, const std::vector<int>& cells) {
  if (cells.empty()) return false;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const int c = cells[i];
    // The range test must come first, since cellsUnder can yield -1 and that must not index the
    // board.
    if (c < 0 || c >= kCellCount || board[c] != 0) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (cells[j] == c) return false;
  }
  return true;
}

int secondCell(int first, int rotation) {
  if (first < 0 || first >= kCellCount || rotation % 60 != 0) return -1;
  const Point a = tileOffset(0, 2, static_cast<float>(rotation));
  const Point b = tileOffset(1, 2, static_cast<float>(rotation));
  const Point f = cellCentre(first);
  // The probe is one full tile step from the first cell's centre: rotation 0 looks 108 to the
  // right.
  const int cell = cellAt(f.x + (b.x - a.x), f.y + (b.y - a.y));
  return areNeighbours(first, cell) ? cell : -1;
}

std::optional<int> rotationFor(int first, int second) {
  // Without the test on second, a -1 would match secondCell's own -1 for a missing cell.
  for (int r = 0; r < 360; r += 60)
    if (second >= 0 && secondCell(first, r) == second) return r;
  return std::nullopt;
}

Point pieceCentreFor(const std::vector<int>& cells) {
  if (cells.empty()) return {};
  if (cells.size() == 1) return cellCentre(cells[0]);
  const Point a = cellCentre(cells[0]);
  const Point b = cellCentre(cells[1]);
  return {(a.x + b.x) / 2.0f, (a.y + b.y) / 2.0f};
}

float dragLift(float rotation, int count) {
  // A half turn leaves 0 and counts as a row; -60 stays nonzero and counts as diagonal. A diagonal
  // double is lifted 108 + 54 = 162.
  const int r = static_cast<int>(rotation) % 180;
  if (r != 0) {
    const float width = count >= 2 ? kDoubleWidth : kSingleWidth;
    return width / 2.0f + kTrayTileOffset;
  }
  return kPieceHeight;
}

}  // namespace rules
