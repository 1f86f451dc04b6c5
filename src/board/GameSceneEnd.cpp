// The end of a game on the scene: the continue offer or the game-over window, and the
// continue itself.

#include "board/BlockSprite.h"
#include "board/GameScene.h"
#include "board/rules/Continue.h"
#include "screens/OverLayer.h"
#include "screens/ResurrectLayer.h"
#include "services/VideoAds.h"

void GameScene::boardFilled() {
    if (VideoAds::isReady()) {
        if (ResurrectLayer* offer = ResurrectLayer::create(this)) {
            addChild(offer);
            return;
        }
    }
    over();
}

void GameScene::over() {
    if (OverLayer* end = OverLayer::create(this)) addChild(end);
}

std::vector<int> GameScene::resurrect() {
    if (!gameOver) return {};
    std::vector<int> cleared = rules::clearThird(board, randomEngine);
    for (int cell : cleared)
        if (BlockSprite* tile = boardLayer->takeTile(cell)) tile->removeFromParent();
    comboCount = 0;
    comboPoints = 0;
    gameOver = false;
    createNextBlockSprites();
    return cleared;
}
