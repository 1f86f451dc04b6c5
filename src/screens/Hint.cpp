#include "screens/Hint.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/ClippingNode.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/IntervalAction.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Touch.h"
#include "services/InfoUtils.h"

using namespace engine;

namespace {

constexpr uint8_t kVeilOpacity = 204;
// The finger's rest, away from the target, and the press it loops through.
const Vec2 kFingerRest(25.f, -25.f);
constexpr float kFingerHalfBeat = 0.5f;

}  // namespace

Hint* Hint::create(const std::string& key, const Rect& target, std::function<void()> callback) {
    return engine::autoreleaseIfInit(new (std::nothrow) Hint(), &Hint::init,
                                     key, target, std::move(callback));
}

bool Hint::init(const std::string& key, const Rect& target, std::function<void()> callback) {
    if (!Layer::init()) return false;
    const Vec2 centre = target.origin;
    const float side = std::max(target.size.width, target.size.height);
    square = Rect(centre.x - side / 2, centre.y - side / 2, side, side);

    makeVeil(centre);

    Node* hand = Node::create();
    hand->setPosition(centre);
    addChild(hand);
    finger = Sprite::createOrEmpty("course-finger.png");
    finger->setAnchorPoint(Vec2(0.141f, 0.887f));  // the fingertip
    finger->setPosition(kFingerRest);
    finger->setScale(1.2f);
    hand->addChild(finger);
    finger->runAction(RepeatForever::create(Sequence::create(
        Parallel::create(MoveBy::create(kFingerHalfBeat, Vec2(-kFingerRest.x, -kFingerRest.y)),
                      ScaleTo::create(kFingerHalfBeat, 1.f), nullptr),
        Parallel::create(MoveBy::create(kFingerHalfBeat, kFingerRest), ScaleTo::create(kFingerHalfBeat, 1.2f), nullptr),
        nullptr)));

    EventDispatcher* dispatcher = FrameLoop::getInstance()->getEventDispatcher();
    auto* taps = TouchListener::create();
    taps->setSwallowTouches(true);
    taps->onTouchBegan = [](Touch*, Event*) { return true; };
    taps->onTouchEnded = [this, key, callback](Touch* touch, Event*) {
        if (!square.containsPoint(convertToNodeSpace(touch->getLocation()))) return;
        // A failed write keeps the value in memory: not shown again in this run either way.
        InfoUtils::getInstance()->setValueForKey("Base", key, Value(true));
        RefPtr<Hint> keep(this);
        if (callback) callback();
        removeFromParent();
    };
    dispatcher->addNodeListener(taps, this);

    auto* keys = KeyListener::create();
    keys->onKeyReleased = [](KeyCode, Event* event) { event->stopPropagation(); };
    dispatcher->addNodeListener(keys, this);
    return true;
}

// Black over the whole screen with a clear window the shape of a cell at `centre`, drawn
// once into a screen-sized texture and then only shown.
void Hint::makeVeil(const Vec2& centre) {
    const Size screen = getContentSize();
    Layer* scratch = Layer::create();
    Sprite* cell = Sprite::createOrEmpty("game-square-bg.png");
    cell->setPosition(centre);
    ClippingNode* clip = ClippingNode::create(cell);
    ColorLayer* black = ColorLayer::create(Color4B(0, 0, 0, 255));
    if (!scratch || !clip || !black) return;
    clip->setInverted(true);
    clip->setAlphaThreshold(0.99f);
    clip->addChild(black);
    scratch->addChild(clip);

    const int width = static_cast<int>(std::ceil(screen.width));
    const int height = static_cast<int>(std::ceil(screen.height));
    veil = RenderTexture::create(width, height);
    if (!veil) return;
    veil->begin();
    veil->visit(scratch);
    veil->end();
    veil->getTexture()->setFilter(Texture::Filter::Smooth);
    veil->setOpacity(kVeilOpacity);
    // Texture points on screen points, so the window lies exactly over the target (the
    // texture overhangs the screen by less than a point where its size is fractional).
    veil->setPosition(width / 2.f, height / 2.f);
    addChild(veil);
}
