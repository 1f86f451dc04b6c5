// The tray piece's touch handlers: tap to turn, drag with previews, drop or slide back.

#include <cmath>

#include "board/BlockSprite.h"
#include "board/GameScene.h"
#include "pieces/rules/Tray.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "services/AudioEngine.h"

using namespace engine;

namespace {

// This z order doubles as the drag flag: the handlers below compare against it to tell a drag from
// a tap.
constexpr int kDraggingZ = 999;
constexpr float kPickUpDistance = 20.f;
constexpr float kTurnSeconds = 1.f / 12.f;

}  // namespace

// Goes from each tile's place in the turned piece to world space, then to the board layer, and
// looks up the cell there. The result keeps tile order and can hold negative values for tiles off
// the board.
std::vector<int> GameScene::cellsUnderTray() const {
    std::vector<int> cells;
    for (BlockSprite* tile : nextBlockSprites) {
        const Vec2 world = tile->getParent()->convertToWorldSpace(tile->getPosition());
        cells.push_back(getBlockIndex(boardLayer->convertToNodeSpace(world)));
    }
    return cells;
}

bool GameScene::onTrayTouchBegan(Touch* touch, Event*) {
    Node* node = nextBlockNode;
    // A piece that is still popping in, turning or sliding home refuses the touch, so a turn
    // starts from a settled angle and a drag from a settled position.
    if (!node || node->getNumberOfRunningActions() > 0) return false;
    // Half a cell of slack around the piece, in its own turned frame.
    const Vec2 p = node->convertToNodeSpace(touch->getLocation());
    const Size s = node->getContentSize();
    // The piece's tiles lie around the node's origin, so the area is centred on it: x runs from
    // -(width / 2 + half a cell) to the same distance on the right.
    const Rect area(-rules::kCellHalfWidth - s.width / 2, -rules::kCellHalfHeight - s.height / 2,
                    s.width + 2 * rules::kCellHalfWidth, s.height + 2 * rules::kCellHalfHeight);
    if (!area.containsPoint(p)) return false;
    // Touching the tray puts the hammer away.
    if (breakModeOn) breakMode(false);
    return true;
}

void GameScene::onTrayTouchMoved(Touch* touch, Event*, int tileCount) {
    Node* node = nextBlockNode;
    if (!node) return;
    if (node->getLocalZOrder() != kDraggingZ) {
        const Vec2 d = touch->getLocation() - touch->getStartLocation();
        // Moving 20 points or less on both axes still counts as a tap: (20, 20) does, (21, 0)
        // picks the piece up. The move that picks it up only raises it; the next one starts to
        // carry it.
        if (std::fabs(d.x) <= kPickUpDistance && std::fabs(d.y) <= kPickUpDistance) return;
        node->setLocalZOrder(kDraggingZ);
        if (tileCount == 2) spinSpriteHide();
        return;
    }

    // The previews are rebuilt on every move. When the piece does not fit they stay empty, which
    // onTrayTouchEnded reads as "slide back".
    clearMaskBlocks();
    const Vec2 at = touch->getLocation();
    node->setPosition(at.x, at.y + rules::dragLift(node->getRotation(), tileCount));

    const std::vector<int> cells = cellsUnderTray();
    // Must come before the loop, which uses the cells as indexes into blocks.
    if (!rules::dropFits(currentBoard(), cells)) return;
    for (int cell : cells) {
        Sprite* mask = Sprite::createWithSpriteFrameName("game-square-bg.png");
        if (!mask) mask = Sprite::create();
        mask->setColor(Color3B::BLACK);
        mask->setOpacity(51);
        mask->setPosition(blocks[cell].position);
        boardLayer->addChild(mask);
        maskBlocks.push_back(mask);
    }
}

void GameScene::onTrayTouchEnded(Touch*, Event*, int tileCount) {
    Node* node = nextBlockNode;
    if (!node) return;
    if (node->getLocalZOrder() == kDraggingZ) {
        if (maskBlocks.empty())
            slideBack(tileCount);
        else
            placePiece();
    } else if (tileCount == 2) {
        // A tapped double turns; a tapped single stays as it is.
        turnPiece();
    }
}

// A cancelled drag goes home even over a place where it would fit, and a cancelled tap does not
// turn the piece.
void GameScene::onTrayTouchCancelled(Touch*, Event*, int tileCount) {
    Node* node = nextBlockNode;
    if (!node || node->getLocalZOrder() != kDraggingZ) return;
    clearMaskBlocks();
    slideBack(tileCount);
}

void GameScene::slideBack(int tileCount) {
    Node* node = nextBlockNode;
    AudioEngine::getInstance()->playEffect("movecancel", 0.6f, false);
    const Vec2 home = spinSprite->getPosition();
    // 1/48 s per 108 points of way back.
    const float seconds = node->getPosition().distance(home) / 108.f * 0.5f / 24.f;
    // The z order drops and the spin indicator returns only on arrival. A way back of 432 points
    // takes 4/48 s, about 0.083 s.
    node->runAction(Sequence::create(MoveTo::create(seconds, home), CallFunc::create([this, node, tileCount] {
                                         node->setLocalZOrder(0);
                                         if (tileCount == 2) spinSpriteShow();
                                     }),
                                     nullptr));
}

void GameScene::turnPiece() {
    Node* node = nextBlockNode;
    AudioEngine::getInstance()->playEffect("rotation", 0.6f, false);
    node->runAction(RotateBy::create(kTurnSeconds, 60.f));
    for (BlockSprite* tile : nextBlockSprites) {
        // A tile numbered 8 is hidden while the piece turns and shown again when the turn ends.
        if (tile->num == 8)
            tile->runAction(Sequence::create(Hide::create(), DelayTime::create(kTurnSeconds), Show::create(), nullptr));
        // Turns against the piece by the same angle in the same time, so the number ends as
        // upright as it began.
        tile->numSprite->runAction(RotateBy::create(kTurnSeconds, -60.f));
    }
}

void GameScene::placePiece() {
    clearMaskBlocks();
    std::vector<int> placed;
    for (BlockSprite* tile : nextBlockSprites) {
        const Vec2 world = tile->getParent()->convertToWorldSpace(tile->getPosition());
        const int cell = getBlockIndex(boardLayer->convertToNodeSpace(world));
        if (cell < 0) continue;
        // Holds the tile across its removal from the tray node, so that it is still valid when
        // putTile receives it.
        RefPtr<BlockSprite> keep(tile);
        tile->removeFromParentAndCleanup(false);
        tile->numSprite->setRotation(0.f);
        putTile(tile, cell);
        placed.push_back(cell);
    }
    // Comes after the loop because it empties the list being walked. Placed tiles have left the
    // tray node by then and are not removed with it.
    clearNextBlockSprites();
    complexCheck(placed);
    AudioEngine::getInstance()->playEffect("moveend", 1.f, false);
}
