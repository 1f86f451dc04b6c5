#pragma once
// The play scene. The game is plain data held here (the board's numbers, the score, the
// move counters, maxNum, the game-over latch, the dealt piece); a move is the rules'
// MoveResult, worked out once when a piece is placed or a saved move resumes, and the
// board view plays its steps. The board view, the tray and the tools are parts of their
// own that this scene composes.
//
// Query API (for `vexel drive`, tests and tools; game thread only, read-only):
//   boardNumbers()            the board: 37 numbers in cell order, 0 for an empty cell. During
//                             a move it follows the steps as each one finishes.
//   trayInfo(&info)           false when no piece waits (during a move); else tag,
//                             rotation, numbers, the tray node's world position and
//                             whether it is being dragged.
//   boardOrigin()             world position of the board layer's lower-left corner.
//   cellWorldCentre(cell)     world centre of a cell (where its tile stands).
//   trayTileWorldCentres(), dragEndFor(cells, &end), dragLift()   see PieceTray.
//   getScore(), getScoreLabelText(), getBestAtStart(), getComboCount(), getComboPoints(),
//   getMaxNum(), isGameOver(), isBreakModeOn(), isMoveResolving().
//   getButton("pause" | "recycle" | "hammer")   the button nodes (also named so).
// Touches go through the engine's real dispatch; nothing here bypasses the handlers.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardView.h"
#include "board/rules/Merge.h"
#include "board/rules/Random.h"
#include "board/rules/SavedGame.h"
#include "engine/Action.h"
#include "engine/Button.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Types.h"
#include "pieces/MaxTileIntro.h"
#include "pieces/PieceTray.h"
#include "pieces/rules/Tray.h"
#include "screens/PlayingGame.h"
#include "services/VideoAdsDelegate.h"

namespace engine {
class FiniteAction;
class Label;
class Layer;
class Node;
class Ref;
class Sprite;
}  // namespace engine

class BlockSprite;
class ToolButtons;

class GameScene : public engine::Scene, public PlayingGame, private VideoAdsDelegate {
public:
    using Block = BoardView::Block;

    using TrayInfo = PieceTray::TrayInfo;

    // Storage of the saved game in the protected store.
    static constexpr const char* kSaveRecord = rules::kSaveRecord;
    static constexpr const char* kSaveKey = rules::kSaveKey;
    // The video placements of the two tools.
    static constexpr int kRecyclePlacement = 1;
    static constexpr int kHammerPlacement = 2;

    // A new, initialised, autoreleased scene (restored from the saved game if any), or nullptr.
    static GameScene* create();

    bool init() override;
    void onEntryFinished() override;
    void onExitStarted() override;

    // Settles the game (the finished game written, then the coins and the best in one
    // write of the player record, then the saved game deleted) and adds the game-over
    // window. Once per scene.
    void over() override;
    // Lets a finished game go on: empties floor(37 / 3) random occupied cells (the rules'
    // shuffle with randomEngine) in the data and on screen at once, drops the pending
    // move, deals a piece and clears the latch. Returns the emptied cells; does nothing
    // (and returns none) while the game is not over.
    std::vector<int> resurrect() override;

    // Writes the saved game unless the game-over window has settled it. During a move it
    // writes the move's result: the board after it, the score with its payout, no piece;
    // a move that fills the board keeps its points pending, as does the continue offer.
    void save() override;
    // The record save() would write now, and its text.
    rules::SavedGame savedGame() const;
    std::string savedText() const;

    // Starts a move from the input cells: the rules resolve it whole, the board view plays
    // its steps one pass after another.
    void complexCheck(std::vector<int> cells);
    // Flood fill over equal numbers from cell; visited and group are extended in place.
    // The work is rules::findSame's, over this scene's board.
    void findSame(int cell, std::vector<int>& visited, std::vector<int>* group);
    // Appends the merge animation of group's cells around dest, one phase per walk level.
    // The work is BoardView::buildActions's (the walk itself is rules::mergeWalk).
    void buildActions(int dest, std::vector<int>& group, std::vector<int>& visited,
                      std::vector<engine::FiniteAction*>& actions);
    // Adds points to the score and shows the floating gain and the count-up.
    void changeScore(unsigned long long points);
    // The cell under a board-layer point, -1 when none.
    int getBlockIndex(const engine::Vec2& point) const;

    // Tray: the scene deals the piece (the rules' dealPiece); showing, turning and placing
    // it is PieceTray's work.
    void createNextBlockSprites();
    void clearNextBlockSprites();
    void clearMaskBlocks();
    void spinSpriteShow();
    void spinSpriteHide();

