// The end of a game on the scene: the continue offer or the game-over window with the
// game's settlement, and the continue itself.

#include <string>

#include "board/BlockSprite.h"
#include "board/GameScene.h"
#include "board/rules/Continue.h"
#include "board/rules/GameEnd.h"
#include "board/rules/SavedGame.h"
#include "engine/Value.h"
#include "screens/OverLayer.h"
#include "screens/ResurrectLayer.h"
#include "services/InfoUtils.h"
#include "services/MD5.h"
#include "services/Player.h"
#include "services/VideoAds.h"

namespace {

std::string digest(const std::string& text) {
    MD5 md5;
    md5.update(text);
    return md5.toString();
}

}  // namespace

void GameScene::boardFilled() {
    // A game already paid (the settlement was cut short by a kill) is not offered again.
    if (VideoAds::isReady() && !(restoredFull && Player::isLastPaidGame(digest(savedText())))) {
        if (ResurrectLayer* offer = ResurrectLayer::create(this)) {
            addChild(offer);
            return;
        }
    }
    over();
}

void GameScene::over() {
    if (finished) return;
    finished = true;
    settle();
    if (OverLayer* end = OverLayer::create(this)) addChild(end);
}

void GameScene::settle() {
    // Three writes, each of which a kill may precede. The finished game goes to the store
    // first, so a kill before the payment gives back this game to finish again, never an
    // older one; the payment then names the game it paid, so finishing it again after a
    // kill before the deletion pays nothing more.
    InfoUtils* store = InfoUtils::getInstance();
    const std::string text = savedText();
    if (store->stringForKey(kSaveRecord, kSaveKey) != text) store->setStringForKey(kSaveRecord, kSaveKey, text);
    const std::string game = digest(text);
    if (!(restoredFull && Player::isLastPaidGame(game))) Player::payGameEnd(rules::coinReward(score), score, game);
    store->setValueForKey(kSaveRecord, kSaveKey, engine::Value());
}

std::vector<int> GameScene::resurrect() {
    if (!gameOver) return {};
    std::vector<int> cleared = rules::clearThird(board, randomEngine);
    for (int cell : cleared)
        if (BlockSprite* tile = boardLayer->takeTile(cell)) tile->removeFromParent();
    comboCount = 0;
    comboPoints = 0;
    gameOver = false;
    restoredFull = false;  // the game goes on: it is no longer the one it was restored as
    createNextBlockSprites();
    return cleared;
}
