// The tray piece: dealing it, the spin indicator and the drop previews.

#include "board/BlockSprite.h"
#include "board/GameScene.h"
#include "pieces/rules/Tray.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "services/AudioEngine.h"

using namespace engine;

// Replaces the piece in the tray: builds its tiles on a fresh node, turns and pops in that node,
// then attaches the touch handlers to it.
void GameScene::createNextBlockSprites() {
    clearNextBlockSprites();
    Node* node = Node::create();
    nextBlockNode = node;

    rules::Piece piece;
    if (!savedNextNums.empty()) {
        piece = rules::restorePiece(savedNextNums, savedNextTag);
        // A saved piece is used once; with the list empty, the next call deals a new one.
        savedNextNums.clear();
    } else {
        BlockSprite::seedSharedEngine();
        piece = rules::dealPiece(currentBoard(), maxNum, randomEngine);
    }

    const int count = static_cast<int>(piece.nums.size());
    // onTrayTouchBegan derives its touch area from this size.
    node->setContentSize(Size(count == 2 ? rules::kDoubleWidth : rules::kSingleWidth, rules::kPieceHeight));
    for (int i = 0; i < count; ++i) {
        BlockSprite* tile = BlockSprite::createWithNum(piece.nums[i]);
        if (!tile) continue;
        // Cancels the node's rotation set below: at an orientation of 60 the number is turned by
        // -60 and reads upright.
        tile->numSprite->setRotation(-static_cast<float>(piece.orientation));
        const rules::Point at = rules::tileOffset(i, count, 0.f);
        tile->setPosition(at.x, at.y);
        node->addChild(tile);
        nextBlockSprites.push_back(tile);
    }

    node->setTag(piece.orientation);
    node->setRotation(static_cast<float>(piece.orientation));
    node->setPosition(spinSprite->getPosition());
    addChild(node);
    node->setScale(0.f);
    // While this 1/8 s pop-in runs, onTrayTouchBegan refuses touches.
    node->runAction(ScaleTo::create(0.125f, 1.f));

    if (count == 2) spinSpriteShow();

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTrayTouchBegan(touch, event); };
    // The number of tiles is captured by value, since later handlers treat singles and doubles
    // differently. Starting a touch does not depend on it.
    listener->onTouchMoved = [this, count](Touch* touch, Event* event) { onTrayTouchMoved(touch, event, count); };
    listener->onTouchEnded = [this, count](Touch* touch, Event* event) { onTrayTouchEnded(touch, event, count); };
    listener->onTouchCancelled = [this, count](Touch* touch, Event* event) {
        onTrayTouchCancelled(touch, event, count);
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);

    AudioEngine::getInstance()->playEffect("newblock", 1.f, false);
}

// Works with no piece in the tray too. Tiles still on the node go with it, and both the node
// pointer and the tile list are reset so that neither refers to a removed piece.
void GameScene::clearNextBlockSprites() {
    if (nextBlockNode) nextBlockNode->removeFromParent();
    nextBlockNode = nullptr;
    nextBlockSprites.clear();
}

// Besides removing the shades, this withdraws the sign that a drop fits, so placePiece runs only
// after a later move fills the list again.
void GameScene::clearMaskBlocks() {
    for (Node* mask : maskBlocks) mask->removeFromParent();
    maskBlocks.clear();
}

void GameScene::spinSpriteShow() {
    // A second show must not stack a second spin on the first.
    spinSprite->stopAllActions();
    spinSprite->setVisible(true);
    // Starts transparent so that the fade runs from nothing to full in 1/8 s, alongside the spin.
    spinSprite->setOpacity(0);
    spinSprite->runAction(FadeIn::create(0.125f));
    // Turned in steps, so a waiting double changes the picture 24 times a second, not 60.
    spinSprite->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(1.f / 24.f), RotateBy::create(0.f, 5.f), nullptr)));
}

// Ends the endless spin as well as hiding the sprite. Its position stays in use as the tray's
// home, where new pieces appear and slideBack returns them.
void GameScene::spinSpriteHide() {
    spinSprite->stopAllActions();
    spinSprite->setVisible(false);
}
