// The hammer's side of the board tiles: break mode and the tap that breaks a tile.

#include "board/BlockSprite.h"
#include "board/GameScene.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "services/AudioEngine.h"
#include "services/CommonUtils.h"

using namespace engine;

namespace {

// The tile's middle band: its top and bottom tips do not count as a hit.
const Rect kBreakBand(0.f, 27.f, 108.f, 67.f);

}  // namespace

// Keeps three things in step: the flag the touch handlers read, the look of every tile on the
// board and the hammer's picture.
void GameScene::breakMode(bool on) {
    breakModeOn = on;
    for (const Block& block : blocks)
        if (block.tile) block.tile->inBreakMode(on);
    hammerSprite->setSpriteFrame(on ? "game-hammer-selected.png" : "game-hammer.png");
}

void GameScene::addBreakListener(BlockSprite* tile, int cellIndex) {
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, tile](Touch* touch, Event*) {
        // Outside break mode the tile does not claim the touch. In break mode only the band from y
        // = 27 to y = 94 in the tile's own space counts.
        if (!breakModeOn) return false;
        return kBreakBand.containsPoint(tile->convertToNodeSpace(touch->getLocation()));
    };
    listener->onTouchEnded = [this, tile, cellIndex](Touch* touch, Event*) {
        // The finger must also lift inside the band; sliding off it breaks nothing and leaves
        // break mode on.
        if (!breakModeOn || !kBreakBand.containsPoint(tile->convertToNodeSpace(touch->getLocation()))) return;
        // One hit uses up break mode, and every tile, the victim included, is told before the
        // victim leaves the board.
        breakMode(false);
        BlockSprite* victim = blocks.at(cellIndex).tile;
        if (!victim) return;
        AudioEngine::getInstance()->playEffect("bomb", 0.6f, false);
        Sprite* burst = Sprite::create();
        burst->setPosition(blocks[cellIndex].position);
        burst->setColor(BlockSprite::getBGColor(victim->num));
        boardLayer->addChild(burst);
        Action* change = CommonUtils::createFSAnimate("game-change", 6, 1.f / 24.f, false, nullptr);
        auto* frames = dynamic_cast<FiniteTimeAction*>(change);
        // Without an animation the burst waits 0.25 s, the same as 6 frames at 1/24 s, so it is
        // removed in either case.
        burst->runAction(Sequence::create(frames ? frames : DelayTime::create(0.25f), RemoveSelf::create(), nullptr));
        // The cell is emptied first, so that blocks does not point to a tile that has left the
        // board.
        blocks[cellIndex].tile = nullptr;
        victim->removeFromParent();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, tile);
}
