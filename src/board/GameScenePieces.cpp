// The scene's side of the tray and the tools: what is dealt, and what a break means for
// the board. The parts themselves live in src/pieces.

#include "board/BlockSprite.h"
#include "board/GameScene.h"
#include "pieces/PieceTray.h"
#include "pieces/ToolButtons.h"
#include "pieces/rules/Tray.h"
#include "screens/PauseLayer.h"
#include "services/CommonUtils.h"

using namespace engine;

void GameScene::createNextBlockSprites() {
    if (!savedNextNums.empty()) {
        dealt = rules::restorePiece(savedNextNums, savedNextTag);
        savedNextNums.clear();
    } else {
        BlockSprite::seedSharedEngine();
        dealt = rules::dealPiece(board, maxNum, randomEngine);
    }
    tray->createNextBlockSprites(dealt);
}

void GameScene::clearNextBlockSprites() {
    tray->clearNextBlockSprites();
    dealt = rules::Piece();
}

void GameScene::clearMaskBlocks() { tray->clearMaskBlocks(); }

void GameScene::spinSpriteShow() { tray->spinSpriteShow(); }

void GameScene::spinSpriteHide() { tray->spinSpriteHide(); }

bool GameScene::isBreakModeOn() const { return tools->isBreakModeOn(); }

void GameScene::breakMode(bool on) { tools->breakMode(on); }

void GameScene::addBreakListener(BlockSprite* tile, int cellIndex) {
    tools->addBreakListener(tile, cellIndex, [this](int cell) { breakTile(cell); });
}

void GameScene::breakTile(int cell) {
    if (cell < 0 || cell >= rules::kCellCount || board[cell] == 0) return;
    board[cell] = 0;
    boardLayer->breakTile(cell);
}

void GameScene::onCompleted(int status, int placement) {
    // The tools' rewards (placements 1 and 2) arrive with the tools; other placements
    // belong to other windows.
    (void)status;
    (void)placement;
}

void GameScene::pauseBtnTouchUpInside(Ref*, Button::EventType) {
    CommonUtils::playClickSound();
    if (PauseLayer* pause = PauseLayer::create()) addChild(pause);
}

void GameScene::deleteBtnTouchUpInside(Ref*, Button::EventType) { CommonUtils::playClickSound(); }

void GameScene::breakBtnTouchUpInside(Ref*, Button::EventType) { CommonUtils::playClickSound(); }

void GameScene::introForMaxBlock(BlockSprite* tile) {
    // The 8's explanation window and its one-time hint come with the 8 introduction.
    (void)tile;
}

void GameScene::showIntroForMaxBlock() {}
