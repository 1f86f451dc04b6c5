/*
 * Brings up SDL video with an OpenGL or OpenGL ES renderer, either hidden for off-screen drawing
 * or in a visible window, and drives the game loop in the latter. Both open() functions create the
 * window, then the renderer, then the back end, and the destructors undo that in reverse because
 * the back end draws through a renderer it does not own. In run(), queued events go through
 * Loop::handle, which turns mouse and finger input into a single touch; then FrameLoop::step
 * receives the measured time. The background flag set by the events decides whether stepping
 * happens at all.
 */
#include "engine/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/FrameLoop.h"

namespace engine {

// The outer loop over names sets the preference, whatever order SDL lists its drivers in. A driver
// that is listed but fails to create a renderer is passed over and the search goes on. The caller
// owns the result.
SDL_Renderer* createAcceleratedRenderer(SDL_Window* window, bool vsync) {
    // Naming a driver turns SDL's own command batching off unless asked for.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // Target textures are required because the back end draws into layers and, off screen, into
    // its frame texture.
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    for (const char* wanted : {"opengl", "opengles2"}) {
        for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) != 0 || SDL_strcmp(info.name, wanted) != 0) continue;
            if (SDL_Renderer* r = SDL_CreateRenderer(window, i, flags)) return r;
        }
    }
    return nullptr;
}

namespace {

// SDL counts subsystem starts, so a success here has to be matched by one SDL_QuitSubSystem; the
// two destructors do that.
bool initVideo(std::string* error) {
    // Set before SDL starts, so that a video driver reading the variable during start-up finds it.
    // A value already present is kept.
    if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<SdlOffscreen> SdlOffscreen::open(int frameWidth, int frameHeight, std::string* error) {
    // This has to come before initVideo, where SDL picks its video driver.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!initVideo(error)) return nullptr;
    // The object exists as soon as video is up, so every early return below runs the destructor,
    // which skips null members and balances the subsystem start. Plain new is used because
    // make_unique cannot reach the private constructor.
    std::unique_ptr<SdlOffscreen> o(new SdlOffscreen());
    o->_window = SDL_CreateWindow("vexel offscreen", 0, 0, frameWidth, frameHeight,
                                  SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (o->_window) o->_renderer = createAcceleratedRenderer(o->_window, false);
    if (!o->_renderer) {
        if (error) *error = std::string("no opengl or opengles2 renderer: ") + SDL_GetError();
        return nullptr;
    }
    o->_backend = std::make_unique<SdlRenderBackend>(o->_renderer, true, frameWidth, frameHeight);
    if (!o->_backend->isUsable()) {
        if (error) *error = "the renderer cannot draw clipping (custom blend modes or targets missing)";
        return nullptr;
    }
    return o;
}

SdlOffscreen::~SdlOffscreen() {
    // The back end goes first: it must not outlive the renderer it was given.
    _backend.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowConfig& config, std::string* error) {
    if (!initVideo(error)) return nullptr;
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->_config = config;
    float scale = config.scale;
    // Without a given scale the frame is shrunk to fit 92% of the usable desktop, and never
    // enlarged. A 1080x1920 frame on a usable area of 1920x1040 gives min(1, 1.636, 0.498) =
    // 0.498, hence a window of 538x957. If the bounds cannot be read, the scale stays 1.
    if (scale <= 0.f) {
        SDL_Rect usable;
        scale = 1.f;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
            scale = std::min({1.f, 0.92f * usable.w / config.frameWidth, 0.92f * usable.h / config.frameHeight});
    }
    w->_scale = scale;
    // Adding 0.5 rounds to the nearest pixel, and the lower bound of 1 keeps a tiny scale from
    // asking for an empty window.
    int width = std::max(1, static_cast<int>(config.frameWidth * scale + 0.5f));
    int height = std::max(1, static_cast<int>(config.frameHeight * scale + 0.5f));
    // The first pass asks for the configured surface bits, the second takes SDL's defaults. GL
    // attributes take effect when a window is created, so the second pass needs a new window and
    // not just another renderer.
    for (bool asked : {true, false}) {
        SDL_GL_ResetAttributes();
        if (asked) {
            SDL_GL_SetAttribute(SDL_GL_RED_SIZE, config.redBits);
            SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, config.greenBits);
            SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, config.blueBits);
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, config.alphaBits);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, config.depthBits);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, config.stencilBits);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, config.multisampling > 0 ? 1 : 0);
            SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, std::max(0, config.multisampling));
        }
        w->_window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                      height, SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
        if (w->_window) w->_renderer = createAcceleratedRenderer(w->_window, true);
        if (w->_renderer) break;
        // A window left without a renderer is dropped before the retry. Clearing the pointer keeps
        // the destructor from destroying it again if the second attempt also fails.
        if (w->_window) SDL_DestroyWindow(w->_window);
        w->_window = nullptr;
    }
    if (!w->_renderer) {
        if (error) *error = std::string("no opengl or opengles2 renderer: ") + SDL_GetError();
        return nullptr;
    }
    w->_backend = std::make_unique<SdlRenderBackend>(w->_renderer, false, width, height);
    if (!w->_backend->isUsable()) {
        if (error) *error = "the renderer cannot draw clipping (custom blend modes or targets missing)";
        return nullptr;
    }
    return w;
}

