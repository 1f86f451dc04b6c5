#pragma once
// The board as the tray and the tools see it: cells under points, and the tiles they make,
// turn, place and mark. The board view implements it; the tiles it hands out are its own
// and come back to it only through these calls.

#include "engine/Types.h"

namespace engine {
class Node;
}

class TileBoard {
public:
    // The node the cells stand in (origin: the board's lower-left corner); previews join it.
    virtual engine::Node* cellLayer() = 0;
    // The cell under a point of cellLayer(), -1 when none.
    virtual int getBlockIndex(const engine::Vec2& point) const = 0;
    virtual engine::Vec2 cellPosition(int cell) const = 0;

    // A tile numbered n (clamped into 1..8), not yet in a cell; nullptr when it cannot be made.
    virtual engine::Node* makeTile(int n) = 0;
    // Gives a tile just made by makeTile, not yet changed, the number n as makeTile(n)
    // would have made it; false (tile unchanged) when it cannot.
    virtual bool renumberTile(engine::Node* tile, int n) = 0;
    // Sets a tile's number picture to `degrees`, or turns it by `degrees` over `seconds`.
    virtual void setTileNumberRotation(engine::Node* tile, float degrees) = 0;
    virtual void turnTileNumber(engine::Node* tile, float seconds, float degrees) = 0;
    // Moves a tile made here into a cell.
    virtual void placeTile(engine::Node* tile, int cell) = 0;
    // Every tile in a cell shows the hammer's blinking mark (on) or none (off, at once).
    virtual void showBreakMode(bool on) = 0;

protected:
    ~TileBoard() = default;
};
