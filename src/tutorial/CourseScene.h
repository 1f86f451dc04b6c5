#pragma once
// The tutorial: four scripted moves on the real board, then the hand-over to a play scene.
// Each move veils the screen but for the cells that matter, shows a finger and a piece,
// and takes the drop only on its target cells. The board is plain numbers held here; the
// rules resolve each move and the board view plays it, as in the play scene, with the
// tutorial's looks (no raised target, no 8 treatment, "combo1" for every step, no points).
// No score, tools, texts or windows.
//
// Query API (driver and tests; game thread only, read-only): getCourseStep(), getTargetCells(),
// boardNumbers(), getBoardLayer(), getTray(), getHintLayer(), getDragFinger(), getTapHint(),
// getVeil().

#include <array>
#include <memory>
#include <vector>

#include "board/BoardView.h"
#include "board/rules/Merge.h"
#include "board/rules/SavedGame.h"
#include "engine/Scene.h"
#include "engine/Types.h"

namespace engine {
class FiniteAction;
class Layer;
class Node;
class RenderTexture;
class Sprite;
class Touch;
}  // namespace engine

class PieceTray;

class CourseScene : public engine::Scene {
public:
    using Block = BoardView::Block;

    // The tray node's z-order at rest and the spin indicator's: both above the veil (1).
    static constexpr int kTrayZ = 9;
    static constexpr int kSpinZ = 8;
    static constexpr int kHintZ = 1;
    // The veil's opacity and the fingers' global z-order (above everything, and the tap
    // hint's touches ahead of the tray's).
    static constexpr int kVeilOpacity = 216;
    static constexpr float kFingerZ = 100.f;

    // create(): a new, initialised, autoreleased scene at step 0, or nullptr.
    static CourseScene* create() {
        return engine::autoreleaseIfInit(new (std::nothrow) CourseScene(), &CourseScene::init);
    }
    bool init() override;

    // Sets up the move of the current step and raises the step; after the last, saves the
    // board and replaces the scene by a play scene.
    void createNextBlockSprites();
    // Removes the overlay and the piece.
    void clearNextBlockSprites();
    void clearMaskBlocks();
    void spinSpriteShow();
    void spinSpriteHide();
    int getBlockIndex(const engine::Vec2& point) const { return boardLayer->getBlockIndex(point); }
    // The play scene's operations of these names, over this scene's board: the work is
    // rules::findSame's and BoardView::buildActions's.
    void findSame(int cell, std::vector<int>& visited, std::vector<int>* group);
    void buildActions(int dest, std::vector<int>& group, std::vector<int>& visited,
                      std::vector<engine::FiniteAction*>& actions);
    // Resolves a move from the placed cells and plays it; the next step follows its end.
    void complexCheck(std::vector<int> cells);
    // Writes the board as the saved game: no score, no move, no piece.
    void save();
    // The record save() writes.
    rules::SavedGame savedGame() const;

    // ---- queries (see top of file) ----
    unsigned getCourseStep() const { return courseStep; }
    const std::vector<int>& getTargetCells() const { return targetCells; }
    std::array<int, 37> boardNumbers() const { return board; }
    BoardView* getBoardLayer() const { return boardLayer; }
    PieceTray* getTray() const { return tray.get(); }
    engine::Layer* getHintLayer() const { return hintLayer; }
    engine::Sprite* getDragFinger() const { return dragFinger; }
    engine::Node* getTapHint() const { return tapHint; }
    engine::RenderTexture* getVeil() const { return veil; }

protected:
    CourseScene();
    ~CourseScene() override;

private:
    void placed(const std::vector<int>& cells);
    void addHintLayer(const std::vector<int>& holes);
    void removeHintLayer();
    // The tray's home in the hint layer's space.
    engine::Vec2 homeInHintLayer() const;
    void addVeil(const std::vector<int>& holes);
    // The finger that drags from the tray's home to a world point, over and over.
    void addDragFinger(const engine::Vec2& target);
    void addTapHint(const engine::Vec2& fingerTarget);
    bool onSpin(engine::Touch* touch) const;
    void setDragFingerShown(bool shown);
    void onStepFinished(const rules::MergeStep& step);

    unsigned courseStep = 0;
    std::vector<int> targetCells;
    rules::Board board{};

    BoardView* boardLayer = nullptr;
    engine::Sprite* spinSprite = nullptr;
    std::unique_ptr<PieceTray> tray;
    engine::Layer* hintLayer = nullptr;
    engine::Sprite* dragFinger = nullptr;  // inside hintLayer
    engine::Node* tapHint = nullptr;       // inside hintLayer
    engine::RenderTexture* veil = nullptr; // inside hintLayer
};