SdlWindow::~SdlWindow() {
    _backend.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

// One touch at a time, from the mouse's left button or the first finger down.
struct SdlWindow::Loop {
    // The aggregate is filled by position in run(), so adding or reordering fields here means
    // changing that initialiser too.
    SdlWindow& window;
    const WindowHooks& hooks;
    FrameLoop* frameLoop = FrameLoop::getInstance();
    bool running = true;
    bool background = false;
    // Kept apart from background because focus can be gained while the window is still minimized,
    // and that must not resume the game.
    bool minimized = false;
    // The device that owns the current touch. Until it returns to None, presses from any other
    // source are ignored.
    enum class Source { None, Mouse, Finger } touch = Source::None;
    // Meaningful only while touch is Finger.
    SDL_FingerID finger = 0;
    Vec2 lastPoint;

    // Goes from window to frame to design coordinates. With a 540x960 window and a 1080x1920
    // frame, x = 270 becomes 540 in the frame. The size is asked for on each call, so the mapping
    // follows the window's current size.
    Vec2 fromWindow(float x, float y) const {
        int w = 1, h = 1;
        SDL_GetWindowSize(window._window, &w, &h);
        Vec2 frame(x * window._config.frameWidth / std::max(1, w), y * window._config.frameHeight / std::max(1, h));
        return frameLoop->convertFrameToDesign(frame);
    }
    // SDL reports fingers as fractions of the window from 0 to 1, so the window size drops out
    // here.
    Vec2 fromNormalized(float x, float y) const {
        return frameLoop->convertFrameToDesign(Vec2(x * window._config.frameWidth, y * window._config.frameHeight));
    }

    // Phases are 0 began, 1 moved, 2 ended, anything else cancelled. The touch id is always 0, as
    // one touch exists at a time. The point is remembered because a cancel has no position of its
    // own.
    void touchEvent(int phase, const Vec2& p) {
        EventDispatcher* d = frameLoop->getEventDispatcher();
        lastPoint = p;
        switch (phase) {
            case 0: d->handleTouchBegan(0, p); break;
            case 1: d->handleTouchMoved(0, p); break;
            case 2: d->handleTouchEnded(0, p); break;
            default: d->handleTouchCancelled(0, p); break;
        }
        FrameLoop::markDirty();
    }

    void enterBackground() {
        // A touch still down is cancelled before the hook runs, since its release may never arrive
        // once the window has lost focus.
        if (touch != Source::None) {
            touchEvent(3, lastPoint);
            touch = Source::None;
        }
        // Losing focus and being minimized often come as a pair; this check makes the hook run
        // once for both.
        if (background) return;
        background = true;
        if (hooks.enterBackground) hooks.enterBackground();
    }
    // Mirrors enterBackground: it does nothing unless the background was entered. The redraw
    // request makes the picture current again.
    void enterForeground() {
        if (!background) return;
        background = false;
        if (hooks.enterForeground) hooks.enterForeground();
        FrameLoop::markDirty();
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: running = false; break;
            case SDL_APP_WILLENTERBACKGROUND: enterBackground(); break;
            case SDL_APP_DIDENTERFOREGROUND: enterForeground(); break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: running = false; break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        minimized = true;
                        enterBackground();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        minimized = false;
                        enterForeground();
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: enterBackground(); break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        // While minimized, only the restore event brings the game back.
                        if (!minimized) enterForeground();
                        break;
                    // The window's contents may be lost or of the wrong size after these, so a
                    // redraw is asked for even if the scene has not changed.
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_SIZE_CHANGED: FrameLoop::markDirty(); break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL also sends made-up mouse events for fingers, under this id. Without the
                // test, one tap would arrive through both the mouse and the finger cases.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                if (touch != Source::None || background) break;
                touch = Source::Mouse;
                touchEvent(0, fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || touch != Source::Mouse) break;
                touchEvent(1, fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                if (touch != Source::Mouse) break;
                // Ownership is given up before the handlers run, so the touch already counts as
                // finished and cannot be cancelled after it has ended.
                touch = Source::None;
                touchEvent(2, fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                break;
            case SDL_FINGERDOWN:
                if (touch != Source::None || background) break;
                touch = Source::Finger;
                finger = e.tfinger.fingerId;
                touchEvent(0, fromNormalized(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                // Other fingers are ignored for as long as the first stays down, even if they move
                // or lift.
                if (touch != Source::Finger || e.tfinger.fingerId != finger) break;
                touchEvent(1, fromNormalized(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (touch != Source::Finger || e.tfinger.fingerId != finger) break;
                touch = Source::None;
                touchEvent(2, fromNormalized(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat is dropped so that holding a key gives one press and one release.
                if (e.key.repeat || background) break;
                if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                    frameLoop->getEventDispatcher()->handleKey(KeyCode::BACK, e.type == SDL_KEYDOWN);
                    FrameLoop::markDirty();
                }
                break;
            default: break;
        }
    }
};

void SdlWindow::run(const WindowHooks& hooks) {
    Loop loop{*this, hooks, FrameLoop::getInstance(), true, false, false, Loop::Source::None, 0, Vec2()};
    FrameLoop* frameLoop = loop.frameLoop;
    // Wakes an idle loop now and then for work queued from other threads.
    const Uint32 kIdleWaitMs = 100;
    // Longest time one step may advance, in seconds. After a two-second stall the game moves on by
    // 0.25 s instead of jumping.
    const double kMaxStep = 0.25;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    int frames = 0;
    bool firstShown = false;
    // Makes sure the first pass has something to draw.
    FrameLoop::markDirty();
    while (loop.running) {
        double interval = frameLoop->getFrameInterval();
        // In the background, or with animation stopped, the loop falls back to waiting for events
        // and uses almost no processor time. With a frame limit set, an active loop counts as busy
        // even without work, so the count is reached at normal pace.
        bool active = !loop.background && frameLoop->isAnimating();
        // Steps run at the frame interval while anything can change; each draws only
        // when something visible did.
        bool busy = active && (frameLoop->hasWork() || _config.quitAfterFrames > 0);
        SDL_Event e;
        bool waited = false;
        int got;
        if (busy) {
            got = SDL_PollEvent(&e);
        } else {
            got = SDL_WaitEventTimeout(&e, kIdleWaitMs);
            waited = true;
        }
        // The whole queue is emptied before stepping, so one step sees all the input that has
        // arrived.
        while (got) {
            loop.handle(e);
            got = SDL_PollEvent(&e);
        }
        if (!loop.running) break;

        // Time runs from one start to the next and is noted even on passes that do not step, so
        // time spent in the background does not pile up into the first step afterwards.
        Uint64 start = SDL_GetPerformanceCounter();
        double dt = (start - last) / freq;
        last = start;
        // Time spent waiting while nothing ran is not played out.
        if (waited) dt = std::min(dt, interval);
        dt = std::min(dt, kMaxStep);
        if (loop.background || !frameLoop->isAnimating()) continue;

        // A step may draw nothing, so the first frame is recognised by the back end's counter
        // changing across the step.
        int drawnBefore = _backend->framesDrawn();
        frameLoop->step(static_cast<float>(dt));
        // Counts steps, drawn or not; quitAfterFrames is compared with this.
        ++frames;
        if (!firstShown && _backend->framesDrawn() != drawnBefore) {
            firstShown = true;
            if (_config.reportFirstFrame) {
                std::fprintf(stderr, "vexel: first frame shown\n");
                std::fflush(stderr);
            }
        }
        if (_config.quitAfterFrames > 0 && frames >= _config.quitAfterFrames) break;

        // Vsync usually paces the loop; where it does not (a virtual display), wait out
        // the rest of the frame interval, waking early for input.
        double spent = (SDL_GetPerformanceCounter() - start) / freq;
        double rest = interval - spent;
        // With a null event SDL leaves the event in the queue, so the next pass still handles it.
        // At a 16.7 ms interval with 4 ms spent, the wait is at most 12 ms.
        if (rest > 0.001) SDL_WaitEventTimeout(nullptr, static_cast<int>(rest * 1000.0));
    }
    // Also cancels a touch still held; the hook is not run again if the game was already in the
    // background.
    loop.enterBackground();
}

}  // namespace engine
