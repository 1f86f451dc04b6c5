#pragma once
// The tray under the board: the waiting piece, its spin indicator, tap to turn, dragging
// with dark previews, placing into the board view and sliding back. It keeps no game state
// of its own beyond what the piece shows; the owning scene decides what a drop means
// through the hooks. The piece's nodes are children of the host (the scene).

#include <functional>
#include <vector>

#include "engine/Action.h"
#include "engine/EventListener.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Types.h"
#include "pieces/rules/Tray.h"

namespace engine {
class Event;
class Sprite;
class Touch;
}  // namespace engine

class TileBoard;

class PieceTray {
public:
    // The piece's local z-order while it is carried.
    static constexpr int kDraggingZ = 999;

    // How the piece behaves where scenes differ: the tutorial rests it above its veil (9)
    // and turns it more slowly, with no blink of its 8s.
    struct Look {
        int restingZ = 0;             // local z-order at rest in the tray
        float turnSeconds = 1.f / 12.f;
        bool blinkEights = true;      // an 8 hides while the piece turns
    };

    // The waiting piece as the driver and tests see it.
    struct TrayInfo {
        int tag = 0;
        float rotation = 0.f;
        std::vector<int> nums;
        engine::Vec2 position;  // world
        bool dragging = false;
    };

    struct Hooks {
        // A touch on the piece is about to be taken; false refuses it.
        std::function<bool()> touchBegins;
        // Cells a carried piece would take (tile order, -1 off the board): whether the
        // previews show there.
        std::function<bool(const std::vector<int>&)> previewFits;
        // Whether a release with previews shown places the piece there (default: yes).
        std::function<bool(const std::vector<int>&)> acceptsDrop;
        // Whether a tap turns a double (default: yes), and what follows a turn.
        std::function<bool()> canTurn;
        std::function<void()> turned;
        // The piece has been picked up (it left the tray's rest state).
        std::function<void()> dragBegan;
        // The tiles have moved into the board view's cells (tile order).
        std::function<void(const std::vector<int>&)> placed;
        // The piece is back home after a refused drop.
        std::function<void()> slidBack;
    };

    PieceTray(engine::Node* host, TileBoard* board, engine::Sprite* spinSprite);
    PieceTray(engine::Node* host, TileBoard* board, engine::Sprite* spinSprite, const Look& look);
    void setHooks(Hooks h) { hooks = std::move(h); }

    // Shows a piece at home: pops in over 0.125 s, the spin indicator for a double, "newblock".
    void createNextBlockSprites(const rules::Piece& piece);
    // Makes the nodes of the next piece ahead (its numbers are only drawn when it is
    // dealt), so that showing it allocates nothing. The next createNextBlockSprites uses them.
    void prepareNextPiece();
    void clearNextBlockSprites();
    void clearMaskBlocks();
    void spinSpriteShow();
    void spinSpriteHide();

    engine::Node* getNextBlockNode() const { return nextBlockNode; }
    // The piece's tiles that could be made, in piece order (the board's tiles).
    const std::vector<engine::Node*>& getNextBlockSprites() const { return nextBlockSprites; }
    // False when no piece waits; else fills info (may be nullptr).
    bool trayInfo(TrayInfo* info) const;
    engine::Vec2 home() const;
    bool isDragging() const;
    // How far above the finger the piece is carried now.
    float dragLift() const;
    // The board cells under the tray tiles at the tray's current place (-1: none).
    std::vector<int> cellsUnderTray() const;
    std::vector<engine::Vec2> trayTileWorldCentres() const;
    // Where a drag that picked the piece up must be released so that its tiles land on
    // `cells` (piece order); false when the piece's current turn cannot cover them.
    bool dragEndFor(const std::vector<int>& cells, engine::Vec2* touchEnd) const;

    // The touch handlers of the piece (also reached by scenes that add their own taps).
    bool onTrayTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTrayTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTrayTouchEnded(engine::Touch* touch, engine::Event* event);
    void onTrayTouchCancelled(engine::Touch* touch, engine::Event* event);
    void turnPiece();

private:
    static constexpr int kMostTiles = rules::kMostPieceTiles;
    // What prepareNextPiece made: the piece's node holding a tile for each place.
    struct Prepared {
        engine::RefPtr<engine::Node> node;
        engine::RefPtr<engine::Node> tiles[kMostTiles];
        engine::RefPtr<engine::FiniteAction> popIn;
        engine::RefPtr<engine::TouchListener> listener;
    };
    engine::TouchListener* makeListener();
    void makeSpinActions();
    void slideBack();
    void placePiece(const std::vector<int>& cells);

    engine::Node* host;
    TileBoard* board;
    engine::Sprite* spinSprite;
    Look look;
    Hooks hooks;
    engine::Node* nextBlockNode = nullptr;
    std::vector<int> nums;  // the shown piece's numbers
    std::vector<engine::Node*> nextBlockSprites;
    std::vector<int> nextBlockNums;  // the number of each of nextBlockSprites
    std::vector<engine::Node*> maskBlocks;
    Prepared prepared;
    engine::RefPtr<engine::FiniteAction> spinFadeIn;
    engine::RefPtr<engine::Action> spinTurn;
    int tileCount = 0;  // the piece's size, whether or not each tile could be made
};