    // Tools: the buttons, break mode and the hammer's taps are ToolButtons' work, the 8's
    // tap and hint MaxTileIntro's; the scene decides what a break, a press or an open means.
    void addBreakListener(BlockSprite* tile, int cellIndex);
    void breakMode(bool on);
    void introForMaxBlock(BlockSprite* tile);
    void showIntroForMaxBlock();
    void pauseBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);
    void deleteBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);
    void breakBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);

    // ---- queries (see top of file) ----
    std::array<int, 37> boardNumbers() const { return board; }
    bool trayInfo(TrayInfo* info) const;
    engine::Vec2 boardOrigin() const;
    engine::Vec2 cellWorldCentre(int cell) const;
    std::vector<engine::Vec2> trayTileWorldCentres() const;
    bool dragEndFor(const std::vector<int>& cells, engine::Vec2* touchEnd) const;
    float dragLift() const;
    unsigned long long getScore() const override { return score; }
    std::string getScoreLabelText() const;
    unsigned long long getBestAtStart() const override { return bestAtStart; }
    int getComboCount() const { return comboCount; }
    unsigned long long getComboPoints() const { return comboPoints; }
    int getMaxNum() const { return maxNum; }
    bool isGameOver() const { return gameOver; }
    // True once over() has settled the game.
    bool isFinished() const { return finished; }
    bool isBreakModeOn() const;
    // True from a placement (or restore) until its move has ended.
    bool isMoveResolving() const { return moveResolving; }
    engine::Node* getButton(const std::string& name) const;
    BoardView* getBoardLayer() const { return boardLayer; }
    PieceTray* getTray() const { return tray.get(); }
    engine::Node* getNextBlockNode() const;
    const std::vector<Block>& getBlocks() const { return boardLayer->getBlocks(); }

protected:
    GameScene();
    ~GameScene() override;

private:
    void onCompleted(int status, int placement) override;

    // Creation steps.
    void restoreSavedGame();
    void onTileAdded(BlockSprite* tile, int cell);

    // Move steps.
    void finishStep(const rules::MergeStep& step);
    // A banner and its motion, made when the move starts and shown at its step's end, so
    // that no frame of the move after its first allocates for it.
    struct Shown {
        engine::RefPtr<engine::Node> node;
        engine::RefPtr<engine::FiniteAction> motion;
    };
    Shown makeComboBanner(bool explosion, int combo);
    void showComboBanner(bool explosion);
    // The floating gain of `points`, and the count-up it starts from the score `from`.
    Shown makeScoreGain(unsigned long long points, unsigned long long from);
    // The score label shows text, shrunk when a long score would reach the best score.
    void showScore(const std::string& text);
    void endMove();
    // A move left the board full: the continue offer when a video is ready, else game over.
    void boardFilled();
    void settle();
    void placed(const std::vector<int>& cells);
    void breakTile(int cell);
    // A recycle reward: the waiting piece flies into the bin and a new one is dealt.
    void recycle();
    // The first tap on a badged tool: its help page, the badge gone for good.
    bool openToolHelp(engine::Sprite*& badge, const char* introKey, int page);

    // The game, as plain data.
    rules::MinStd randomEngine;
    rules::Board board{};
    unsigned long long score = 0;
    unsigned long long bestAtStart = 0;
    int comboCount = 0;
    unsigned long long comboPoints = 0;
    bool gameOver = false;
    bool finished = false;     // the game-over window has settled the game
    bool restoredFull = false;  // the scene was restored from a full board (a relaunch on a finished game)
    int carriedValue1 = rules::kCarriedDefault;
    int carriedValue2 = rules::kCarriedDefault;
    int maxNum = rules::kInitialMaxNum;
    rules::Piece dealt;         // the waiting piece; no numbers during a move
    rules::MoveResult move;     // the move being played (its steps are with the board view)
    bool moveResolving = false;
    std::vector<Shown> moveBanners;  // the move's banners in the order its steps show them
    size_t bannersShown = 0;
    Shown moveGain;  // the move's gain, for its payout
    std::vector<MaxTileIntro::Prepared> moveIntros;  // for the tiles the move grows into 8s
    unsigned long long moveGainPoints = 0;
    bool recyclePending = false;  // a recycle reward came while no piece waited
    int savedNextTag = 0;
    std::vector<int> savedNextNums;

    // What shows it.
    engine::Label* currentScoreLabel = nullptr;
    float scoreRoom = 0.f;  // the widest the score label may be before it meets the best score
    BoardView* boardLayer = nullptr;
    engine::Sprite* spinSprite = nullptr;
    engine::Node* pauseBtn = nullptr;
    std::unique_ptr<PieceTray> tray;
    std::unique_ptr<ToolButtons> tools;
};
