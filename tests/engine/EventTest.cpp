// Touch, key and custom event delivery.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Touch.h"

using namespace engine;

// Fixture whose listeners write to one log, so comparing a single vector shows which nodes an
// event reached, in what order and in which phase.
class EventTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        scene = runScene(Scene::create());
    }
    EventDispatcher* dispatcher() { return frameLoop()->getEventDispatcher(); }

    // A listener on `node` that logs "name:phase" and claims the touch when asked to.
    TouchListener* listen(Node* node, const std::string& name, bool claim, bool swallow) {
        // The handlers copy name and claim because they run long after listen has returned. They
        // reach log through the captured this, so the fixture has to outlive the listeners' use.
        auto* l = TouchListener::create();
        l->setSwallowTouches(swallow);
        l->onTouchBegan = [=](Touch*, Event*) {
            log.push_back(name + ":began");
            // The result decides the rest of the touch: a listener that returns false here gets no
            // moved, ended or cancelled call for it.
            return claim;
        };
        l->onTouchMoved = [=](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [=](Touch*, Event*) { log.push_back(name + ":ended"); };
        l->onTouchCancelled = [=](Touch*, Event*) { log.push_back(name + ":cancelled"); };
        // With a null node the listener is created but not registered, which leaves the caller
        // free to register it with a fixed priority instead.
        if (node)
            dispatcher()->addNodeListener(l, node);
        return l;
    }
    Node* child(Node* parent, int z = 0) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }

    Scene* scene = nullptr;
    std::vector<std::string> log;
};

TEST_F(EventTest, TopmostNodeFirstSwallowingAndClaims) {
    // back and front share local z 0, so the one added later, front, is on top. The overlay's z of
    // 5 ranks it among back's children only and cannot lift it over front.
    Node* back = child(scene);
    Node* front = child(scene);
    Node* overlay = child(back, 5);  // above back's children but still below front
    listen(back, "back", true, false);
    listen(front, "front", true, true);
    listen(overlay, "overlay", false, false);

    // front swallows its claimed touch: nothing below sees it.
    tap(10.f, 10.f);
    EXPECT_EQ(log, (std::vector<std::string>{"front:began", "front:ended"}));

    // A refusing listener on top: the touch goes on down; claimers get moves and the end.
    log.clear();
    // At z -1 front drops below back, which gives the order overlay, back, front from the top
    // down.
    front->setLocalZOrder(-1);
    touchDown(1.f, 1.f);
    touchMove(5.f, 1.f);
    touchUp(5.f, 1.f);
    // overlay refused, so it has no moved or ended entry. back claims without swallowing, so front
    // still gets its own began and both follow the touch to its end.
    EXPECT_EQ(log, (std::vector<std::string>{"overlay:began", "back:began", "front:began", "back:moved", "front:moved",
                                             "back:ended", "front:ended"}));

    // Global z overrides the tree.
    log.clear();
    // front still has local z -1, but its global z of 1 beats the 0 of the others. It is asked
    // first again and swallows the touch, so a cancel reaches front alone.
    front->setGlobalZOrder(1.f);
    touchDown(1.f, 1.f);
    touchCancel(1.f, 1.f);
    EXPECT_EQ(log, (std::vector<std::string>{"front:began", "front:cancelled"}));
}

TEST_F(EventTest, FixedPrioritiesSurroundTheSceneGraph) {
    Node* n = child(scene);
    listen(n, "graph", false, false);
    auto* low = listen(nullptr, "minus", false, false);
    auto* high = listen(nullptr, "plus", false, false);
    // The higher number is registered first on purpose of the check: the expected order can then
    // come only from the priorities, not from the order of registration.
    dispatcher()->addFixedPriorityListener(high, 10);
    dispatcher()->addFixedPriorityListener(low, -10);
    tap(0.f, 0.f);
    // Negative priorities run before the node listeners and positive ones after them. Each
    // listener refuses the touch, so the release half of the tap logs nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"minus:began", "graph:began", "plus:began"}));
}

