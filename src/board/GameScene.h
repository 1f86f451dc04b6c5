#pragma once
// The play scene: the board, its tiles and merges, the score, the tray piece and its
// drag handling, the two tools and the saved game.
//
// Query API (for `vexel drive`, tests and tools; game thread only, all read-only
// except where noted):
//   boardNumbers()            37 numbers in cell order, 0 for an empty cell.
//   trayInfo(&info)           false when no piece waits (during a move); else tag,
//                             rotation, numbers, the tray node's world position and
//                             whether it is being dragged.
//   boardOrigin()             world position of the board layer's lower-left corner.
//   cellWorldCentre(cell)     world centre of a cell (where its tile stands).
//   trayTileWorldCentres()    world centres of the tray piece's tiles, piece order.
//   dragEndFor(cells, &end)   where a drag that picked the piece up must be released so
//                             that its tiles land on `cells` (piece order) under the lift
//                             rule; false when the piece's current turn cannot cover them.
//   dragLift()                how far above the finger the piece is carried now.
//   getScore(), getScoreLabelText(), getBestAtStart(), getComboCount(), getComboPoints(),
//   getMaxNum(), isGameOver(), isBreakModeOn(), isMoveResolving().
//   getButton("pause" | "recycle" | "hammer")   the button nodes (also named so).
// Touches go through the engine's real dispatch; nothing here bypasses the handlers.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "board/rules/Merge.h"
#include "board/rules/Random.h"
#include "engine/Button.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "services/VideoAdsDelegate.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class FiniteTimeAction;
class Label;
class Layer;
class Node;
class Ref;
class Sprite;
class Touch;
class Action;
class ActionTimeline;
}  // namespace engine

class BlockSprite;

class GameScene : public engine::Scene, private VideoAdsDelegate {
public:
    // One cell of the board. `tile` is not owning: board tiles are children of boardLayer.
    struct Block {
        int index = 0;
        std::vector<int> neighbours;
        engine::Vec2 position;
        BlockSprite* tile = nullptr;
    };

    struct TrayInfo {
        int tag = 0;
        float rotation = 0.f;
        std::vector<int> nums;
        engine::Vec2 position;  // world
        bool dragging = false;
    };

    // Storage of the saved game in the protected store.
    static constexpr const char* kSaveRecord = "Game";
    static constexpr const char* kSaveKey = "B623EC36-9B7F-48E7-B191-FAEDFA71F722";
    static constexpr const char* kBackgroundEvent = "ApplicationEnterBackground";

    // A new, initialised, autoreleased scene (restored from the saved game if any), or nullptr.
    static GameScene* create();

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;

    // Adds the game-over window (comes with the end-of-game windows; nothing yet).
    void over();

    // Writes the saved game unless the game is over.
    void save();

    // One resolution pass over the input cells; the pass's animation starts the next one.
    void complexCheck(std::vector<int> cells);
    // Flood fill over equal numbers from cell; visited and group are extended in place.
    void findSame(int cell, std::vector<int>& visited, std::vector<int>* group);
    // Appends the merge animation of group's cells around dest, one phase per walk level.
    void buildActions(int dest, std::vector<int>& group, std::vector<int>& visited,
                      std::vector<engine::FiniteTimeAction*>& actions);
    // Adds points to the score and shows the floating gain and the count-up.
    void changeScore(unsigned long long points);
    // The cell under a board-layer point, -1 when none.
    int getBlockIndex(const engine::Vec2& point) const;

    // Tray.
    void createNextBlockSprites();
    void clearNextBlockSprites();
    void clearMaskBlocks();
    void spinSpriteShow();
    void spinSpriteHide();

    // Tools.
    void addBreakListener(BlockSprite* tile, int cellIndex);
    void breakMode(bool on);
    void introForMaxBlock(BlockSprite* tile);
    void showIntroForMaxBlock();
    void pauseBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);
    void deleteBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);
    void breakBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);

    // ---- queries (see top of file) ----
    std::array<int, 37> boardNumbers() const;
    bool trayInfo(TrayInfo* info) const;
    engine::Vec2 boardOrigin() const;
    engine::Vec2 cellWorldCentre(int cell) const;
    std::vector<engine::Vec2> trayTileWorldCentres() const;
    bool dragEndFor(const std::vector<int>& cells, engine::Vec2* touchEnd) const;
    float dragLift() const;
    unsigned long long getScore() const { return score; }
    std::string getScoreLabelText() const;
    unsigned long long getBestAtStart() const { return bestAtStart; }
    int getComboCount() const { return comboCount; }
    unsigned long long getComboPoints() const { return comboPoints; }
    int getMaxNum() const { return maxNum; }
    bool isGameOver() const { return gameOver; }
    bool isBreakModeOn() const { return breakModeOn; }
    // True from a placement (or restore) until its move has ended.
    bool isMoveResolving() const { return moveResolving; }
    engine::Node* getButton(const std::string& name) const;
    engine::Layer* getBoardLayer() const { return boardLayer; }
    engine::Node* getNextBlockNode() const { return nextBlockNode; }
    const std::vector<Block>& getBlocks() const { return blocks; }

protected:
    GameScene() = default;
    ~GameScene() override;

private:
    void onCompleted(int status, int placement) override;

    // Creation steps.
    void restoreSavedGame(std::vector<int>& boardList);
    void buildBoard(const std::vector<int>& boardList);
    void buildToolButtons(float base);
    // Puts a tile into a cell of the board (restore and placement).
    void putTile(BlockSprite* tile, int cell);

    // Merge steps.
    void finishStep(int target, int groupSize);
    void showComboBanner(bool explosion);
    void endMove();
    rules::Board currentBoard() const;

    // Drag handlers of the tray piece.
    bool onTrayTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTrayTouchMoved(engine::Touch* touch, engine::Event* event, int tileCount);
    void onTrayTouchEnded(engine::Touch* touch, engine::Event* event, int tileCount);
    void onTrayTouchCancelled(engine::Touch* touch, engine::Event* event, int tileCount);
    void slideBack(int tileCount);
    void placePiece();
    void turnPiece();
    // The board cells under the tray tiles at the tray's current place (-1: none).
    std::vector<int> cellsUnderTray() const;

    // Members in the order the game keeps them.
    rules::MinStd randomEngine;
    unsigned long long score = 0;
    unsigned long long bestAtStart = 0;
    int comboCount = 0;
    unsigned long long comboPoints = 0;
    bool gameOver = false;
    int carriedValue1 = 10;
    engine::ActionTimeline* recycleTimeline = nullptr;  // retained
    engine::Sprite* recycleHelpBadge = nullptr;
    int carriedValue2 = 10;
    engine::Sprite* hammerSprite = nullptr;
    engine::Sprite* hammerHelpBadge = nullptr;
    engine::Button* recycleBtn = nullptr;
    bool breakModeOn = false;
    engine::Label* currentScoreLabel = nullptr;
    engine::Layer* boardLayer = nullptr;
    engine::Sprite* spinSprite = nullptr;
    std::vector<Block> blocks;
    engine::Node* nextBlockNode = nullptr;
    std::vector<BlockSprite*> nextBlockSprites;
    std::vector<engine::Node*> maskBlocks;
    int maxNum = 2;
    engine::Vec2 recycleTarget;
    int savedNextTag = 0;
    std::vector<int> savedNextNums;

    // Book-keeping of our own.
    engine::Node* pauseBtn = nullptr;
    engine::Button* hammerBtn = nullptr;
    bool moveResolving = false;
};
