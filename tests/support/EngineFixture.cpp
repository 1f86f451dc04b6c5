/*
 * Drives the shared frame loop by hand: tests put a scene on it, step frames, and feed touches and
 * keys straight to its event dispatcher.
 */
#include "EngineFixture.h"

#include <cmath>

#include "engine/AutoreleasePool.h"
#include "engine/EventDispatcher.h"
#include "engine/Scene.h"

using namespace engine;

void EngineFixture::SetUp() {
    FrameLoop* d = frameLoop();
    d->reset();
    d->setFrameSize(Size(1080.f, 1920.f));
    d->setDesignResolutionSize(768.f, 1366.f);
}

void EngineFixture::TearDown() {
    frameLoop()->reset();
    // Runs after the reset, so that objects autoreleased while the loop was cleared are released
    // too.
    AutoreleasePool::getInstance().drain();
}

Scene* EngineFixture::runScene(Scene* scene) {
    if (frameLoop()->getRunningScene())
        frameLoop()->replaceScene(scene);
    else
        frameLoop()->runScene(scene);
    return scene;
}

void EngineFixture::step(int frames) {
    for (int i = 0; i < frames; ++i) frameLoop()->step(kFrame);
}

void EngineFixture::advance(float seconds) {
    // The 1e-4 absorbs float rounding: 0.5 s may divide to just over 30 and must still give 30
    // frames, while 0.51 s gives about 30.6 and so 31. Zero seconds gives 0 here, raised to 1
    // below.
    int frames = static_cast<int>(std::ceil(seconds / kFrame - 1e-4));
    step(frames < 1 ? 1 : frames);
}

void EngineFixture::touchDown(float x, float y, int id) {
    frameLoop()->getEventDispatcher()->handleTouchBegan(id, Vec2(x, y));
}

void EngineFixture::touchMove(float x, float y, int id) {
    frameLoop()->getEventDispatcher()->handleTouchMoved(id, Vec2(x, y));
}

void EngineFixture::touchUp(float x, float y, int id) {
    frameLoop()->getEventDispatcher()->handleTouchEnded(id, Vec2(x, y));
}

void EngineFixture::touchCancel(float x, float y, int id) {
    frameLoop()->getEventDispatcher()->handleTouchCancelled(id, Vec2(x, y));
}

void EngineFixture::tap(float x, float y, int id) {
    touchDown(x, y, id);
    // No frame follows the release, so a caller that needs one has to step again.
    step();
    touchUp(x, y, id);
}

void EngineFixture::key(KeyCode code) {
    frameLoop()->getEventDispatcher()->handleKey(code, true);
    frameLoop()->getEventDispatcher()->handleKey(code, false);
}