TEST_F(EventTest, ListenersFollowTheirNodesLifecycle) {
    // The reference keeps the node alive while it is off the tree between removal and re-adding.
    RefPtr<Node> n = child(scene);
    listen(n.get(), "n", true, true);
    const size_t before = dispatcher()->getListenerCount();
    n->pause();
    tap(0.f, 0.f);
    n->resume();
    n->removeFromParent(false);  // off the tree: paused, still registered
    tap(0.f, 0.f);
    // One check covers two taps: the first met a paused node, the second a node without a parent.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(dispatcher()->getListenerCount(), before);
    // Entering the tree again wakes the listener that was kept, so it needs no second
    // registration.
    scene->addChild(n.get());
    tap(0.f, 0.f);
    EXPECT_EQ(log, (std::vector<std::string>{"n:began", "n:ended"}));
    n->removeFromParent();  // with cleanup
    EXPECT_EQ(dispatcher()->getListenerCount(), before - 1);

    // A destroyed node takes its listeners along even without cleanup.
    Node* temp = child(scene);
    listen(temp, "temp", true, true);
    // The count goes from 2 (pool and parent) to 3 here, to 2 on removal and to 1 on release. The
    // node therefore dies in the step below, not inside removeFromParent.
    temp->retain();
    temp->removeFromParent(false);
    temp->release();
    step();  // the pool's reference goes
    EXPECT_EQ(dispatcher()->getListenerCount(), before - 1);
}

TEST_F(EventTest, HandlersMayRemoveListenersNodesAndReplaceTheScene) {
    // Local z 0, -1 and -2 fix the order in which the three are asked: top, middle, bottom.
    Node* top = child(scene);
    Node* middle = child(scene, -1);
    Node* bottom = child(scene, -2);
    auto* topL = listen(top, "top", false, false);
    auto* middleL = listen(middle, "middle", false, false);
    listen(bottom, "bottom", true, true);
    // top removes itself and the middle listener, and adds one that must wait.
    topL->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("top:began");
        dispatcher()->removeListener(topL);
        dispatcher()->removeListener(middleL);
        listen(child(scene, 1), "added", false, false);
        return false;
    };
    touchDown(0.f, 0.f);
    // The removed middle listener is skipped although the dispatch had already begun. The added
    // one is not asked about this touch even though its node, at z 1, lies above top.
    EXPECT_EQ(log, (std::vector<std::string>{"top:began", "bottom:began"}));

    // A button closing its own window on release: the node dies inside its handler.
    log.clear();
    Node* window = child(scene, 2);
    auto* closer = listen(window, "window", true, true);
    // This replaces the handler installed by listen, so it has to log the phase itself.
    closer->onTouchEnded = [&, window](Touch*, Event*) {
        log.push_back("window:ended");
        window->removeFromParent();
    };
    touchUp(0.f, 0.f);  // ends the bottom claim from before
    tap(0.f, 0.f);
    // window lies at z 2 and swallows the tap, so neither the added listener at z 1 nor bottom
    // sees it.
    EXPECT_EQ(log, (std::vector<std::string>{"bottom:ended", "window:began", "window:ended"}));
    // The four are top, middle, bottom and the node made for the added listener. Removing a
    // listener leaves its node in place; only window has gone.
    EXPECT_EQ(scene->getChildCount(), 4u);

    // Replacing the scene during a drag cancels the touch for its claimers; the
    // real end later finds no touch.
    log.clear();
    Node* dragged = child(scene, 3);
    auto* drag = listen(dragged, "drag", true, true);
    drag->onTouchMoved = [&](Touch*, Event*) {
        log.push_back("drag:moved");
        frameLoop()->replaceScene(Scene::create());
    };
    touchDown(0.f, 0.f);
    touchMove(3.f, 0.f);
    touchUp(3.f, 0.f);
    EXPECT_EQ(log, (std::vector<std::string>{"drag:began", "drag:moved", "drag:cancelled"}));
    // The cancel has already closed the touch, before another step runs.
    EXPECT_FALSE(dispatcher()->hasTouchInProgress());
    step();
}

