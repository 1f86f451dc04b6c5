#include "EngineFixture.h"

#include <cmath>

#include "engine/AutoreleasePool.h"
#include "engine/EventDispatcher.h"
#include "engine/Scene.h"

using namespace engine;

void EngineFixture::SetUp() {
    Director* d = director();
    d->reset();
    d->setFrameSize(Size(1080.f, 1920.f));
    d->setDesignResolutionSize(768.f, 1366.f);
}

void EngineFixture::TearDown() {
    director()->reset();
    AutoreleasePool::getInstance().drain();
}

Scene* EngineFixture::runScene(Scene* scene) {
    if (director()->getRunningScene())
        director()->replaceScene(scene);
    else
        director()->runWithScene(scene);
    return scene;
}

void EngineFixture::step(int frames) {
    for (int i = 0; i < frames; ++i) director()->step(kFrame);
}

void EngineFixture::advance(float seconds) {
    int frames = static_cast<int>(std::ceil(seconds / kFrame - 1e-4));
    step(frames < 1 ? 1 : frames);
}

void EngineFixture::touchDown(float x, float y, int id) {
    director()->getEventDispatcher()->handleTouchBegan(id, Vec2(x, y));
}

void EngineFixture::touchMove(float x, float y, int id) {
    director()->getEventDispatcher()->handleTouchMoved(id, Vec2(x, y));
}

void EngineFixture::touchUp(float x, float y, int id) {
    director()->getEventDispatcher()->handleTouchEnded(id, Vec2(x, y));
}

void EngineFixture::touchCancel(float x, float y, int id) {
    director()->getEventDispatcher()->handleTouchCancelled(id, Vec2(x, y));
}

void EngineFixture::tap(float x, float y, int id) {
    touchDown(x, y, id);
    step();
    touchUp(x, y, id);
}

void EngineFixture::key(KeyCode code) {
    director()->getEventDispatcher()->handleKey(code, true);
    director()->getEventDispatcher()->handleKey(code, false);
}
