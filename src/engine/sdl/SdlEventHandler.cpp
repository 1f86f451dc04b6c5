/*
 * Turns SDL events into touches and back keys for the engine's dispatcher, calls to the lifecycle
 * hooks and calls to the rendering callback. drain() empties the queue through handle(), which
 * does the sorting. Three fields gate the flow: _touch names the source that owns the touch in
 * progress, _background holds off new touches and keys, and _minimized tells whether a focus gain
 * may count as a return. A quit, a window close or a false from the rendering callback merely
 * clears _running; drain() still handles the rest of the queue, and the caller has to ask
 * running().
 */
#include "engine/sdl/SdlEventHandler.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/FrameLoop.h"

namespace engine {

SdlEventHandler::SdlEventHandler(SDL_Window* window, int frameWidth, int frameHeight, const WindowHooks& hooks,
                                 std::function<bool(RenderLoss)> rendering)
    : _window(window),
      _frameWidth(frameWidth),
      _frameHeight(frameHeight),
      _hooks(hooks),
      _rendering(std::move(rendering)) {}

Vec2 SdlEventHandler::fromWindow(float x, float y) const {
    // Both sizes start at 1 and are held to at least 1, so the division never meets zero. With a
    // 1280 wide frame in a 640 wide window, a mouse x of 100 becomes 200 in the frame.
    int w = 1, h = 1;
    if (_window) SDL_GetWindowSize(_window, &w, &h);
    Vec2 frame(x * _frameWidth / std::max(1, w), y * _frameHeight / std::max(1, h));
    return FrameLoop::getInstance()->convertFrameToDesign(frame);
}

Vec2 SdlEventHandler::fromNormalized(float x, float y) const {
    // SDL gives finger positions as fractions of the window, so its size is not needed: 0.5 on a
    // 1280 wide frame is 640.
    return FrameLoop::getInstance()->convertFrameToDesign(Vec2(x * _frameWidth, y * _frameHeight));
}

void SdlEventHandler::touchEvent(int phase, const Vec2& p) {
    EventDispatcher* d = FrameLoop::getInstance()->getEventDispatcher();
    // Kept because a cancel from enterBackground() comes with no position of its own.
    _lastPoint = p;
    switch (phase) {
        case 0: d->handleTouchBegan(0, p); break;
        case 1: d->handleTouchMoved(0, p); break;
        case 2: d->handleTouchEnded(0, p); break;
        default: d->handleTouchCancelled(0, p); break;
    }
    FrameLoop::markDirty();
}

void SdlEventHandler::enterBackground() {
    // The release may never arrive once the window is left, so the touch is cancelled first,
    // before the hook runs.
    if (_touch != Source::None) {
        touchEvent(3, _lastPoint);
        _touch = Source::None;
    }
    // Minimising can bring both a minimise and a focus loss; the hook runs for the first alone.
    if (_background) return;
    _background = true;
    if (_hooks.enterBackground) _hooks.enterBackground();
}

void SdlEventHandler::enterForeground() {
    if (!_background) return;
    _background = false;
    if (_hooks.enterForeground) _hooks.enterForeground();
    FrameLoop::markDirty();
}

void SdlEventHandler::key(bool down) {
    const bool stopped = FrameLoop::getInstance()->getEventDispatcher()->handleKey(KeyCode::BACK, down);
    FrameLoop::markDirty();
    // Android acts on the release; so does the game's own back.
    if (!down && !stopped && _hooks.systemBack) _hooks.systemBack();
}

void SdlEventHandler::renderLoss(RenderLoss what) {
    // With no callback set, the loss counts as handled and the loop goes on.
    if (_rendering && !_rendering(what)) _running = false;
    FrameLoop::markDirty();
}

void SdlEventHandler::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: _running = false; break;
        // A phone's lifecycle; the DID/WILL halves around these carry nothing more.
        case SDL_APP_WILLENTERBACKGROUND: enterBackground(); break;
        case SDL_APP_DIDENTERFOREGROUND: enterForeground(); break;
        case SDL_APP_TERMINATING:
            if (_hooks.terminating) _hooks.terminating();
            break;
        case SDL_APP_LOWMEMORY:
            // The renderer's trim comes before the game's own hook.
            renderLoss(RenderLoss::LowMemory);
            if (_hooks.lowMemory) _hooks.lowMemory();
            break;
        case SDL_RENDER_TARGETS_RESET: renderLoss(RenderLoss::TargetsReset); break;
        case SDL_RENDER_DEVICE_RESET: renderLoss(RenderLoss::DeviceReset); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: _running = false; break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    _minimized = true;
                    enterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    _minimized = false;
                    enterForeground();
                    renderLoss(RenderLoss::WindowPixels);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST: enterBackground(); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    // A minimised window stays in the background until it is restored, even if it
                    // gains focus.
                    if (!_minimized) enterForeground();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_SIZE_CHANGED: renderLoss(RenderLoss::WindowPixels); break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // SDL also reports touches as mouse events under this id; taking them would deliver a
            // finger twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (_touch != Source::None || _background) break;
            _touch = Source::Mouse;
            touchEvent(0, fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || _touch != Source::Mouse) break;
            touchEvent(1, fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (_touch != Source::Mouse) break;
            // Cleared before the dispatch, so a listener that leads to enterBackground() finds no
            // touch left to cancel.
            _touch = Source::None;
            touchEvent(2, fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_FINGERDOWN:
            if (_touch != Source::None || _background) break;
            _touch = Source::Finger;
            // Motion and release must match this id: if finger 7 is down, lifting finger 8 leaves
            // the touch as it is.
            _finger = e.tfinger.fingerId;
            touchEvent(0, fromNormalized(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            if (_touch != Source::Finger || e.tfinger.fingerId != _finger) break;
            touchEvent(1, fromNormalized(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_FINGERUP:
            if (_touch != Source::Finger || e.tfinger.fingerId != _finger) break;
            _touch = Source::None;
            touchEvent(2, fromNormalized(e.tfinger.x, e.tfinger.y));
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, so a held key gives a single press.
            if (e.key.repeat || _background) break;
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) key(e.type == SDL_KEYDOWN);
            break;
        default: break;
    }
}

int SdlEventHandler::drain() {
    SDL_Event e;
    int n = 0;
    while (SDL_PollEvent(&e)) {
        handle(e);
        ++n;
    }
    return n;
}

}  // namespace engine
