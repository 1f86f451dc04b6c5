#pragma once
// The next piece: its shape, orientation and numbers, and where its tiles land.
// Orientations are degrees clockwise. In the piece's own frame the tiles of a double lie
// at (-54, 0) and (54, 0); 0 puts them side by side, 60 puts the first tile up-left of the
// second, 120 up-right of it. Turning adds 60 at a time, so any multiple of 60 may occur.

#include <optional>
#include <utility>
#include <vector>

#include "board/rules/Geometry.h"
#include "board/rules/Merge.h"
#include "board/rules/Random.h"

namespace rules {

constexpr int kMostPieceTiles = 2;  // a double
constexpr float kTrayTileOffset = 54.0f;
constexpr float kSingleWidth = 108.0f;
constexpr float kDoubleWidth = 216.0f;
constexpr float kPieceHeight = 121.0f;

struct Piece {
  std::vector<int> nums;  // 1 or 2 numbers in piece order, each 1..8
  int orientation = 0;    // the tag: 0, 60 or 120 as dealt (restored pieces keep theirs)

  // No piece waiting; the storage stays for the next deal.
  void clear() {
    nums.clear();
    orientation = 0;
  }
};

struct OrientationFit {
  bool row = false;      // 0: an empty pair side by side in a row
  bool falling = false;  // 60: an empty pair on a falling diagonal
  bool rising = false;   // 120: an empty pair on a rising diagonal
};

// Which double orientations fit some pair of adjacent empty cells.
OrientationFit orientationsThatFit(const Board& board);

// Deals a new piece: the shape and orientation from the scene's engine, the numbers from
// tileEngine (randomNum(maxNum), redrawn while equal to the previous tile's when maxNum > 1).
Piece dealPiece(const Board& board, int maxNum, MinStd& sceneEngine, MinStd& tileEngine);
// The same with the numbers from the process-wide tile engine.
Piece dealPiece(const Board& board, int maxNum, MinStd& sceneEngine);
// The same draws, dealt into `piece` (its storage reused: a game deals without allocating).
void dealPieceInto(const Board& board, int maxNum, MinStd& sceneEngine, MinStd& tileEngine, Piece& piece);
void dealPieceInto(const Board& board, int maxNum, MinStd& sceneEngine, Piece& piece);

// A piece rebuilt from a saved game: numbers clamped into 1..8, the tag kept as it was.
Piece restorePiece(const std::vector<int>& nums, int tag);

// Centre of tile i (of count) relative to the piece's centre, turned by rotation degrees
// clockwise, in the coordinates of an unrotated parent (y up).
Point tileOffset(int i, int count, float rotation);

// The cells under the tiles of a piece whose centre is at the given board-layer point, in
// tile order (-1 where a tile is off every cell).
std::vector<int> cellsUnder(Point centre, int count, float rotation);

// A drop is valid when every tile found a cell, the cells differ and all are empty.
bool dropFits(const Board& board, const std::vector<int>& cells);

// The cell the second tile of a double covers when the first covers `first` with the piece
// turned by rotation (a multiple of 60, any sign); -1 when that cell is off the board.
int secondCell(int first, int rotation);
// The rotation class (0, 60, ..., 300) in which a double covers first and then second;
// nullopt when the cells are not neighbours.
std::optional<int> rotationFor(int first, int second);
// Where the piece's centre must be (board-layer coordinates) for its tiles to sit on these
// cells: the cell's centre for a single, the midpoint for a double.
Point pieceCentreFor(const std::vector<int>& cells);

// How far above the finger a dragged piece is carried: 121 for a piece lying in a row,
// half its width plus 54 for a diagonal one (rotation truncated to whole degrees, mod 180).
float dragLift(float rotation, int count);

}  // namespace rules
