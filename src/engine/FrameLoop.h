#pragma once
// The frame loop's engine side: owns the running scene, the scheduler, the action
// manager, the event dispatcher, the renderer and the texture cache. Time moves
// only through step(dt); nothing here reads a clock.
//
// Design resolution, fixed-height policy: the visible area is design height high
// and height * frame.width / frame.height wide, down to a narrowest width below which
// the width stays and the height follows the frame instead; its origin is (0, 0).

#include <cstddef>
#include <memory>

#include "engine/Types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class HeadlessBackend;
class RenderBackend;
class Renderer;
class Scene;
class Scheduler;
class TextureCache;

class FrameLoop {
public:
    static FrameLoop* getInstance();

    // Starts the first scene; with a scene already running it replaces it.
    void runScene(Scene* scene);
    // At once: the old scene gets onExitStarted, onExit and cleanup and is
    // released when the autorelease pool drains (end of step); the new one gets
    // onEnter and onEntryFinished. Touches in progress are cancelled first.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _scene; }

    // Frame size in pixels (window or screen).
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return _frameSize; }
    void setDesignResolutionSize(float width, float height);
    Size getDesignResolutionSize() const { return _designSize; }
    // A frame too narrow to show this many units across at the design height shows
    // exactly this many across, and as much height as its shape gives. 0: no floor.
    void setNarrowestVisibleWidth(float width);
    float getNarrowestVisibleWidth() const { return _narrowestWidth; }
    // The visible design area after the fixed-height policy and its narrowest width.
    Size getVisibleSize() const { return _visibleSize; }
    // Frame pixels (origin top-left, y down) -> design points (origin bottom-left, y up).
    Vec2 convertFrameToDesign(const Vec2& framePixel) const;
    Vec2 convertDesignToFrame(const Vec2& designPoint) const;

    void setFrameInterval(double seconds) { _frameInterval = seconds; }
    double getFrameInterval() const { return _frameInterval; }
    // Picture pixels per design point (textures' content sizes divide by it).
    void setContentScaleFactor(float factor) {
        _contentScale = factor > 0.f ? factor : 1.f;
        markDirty();
    }
    float getContentScaleFactor() const { return _contentScale; }
    // Advisory flag for the front end's loop; step() works either way.
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }

    // One frame: queued game-thread functions, then actions, then schedules, each
    // advanced by dt; then the autorelease pool drains; then, when needsRedraw(), the
    // tree is drawn through the render back end. Every second of dt is played out
    // (timers fire for all of it): front ends clamp dt after the app was suspended.
    void step(float dt);
    // Draws the running scene now, whatever needsRedraw says.
    void drawScene();
    // Something visible changed since the last drawn frame: a shown node's geometry,
    // colour, opacity, visibility, frame or text, a child added or removed, a particle
    // step, a scene change, or markDirty() (input, the window). A frame that changes
    // is always drawn; one that does not is skipped.
    bool needsRedraw() const { return s_dirty; }
    static void markDirty() { s_dirty = true; }
    // Whether a step can change anything: a redraw pending, functions queued, actions
    // or schedules running. With none, a loop may sleep until input arrives.
    bool hasWork() const;
    // Frames drawn (by step or drawScene) since the last reset.
    unsigned long long getFramesDrawn() const { return _framesDrawn; }
    // Sum of the dt of every step since the last reset.
    double getTotalTime() const { return _totalTime; }
    unsigned long long getFrameCount() const { return _frames; }

    // nullptr restores the built-in headless back end. The back end must outlive the
    // textures it made: reset() (or purge the texture cache) before dropping it.
    void setRenderBackend(RenderBackend* backend);
    RenderBackend* getRenderBackend() const { return _backend; }
    HeadlessBackend* getHeadlessBackend() const { return _headless.get(); }
    void setClearColor(const Color4B& color) {
        _clearColor = color;
        markDirty();
    }

    // Room for `nodes` nodes with actions at once and as many autoreleased in one frame, and
    // for `drawCommands` commands in a frame: a scene that knows its busiest frames calls
    // it, so that its first ones allocate no more than later ones.
    void reserve(size_t nodes, size_t drawCommands = 0);

    Scheduler* getScheduler() const { return _scheduler.get(); }
    ActionManager* getActionManager() const { return _actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }
    TextureCache* getTextureCache() const { return _textureCache.get(); }

    // Back to a clean start: ends the scene, drops every action, schedule, listener,
    // queued function and cached texture, drains the pool, zeroes the clock and
    // restores default sizes (768 x 1366 frame and design, no narrowest width) and the
    // headless back end.
    // Not to be called from inside step().
    void reset();

private:
    FrameLoop();
    ~FrameLoop();
    void updateVisibleSize();
    void endScene();

    Scene* _scene = nullptr;
    Size _frameSize{768.f, 1366.f};
    Size _designSize{768.f, 1366.f};
    Size _visibleSize{768.f, 1366.f};
    float _narrowestWidth = 0.f;
    double _frameInterval = 1.0 / 60.0;
    float _contentScale = 1.f;
    bool _animating = true;
    double _totalTime = 0.0;
    unsigned long long _frames = 0;
    unsigned long long _framesDrawn = 0;
    Color4B _clearColor{0, 0, 0, 255};

    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actionManager;
    std::unique_ptr<EventDispatcher> _eventDispatcher;
    std::unique_ptr<Renderer> _renderer;
    std::unique_ptr<TextureCache> _textureCache;
    std::unique_ptr<HeadlessBackend> _headless;
    RenderBackend* _backend = nullptr;

    static bool s_dirty;
};

}  // namespace engine