TEST_F(EventTest, TouchCarriesStartPreviousAndDelta) {
    Node* n = child(scene);
    auto* l = listen(n, "n", true, true);
    // Each move overwrites the vector, so it ends up holding the values of the last move
    // delivered.
    std::vector<Vec2> seen;
    l->onTouchMoved = [&](Touch* t, Event* e) {
        EXPECT_EQ(e->getCurrentTarget(), n);
        seen = {t->getStartLocation(), t->getPreviousLocation(), t->getLocation(), t->getDelta()};
    };
    touchDown(10.f, 20.f, 3);
    touchMove(15.f, 22.f, 3);
    touchMove(18.f, 30.f, 3);
    touchMove(99.f, 99.f, 4);  // an unknown id is ignored
    // The previous location is the second move's, (15, 22), and the delta is (18 - 15, 30 - 22) =
    // (3, 8). Had the move with id 4 been delivered, the values of 99 would stand here.
    EXPECT_EQ(seen, (std::vector<Vec2>{Vec2(10.f, 20.f), Vec2(15.f, 22.f), Vec2(18.f, 30.f), Vec2(3.f, 8.f)}));
    touchUp(18.f, 30.f, 3);
}

TEST_F(EventTest, KeyStopPropagationAndCustomEvents) {
    Node* below = child(scene);
    Node* popup = child(scene);
    std::vector<std::string> keys;
    auto* belowL = KeyListener::create();
    belowL->onKeyPressed = [&](KeyCode k, Event*) { keys.push_back(k == KeyCode::BACK ? "below:press" : "?"); };
    belowL->onKeyReleased = [&](KeyCode, Event*) { keys.push_back("below:release"); };
    dispatcher()->addNodeListener(belowL, below);
    // The popup sets no press handler, so a press passes it by and reaches the node below.
    auto* popupL = KeyListener::create();
    popupL->onKeyReleased = [&](KeyCode, Event* e) {
        keys.push_back("popup:release");
        e->stopPropagation();
    };
    dispatcher()->addNodeListener(popupL, popup);
    key(KeyCode::BACK);
    // popup was added later and is asked first; stopping the release there keeps it from below. A
    // single key call delivers both the press and the release.
    EXPECT_EQ(keys, (std::vector<std::string>{"below:press", "popup:release"}));
    // Removal with cleanup takes the popup's listener away, so the next release gets through.
    popup->removeFromParent();
    keys.clear();
    key(KeyCode::BACK);
    EXPECT_EQ(keys, (std::vector<std::string>{"below:press", "below:release"}));

    int saves = 0, coins = 0;
    dispatcher()->addCustomEventListener("ApplicationEnterBackground", [&](CustomEvent*) { ++saves; });
    auto* coinL = dispatcher()->addCustomEventListener("CoinChanged", [&](CustomEvent*) { ++coins; });
    dispatcher()->dispatchCustomEvent("ApplicationEnterBackground");
    dispatcher()->dispatchCustomEvent("CoinChanged");
    // An event name without listeners is accepted and changes neither counter.
    dispatcher()->dispatchCustomEvent("Nobody");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(coins, 1);
    dispatcher()->removeListener(coinL);
    dispatcher()->removeCustomEventListeners("ApplicationEnterBackground");
    dispatcher()->dispatchCustomEvent("ApplicationEnterBackground");
    dispatcher()->dispatchCustomEvent("CoinChanged");
    // One listener was removed by pointer and the other by event name. The sum stays at 1 + 1
    // because the two later dispatches reach neither.
    EXPECT_EQ(saves + coins, 2);
}
