/*
 * Draws the dark veil off screen into a texture, and makes a finger sprite that loops a tap.
 */
#include "screens/HintOverlay.h"

#include <cmath>

#include "engine/ClippingNode.h"
#include "engine/FrameLoop.h"
#include "engine/IntervalAction.h"
#include "engine/Layer.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"

using namespace engine;

namespace hintoverlay {

namespace {

const Vec2 kFingerRest(25.f, -25.f);
constexpr float kFingerHalfBeat = 0.5f;

}  // namespace

RenderTexture* drawVeil(const std::vector<Vec2>& holes, const Vec2& shift) {
    const Size screen = FrameLoop::getInstance()->getVisibleSize();
    Node* stencil = Node::create();
    for (const Vec2& at : holes) {
        Sprite* cell = Sprite::createOrEmpty("game-square-bg.png");
        cell->setPosition(at);
        stencil->addChild(cell);
    }
    ClippingNode* clip = ClippingNode::create(stencil);
    ColorLayer* black = ColorLayer::create(Color4B(0, 0, 0, 255));
    Layer* scratch = Layer::create();
    if (!clip || !black || !scratch) return nullptr;
    // Inverted, the clip draws the black outside the cell sprites; otherwise only the cells would
    // be black.
    clip->setInverted(true);
    clip->setAlphaThreshold(0.99f);
    clip->addChild(black);
    scratch->addChild(clip);
    scratch->setPosition(shift);

    // Rounded up so that a fractional screen is still covered: 750.5 wide gives a texture 751
    // wide.
    RenderTexture* veil = RenderTexture::create(static_cast<int>(std::ceil(screen.width)),
                                                static_cast<int>(std::ceil(screen.height)));
    if (!veil) return nullptr;
    veil->begin();
    veil->visit(scratch);
    veil->end();
    return veil;
}

Sprite* finger() {
    Sprite* finger = Sprite::createOrEmpty("course-finger.png");
    finger->setAnchorPoint(Vec2(0.141f, 0.887f));  // the fingertip
    return finger;
}

Sprite* tappingFinger() {
    Sprite* tapping = finger();
    tapping->setPosition(kFingerRest);
    tapping->setScale(1.2f);
    // The two moves are exact opposites, so the loop doesn't drift: from (25, -25) by (-25, 25) to
    // (0, 0), the parent's origin, and back. The caller therefore adds the finger to a node that
    // stands at the target.
    tapping->runAction(RepeatForever::create(Sequence::create(
        Parallel::create(MoveBy::create(kFingerHalfBeat, Vec2(-kFingerRest.x, -kFingerRest.y)),
                         ScaleTo::create(kFingerHalfBeat, 1.f), nullptr),
        Parallel::create(MoveBy::create(kFingerHalfBeat, kFingerRest), ScaleTo::create(kFingerHalfBeat, 1.2f), nullptr),
        nullptr)));
    return tapping;
}

}  // namespace hintoverlay
