/*
 * Shows a short text over the running scene until a tap or a timer removes it. Building a toast
 * makes its bar and label, then sets the timer and a listener that claims touches; both end in
 * finish, which removes the toast and runs the callback. Showing one while another is up withdraws
 * the older without running its callback, which is chained in front of the new one's.
 */
#include "screens/Toast.h"

#include <algorithm>
#include <climits>
#include <new>

#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/InstantAction.h"
#include "engine/IntervalAction.h"
#include "engine/Label.h"
#include "engine/NineSliceSprite.h"
#include "engine/Scene.h"
#include "engine/Touch.h"
#include "services/CommonUtils.h"

using namespace engine;

Toast* Toast::create(const std::string& text, float seconds, std::function<void()> callback) {
    return engine::autoreleaseIfInit(new (std::nothrow) Toast(), &Toast::initWithText,
                                     text, seconds, std::move(callback));
}

void Toast::show(const std::string& text, float seconds, std::function<void()> callback) {
    Scene* scene = FrameLoop::getInstance()->getRunningScene();
    if (!scene) return;
    Toast* toast = create(text, seconds, std::move(callback));
    // Checked before the old toast is looked for, so a failed creation leaves that one up with its
    // callback.
    if (!toast) return;
    // One toast at a time: the new one takes the old one's place and its pending callback.
    Toast* old = nullptr;
    for (Node* child : scene->getChildren())
        if ((old = dynamic_cast<Toast*>(child))) break;
    if (old) toast->inheritCallback(old->withdraw());
    scene->addChild(toast, INT_MAX);
}

bool Toast::initWithText(const std::string& text, float seconds, std::function<void()> onGone) {
    if (!Layer::init()) return false;
    callback = std::move(onGone);
    const Size screen = getContentSize();

    bar = NineSliceSprite::createWithFrameName("tips-bar.png", Rect(13, 13, 2.5f, 2.5f));
    label = Label::create(text, CommonUtils::getSystemFont(), 32);
    if (!bar || !label) return false;
    bar->setName(kBarName);

    const float maxWidth = std::min(screen.width - 120.f, 738.f);
    // Wrapping comes before the size is read, since the bar is fitted to the wrapped text. On a
    // screen 720 wide the limit is min(600, 738) = 600, and a label measuring 600 gets a bar of
    // 660.
    if (label->getContentSize().width > maxWidth) label->setDimensions(maxWidth, label->getDimensions().height);
    const Size textSize = label->getContentSize();
    // 30 of space on every side, and never smaller than 99 x 99.
    bar->setPreferredSize(Size(std::max(textSize.width + 60.f, 99.f), std::max(textSize.height + 60.f, 99.f)));
    label->setNormalizedPosition(Vec2(0.5f, 0.5f));
    bar->addChild(label);
    bar->setPosition(screen.width / 2, screen.height / 2);
    addChild(bar);

    runAction(Sequence::create(Wait::create(seconds), Callback::create([this] { finish(); }), nullptr));

    auto* taps = TouchListener::createClaimingAll();
    taps->onTouchEnded = [this](Touch* touch, Event*) {
        // Copied before finish, since removing the toast may free it and this closure with it;
        // only locals are used afterwards.
        const int id = touch->getId();
        const Vec2 at = touch->getLocation();
        if (finish()) return;
        // The toast is gone, so this reaches whatever lies beneath; the cancel right after
        // releases whatever claimed it, since this touch has already ended.
        EventDispatcher* dispatcher = FrameLoop::getInstance()->getEventDispatcher();
        dispatcher->handleTouchBegan(id, at);
        dispatcher->handleTouchCancelled(id, at);
    };
    FrameLoop::getInstance()->getEventDispatcher()->addNodeListener(taps, this);
    return true;
}

void Toast::inheritCallback(std::function<void()> earlier) {
    if (!earlier) return;
    if (!callback) {
        callback = std::move(earlier);
        return;
    }
    // Both captures are filled before the assignment, so callback can hold a closure built from
    // its own old value. Over several replacements the oldest stays first: C replacing B, which
    // replaced A, runs A, B, C.
    callback = [first = std::move(earlier), second = std::move(callback)] {
        first();
        second();
    };
}

std::function<void()> Toast::withdraw() {
    std::function<void()> pending = std::move(callback);
    callback = nullptr;
    removeFromParent();
    return pending;
}

bool Toast::finish() {
    // Emptied before anything runs, so a second call finds nothing to run. The callback comes
    // last, with the toast off the scene, so a toast it shows does not find this one to replace.
    std::function<void()> pending = std::move(callback);
    callback = nullptr;
    // Removing stops the timer (or, from the timer, the tap listener): one of them runs.
    RefPtr<Toast> keep(this);
    removeFromParent();
    if (!pending) return false;
    pending();
    return true;
}
