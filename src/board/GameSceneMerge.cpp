// Moves on the scene: the rules resolve a move whole; each pass plays one of its steps on
// the board view, and the step's finishing callback brings the scene's data up to it.

#include <cstdio>
#include <string>

#include "board/BlockSprite.h"
#include "board/GameScene.h"
#include "board/rules/Merge.h"
#include "engine/InstantAction.h"
#include "engine/IntervalAction.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "pieces/PieceTray.h"
#include "services/AudioEngine.h"

using namespace engine;

// Plays a placed piece's move, from writing its numbers into the board to paying it or ending the
// game. placed hands the cells to complexCheck, which resolves the whole move at once and gives
// its steps to the board view. The view calls finishStep for each step and endMove at the end, so
// board trails the result already decided in move while moveResolving is true. endMove then pays
// the move and deals the next piece or, on a full board, leads into the end of the game.
void GameScene::findSame(int cell, std::vector<int>& visited, std::vector<int>* group) {
    rules::findSame(board, cell, visited, *group);
}

void GameScene::buildActions(int dest, std::vector<int>& group, std::vector<int>& visited,
                             std::vector<FiniteAction*>& actions) {
    boardLayer->buildActions(board, dest, group, visited, actions);
}

void GameScene::complexCheck(std::vector<int> cells) {
    move = rules::resolveMove(board, cells, comboCount, comboPoints, maxNum);
    // From here until endMove, savedGame writes the result held in move, and breakTile and recycle
    // hold back.
    moveResolving = true;
    moveBanners.clear();
    bannersShown = 0;
    for (const rules::MergeStep& step : move.steps)
        if (step.banner != rules::kNoBanner) moveBanners.push_back(makeComboBanner(step.explodes, step.comboCount));
    moveIntros.clear();
    for (const rules::MergeStep& step : move.steps)
        if (step.newNumber == rules::kMaxNumber)
            if (BlockSprite* tile = boardLayer->tileAt(step.target))
                moveIntros.push_back(
                    MaxTileIntro::prepare(tile, [this] { showIntroForMaxBlock(); }, moveIntros.empty()));
    moveGainPoints = move.full ? 0 : move.payout;
    moveGain = moveGainPoints ? makeScoreGain(moveGainPoints, score) : Shown();
    if (!move.full) tray->prepareNextPiece();
    dealt.nums.reserve(rules::kMostPieceTiles);  // the deal at the move's end fills this storage
    // Only the steps are moved out; move keeps the board, maxNum and payout that endMove and
    // savedGame still need.
    boardLayer->playSteps(
        std::move(move.steps), BoardView::StepLook{},
        [this](const rules::MergeStep& step) { finishStep(step); }, [this] { endMove(); });
}

void GameScene::finishStep(const rules::MergeStep& step) {
    BlockSprite* grown = boardLayer->finishStepTiles(step);
    board = step.boardAfter;
    comboPoints = rules::saturatingAdd(comboPoints, step.points);
    if (grown && step.newNumber == rules::kMaxNumber) introForMaxBlock(grown);

    AudioEngine::getInstance()->playEffect(step.sound, 1.f, false);
    // Set before the banner is shown, because showComboBanner falls back on comboCount when no
    // prepared banner is left.
    comboCount = step.comboCount;
    if (step.banner != rules::kNoBanner) showComboBanner(step.explodes);
}

GameScene::Shown GameScene::makeComboBanner(bool explosion, int combo) {
    char name[32];
    // The picture number is one less than the combo count: a count of 2 shows game-combo1.png.
    if (explosion)
        std::snprintf(name, sizeof name, "game-bomb.png");
    else
        std::snprintf(name, sizeof name, "game-combo%d.png", combo - 1);
    Sprite* banner = Sprite::createOrEmpty(name);
    banner->setPosition(getContentSize().width, currentScoreLabel->getPositionY() - 100);
    banner->setScale(1.5f, 0.1f);
    const float sixth = 1.f / 6.f;
    // Five parts of a sixth of a second each: the banner unfolds while sliding in, pauses halfway
    // and flattens on its way out, 228 + 156 + 156 + 228 = 768 units to the left in total.
    FiniteAction* motion = Sequence::create(
        Parallel::create(ScaleTo::create(sixth, 1.f), MoveBy::create(sixth, Vec2(-228, 0)), nullptr),
        MoveBy::create(sixth, Vec2(-156, 0)), Wait::create(sixth), MoveBy::create(sixth, Vec2(-156, 0)),
        Parallel::create(ScaleTo::create(sixth, 1.5f, 0.1f), MoveBy::create(sixth, Vec2(-228, 0)), nullptr),
        RemoveFromParent::create(), nullptr);
    return Shown{banner, motion};
}

void GameScene::showComboBanner(bool explosion) {
    Shown banner = bannersShown < moveBanners.size() ? std::move(moveBanners[bannersShown++])
                                                     : makeComboBanner(explosion, comboCount);
    banner.node->runAction(banner.motion.get());
    addChild(banner.node.get());
}

void GameScene::endMove() {
    moveIntros.clear();
    board = move.board;
    maxNum = move.maxNum;
    // Cleared before the next piece is dealt: a pending recycle starts inside
    // createNextBlockSprites and would be put off again while this is true.
    moveResolving = false;
    if (!move.full) {
        changeScore(move.payout);
        comboCount = 0;
        comboPoints = 0;
        move = rules::MoveResult();
        createNextBlockSprites();
        return;
    }
    // Count and points stay pending on the scene, so a save during the continue offer still holds
    // them.
    comboCount = move.comboCount;
    comboPoints = move.comboPoints;
    move = rules::MoveResult();
    if (gameOver) return;
    gameOver = true;
    boardFilled();
}

void GameScene::placed(const std::vector<int>& cells) {
    for (size_t i = 0; i < cells.size() && i < dealt.nums.size(); ++i) {
        board[cells[i]] = dealt.nums[i];
        // A tile the tray could not show still takes its place on the board.
        if (!boardLayer->tileAt(cells[i]))
            if (BlockSprite* tile = BlockSprite::createWithNum(dealt.nums[i])) boardLayer->putTile(tile, cells[i]);
    }
    // Emptied before the check, since the end of the move deals the next piece into the same
    // member.
    dealt.clear();
    complexCheck(cells);
}
