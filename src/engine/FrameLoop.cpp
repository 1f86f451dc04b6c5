/*
 * Advances the game one step at a time and draws when needed. A step runs queued functions, then
 * actions, then timers, drains the autorelease pool and draws if needsRedraw says so. Drawing
 * records the scene into the renderer's command list, which the current back end then executes.
 * Changing the sizes or the back end, or entering a scene, marks the frame dirty; drawing clears
 * the mark.
 */
#include "engine/FrameLoop.h"

#include "engine/ActionManager.h"
#include "engine/AutoreleasePool.h"
#include "engine/EventDispatcher.h"
#include "engine/HeadlessBackend.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/TextureCache.h"

namespace engine {

bool FrameLoop::s_dirty = true;

FrameLoop* FrameLoop::getInstance() {
    // Never destroyed: nodes released during static destruction still reach it.
    static FrameLoop* frameLoop = new FrameLoop();
    return frameLoop;
}

FrameLoop::FrameLoop()
    : _scheduler(std::make_unique<Scheduler>()),
      _actionManager(std::make_unique<ActionManager>()),
      _eventDispatcher(std::make_unique<EventDispatcher>()),
      _renderer(std::make_unique<Renderer>()),
      _textureCache(std::make_unique<TextureCache>()),
      _headless(std::make_unique<HeadlessBackend>()) {
    _backend = _headless.get();
    updateVisibleSize();
}

FrameLoop::~FrameLoop() = default;

void FrameLoop::updateVisibleSize() {
    if (_frameSize.width > 0.f && _frameSize.height > 0.f && _designSize.height > 0.f) {
        // Design height stays and width follows the frame's aspect: a 768x1366 design in a
        // 500x1000 frame shows 683x1366. With a narrowest width of 768 it becomes 768x1536, so
        // both axes keep one scale.
        _visibleSize = Size(_designSize.height * _frameSize.width / _frameSize.height, _designSize.height);
        if (_visibleSize.width < _narrowestWidth)
            _visibleSize = Size(_narrowestWidth, _narrowestWidth * _frameSize.height / _frameSize.width);
    } else {
        _visibleSize = _designSize;
    }
    markDirty();
}

void FrameLoop::setNarrowestVisibleWidth(float width) {
    // Zero, negative and NaN all switch the minimum off.
    _narrowestWidth = width > 0.f ? width : 0.f;
    updateVisibleSize();
}

void FrameLoop::setFrameSize(const Size& pixels) {
    _frameSize = pixels;
    updateVisibleSize();
}

void FrameLoop::setDesignResolutionSize(float width, float height) {
    _designSize = Size(width, height);
    updateVisibleSize();
}

Vec2 FrameLoop::convertFrameToDesign(const Vec2& p) const {
    if (_frameSize.height <= 0.f) return p;
    const float scale = _visibleSize.height / _frameSize.height;
    // Frame y runs down from the top, design y up from the bottom: at scale 2 and visible height
    // 1366, frame y 100 becomes 1166.
    return {p.x * scale, _visibleSize.height - p.y * scale};
}

Vec2 FrameLoop::convertDesignToFrame(const Vec2& p) const {
    if (_frameSize.height <= 0.f || _visibleSize.height <= 0.f) return p;
    const float scale = _frameSize.height / _visibleSize.height;
    return {p.x * scale, (_visibleSize.height - p.y) * scale};
}

void FrameLoop::runScene(Scene* scene) {
    if (!scene) return;
    if (_scene) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    _scene = scene;
    scene->onEnter();
    scene->onEntryFinished();
    markDirty();
}

void FrameLoop::replaceScene(Scene* scene) {
    if (!scene || scene == _scene) return;
    if (!_scene) {
        runScene(scene);
        return;
    }
    _eventDispatcher->cancelAllTouches();
    // Retained before the old scene's exit callbacks, which might drop the last other reference to
    // it.
    scene->retain();
    Scene* old = _scene;
    old->onExitStarted();
    old->onExit();
    old->cleanup();
    // Switched only after the old scene's cleanup, so its exit callbacks still find it as the
    // current scene.
    _scene = scene;
    // Deferred: this may run inside a callback of the old scene's own nodes.
    old->autorelease();
    scene->onEnter();
    scene->onEntryFinished();
    markDirty();
}

void FrameLoop::endScene() {
    if (!_scene) return;
    Scene* old = _scene;
    old->onExitStarted();
    old->onExit();
    old->cleanup();
    _scene = nullptr;
    old->release();
}

void FrameLoop::step(float dt) {
    // Written as a negation so that NaN becomes 0 as well as negative values; the step still
    // counts as a frame.
    if (!(dt > 0.f)) dt = 0.f;
    _scheduler->runPendingFunctions();
    _totalTime += dt;
    ++_frames;
    _actionManager->update(dt);
    _scheduler->update(dt);
    // After the updates and before drawing, so a scene replaced during this step gives up its
    // deferred reference here.
    AutoreleasePool::getInstance().drain();
    if (needsRedraw()) drawScene();
}

void FrameLoop::drawScene() {
    _renderer->beginFrame();
    if (_scene) _scene->visit(*_renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
    _renderer->endFrame();
    _backend->beginFrame(_visibleSize, _clearColor);
    _backend->execute(_renderer->getCommands());
    _backend->endFrame();
    ++_framesDrawn;
    s_dirty = false;
}

bool FrameLoop::hasWork() const {
    return s_dirty || _scheduler->hasPendingFunctions() || _actionManager->hasRunningActions() ||
           _scheduler->hasActiveTimers();
}

void FrameLoop::setRenderBackend(RenderBackend* backend) {
    // A raw pointer, not owned: the back end must stay alive until another one or nullptr is set.
    _backend = backend ? backend : _headless.get();
    markDirty();
}

void FrameLoop::reserve(size_t nodes, size_t drawCommands) {
    _actionManager->reserve(nodes);
    AutoreleasePool::getInstance().reserve(nodes);
    _renderer->reserve(drawCommands);
}

void FrameLoop::reset() {
    _eventDispatcher->cancelAllTouches();
    // Ends the scene while actions, timers and listeners still exist, so its exit callbacks can
    // use them; the calls below clear what remains.
    endScene();
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    _scheduler->clearPendingFunctions();
    _eventDispatcher->removeAllListeners();
    AutoreleasePool::getInstance().drain();
    _textureCache->removeAll();
    // A second drain, for anything autoreleased while the textures were removed.
    AutoreleasePool::getInstance().drain();
    _renderer->beginFrame();
    _renderer->endFrame();
    _totalTime = 0.0;
    _frames = 0;
    _framesDrawn = 0;
    _frameSize = Size(768.f, 1366.f);
    _designSize = Size(768.f, 1366.f);
    _narrowestWidth = 0.f;
    _frameInterval = 1.0 / 60.0;
    _contentScale = 1.f;
    _animating = true;
    _clearColor = Color4B(0, 0, 0, 255);
    _backend = _headless.get();
    updateVisibleSize();
    s_dirty = true;
}

}  // namespace engine
