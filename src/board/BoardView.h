#pragma once
// The board on screen: the 37 cell backgrounds, a tile node per occupied cell, and the
// player of a move's merge steps. It shows a board the scene holds as plain numbers; it
// decides nothing about the game. The layer's origin is the board's lower-left corner.

#include <functional>
#include <utility>
#include <vector>

#include "board/BlockSprite.h"
#include "board/rules/Merge.h"
#include "engine/Layer.h"
#include "engine/Ref.h"
#include "engine/Types.h"
#include "pieces/TileBoard.h"

namespace engine {
class FiniteAction;
}

class BoardView : public engine::Layer, public TileBoard {
public:
    // One cell of the board. `tile` is not owning: tiles are children of the view.
    struct Block {
        int index = 0;
        std::vector<int> neighbours;
        engine::Vec2 position;
        BlockSprite* tile = nullptr;
    };

    // How a move's steps look: the play scene switches an exploding 8's picture before its
    // melt and lifts the target above the tiles flowing into it; the tutorial does neither.
    struct StepLook {
        bool eightTreatment = true;
        bool raiseTarget = true;
    };

    static BoardView* create();
    bool init() override;

    // Called for every tile that lands in a cell (restore, placement): the scene hooks its
    // listeners on it.
    void setTileAdded(std::function<void(BlockSprite*, int cell)> onAdded) { tileAdded = std::move(onAdded); }

    // Tiles for the occupied cells of a board. False when a tile could not be made: the
    // cell then shows empty while the board still holds its number.
    bool showBoard(const rules::Board& board);
    // Moves a tile node into a cell (its parent, if any, gives it up first).
    void putTile(BlockSprite* tile, int cell);
    // Takes a cell's tile off the board at once; returns it (still alive until the pool drains).
    BlockSprite* takeTile(int cell);
    BlockSprite* tileAt(int cell) const;

    // The cell under a point of the view, -1 when none.
    int getBlockIndex(const engine::Vec2& point) const override;
    const std::vector<Block>& getBlocks() const { return blocks; }
    engine::Vec2 cellPosition(int cell) const override;
    // Where a cell's centre is on the screen.
    engine::Vec2 cellWorldCentre(int cell) const;

    // A merging tile's connector, shown when its step starts.
    struct Connector {
        BlockSprite* tile;
        engine::Vec2 half;
        float angle;
    };
    // Appends the merge animation of one walk's phases (number v's group) to actions:
    // slides of 0.125 s towards the target, then the melt into it. The merging tiles are
    // raised and show their connectors now, or, given `later`, when the caller applies them.
    void buildActions(const std::vector<rules::MergePhase>& phases, int v,
                      std::vector<engine::FiniteAction*>& actions, std::vector<Connector>* later = nullptr);
    // The same for a group of `board` found from its first cell, walked from dest
    // (visited is extended as the walk goes).
    void buildActions(const rules::Board& board, int dest, const std::vector<int>& group,
                      std::vector<int>& visited, std::vector<engine::FiniteAction*>& actions);
    // Plays a move: its steps one after another, each the walk, then `finish(step)` (at the
    // start of the melt for v <= 7, after it for 8, followed by 0.25 s), then `done` (at once
    // when there is no step). One move at a time: `done` may start the next.
    void playSteps(std::vector<rules::MergeStep> steps, const StepLook& look,
                   std::function<void(const rules::MergeStep&)> finish, std::function<void()> done);
    // The step's result on the tiles: the target grows (returns it) or explodes and its
    // neighbours shrink away (returns nullptr).
    BlockSprite* finishStepTiles(const rules::MergeStep& step);
    // The hammer's break: "bomb", the burst in the tile's colour, the tile gone at once.
    void breakTile(int cell);

    // The tray's and the tools' side (TileBoard): the tiles are BlockSprites.
    engine::Node* cellLayer() override { return this; }
    engine::Node* makeTile(int n) override;
    bool renumberTile(engine::Node* tile, int n) override;
    void setTileNumberRotation(engine::Node* tile, float degrees) override;
    void turnTileNumber(engine::Node* tile, float seconds, float degrees) override;
    void placeTile(engine::Node* tile, int cell) override;
    void showBreakMode(bool on) override;

protected:
    BoardView() = default;

private:
    // A step's actions made ahead of its start, so that a move allocates in its first frame
    // and not between its steps.
    struct PreparedStep {
        engine::RefPtr<engine::FiniteAction> actions;
        std::vector<Connector> connectors;
        // An explosion's vanishing of the tiles it clears, by the cell they stand in.
        std::vector<std::pair<int, engine::RefPtr<engine::FiniteAction>>> vanishing;
    };
    static engine::FiniteAction* makeVanishing();
    PreparedStep* preparedFor(const rules::MergeStep& step);
    // Glows for tray tiles renumbered to 8, made when a move starts.
    void stockGlows();
    PreparedStep prepareStep(const rules::MergeStep& step, std::function<void()> finish,
                             std::function<void()> next);
    void startStep(const rules::MergeStep& step, const StepLook& look, PreparedStep& prepared);
    void playFrom(size_t stepIndex);

    std::vector<Block> blocks;
    std::function<void(BlockSprite*, int)> tileAdded;
    // The move being played.
    std::vector<rules::MergeStep> steps;
    std::vector<PreparedStep> preparedSteps;
    StepLook stepLook;
    std::function<void(const rules::MergeStep&)> stepFinish;
    std::function<void()> movePlayed;
    std::vector<BlockSprite::Glow> spareGlows;
};
