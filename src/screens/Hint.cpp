#include "screens/Hint.h"

#include <algorithm>
#include <new>

#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/Touch.h"
#include "screens/HintOverlay.h"
#include "services/InfoUtils.h"

using namespace engine;

namespace {

constexpr uint8_t kVeilOpacity = 204;
// Above ordinary content, below toasts.
constexpr int kHintZ = 999;

}  // namespace

Hint* Hint::create(const std::string& key, const Rect& target, std::function<void()> callback) {
    return engine::autoreleaseIfInit(new (std::nothrow) Hint(), &Hint::initWithTarget,
                                     key, target, std::move(callback));
}

bool Hint::show(const std::string& key, const Rect& target, std::function<void()> callback) {
    if (!FrameLoop::getInstance()->getRunningScene()) return false;
    return showMade(create(key, target, std::move(callback)));
}

bool Hint::showMade(Node* made) {
    Scene* scene = FrameLoop::getInstance()->getRunningScene();
    if (!scene || !made || made->getParent()) return false;
    scene->addChild(made, kHintZ);
    return true;
}

bool Hint::initWithTarget(const std::string& key, const Rect& target, std::function<void()> callback) {
    if (!Layer::init()) return false;
    const Vec2 centre = target.origin;
    const float side = std::max(target.size.width, target.size.height);
    square = Rect(centre.x - side / 2, centre.y - side / 2, side, side);

    makeVeil(centre);

    Node* hand = Node::create();
    hand->setPosition(centre);
    addChild(hand);
    finger = hintoverlay::tappingFinger();
    hand->addChild(finger);

    EventDispatcher* dispatcher = FrameLoop::getInstance()->getEventDispatcher();
    auto* taps = TouchListener::createClaimingAll();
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
    veil = hintoverlay::drawVeil({centre});
    if (!veil) return;
    veil->getTexture()->setFilter(Texture::Filter::Smooth);
    veil->setOpacity(kVeilOpacity);
    // Texture points on screen points, so the window lies exactly over the target (the
    // texture overhangs the screen by less than a point where its size is fractional).
    const Size size = veil->getContentSize();
    veil->setPosition(size.width / 2.f, size.height / 2.f);
    addChild(veil);
}
