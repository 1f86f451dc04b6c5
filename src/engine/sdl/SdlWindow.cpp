/*
 * Brings up SDL video, opens either a hidden window for off-screen drawing or the visible game
 * window, and runs the frame loop on the latter. Both open functions go the same way: take a
 * reference on SDL's video subsystem, create a window, pick an accelerated renderer, then wrap it
 * in a render backend. A failure on the way returns nullptr, and the half-built object's
 * destructor undoes what was done. The driver name actually obtained is remembered, so that a
 * renderer lost later is made again on the same driver. Backend, renderer, window and subsystem
 * are released in that order.
 */
#include "engine/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/FrameLoop.h"

namespace engine {

// An empty name and an unknown one give different results: "" can be passed on as the default
// choice, while nullptr must be checked for before it is turned into a std::string.
const char* rendererDriverName(const std::string& shortName) {
    if (shortName.empty()) return "";
    if (shortName == "gl") return "opengl";
    if (shortName == "gles2") return "opengles2";
    return nullptr;
}

SDL_Renderer* createAcceleratedRenderer(SDL_Window* window, bool vsync, const std::string& driver) {
    // Naming a driver turns SDL's own command batching off unless asked for.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    std::vector<std::string> wanted{"opengl", "opengles2"};
    if (!driver.empty()) wanted = {driver};
    // The wanted names form the outer loop, so their order decides and not the order in which SDL
    // lists its drivers. A driver that is listed but cannot create a renderer does not end the
    // search; the next match is tried.
    for (const std::string& name : wanted) {
        for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
            SDL_RendererInfo info;
            if (SDL_GetRenderDriverInfo(i, &info) != 0 || name != info.name) continue;
            if (SDL_Renderer* r = SDL_CreateRenderer(window, i, flags)) return r;
        }
    }
    return nullptr;
}

namespace {

// The renderer made again on the same window after the GL context was lost.
bool replaceRenderer(SDL_Window* window, SDL_Renderer*& renderer, SdlRenderBackend* backend, bool vsync,
                     const std::string& driver, RenderLoss what) {
    // The first three cases keep the renderer and only have the backend repair or trim its
    // contents. Only DeviceReset goes on to the replacement below.
    switch (what) {
        case RenderLoss::LowMemory: backend->dropScratch(); return true;
        case RenderLoss::TargetsReset: backend->restoreTargets(); return true;
        case RenderLoss::WindowPixels: backend->forgetWindowPixels(); return true;
        case RenderLoss::DeviceReset: break;
    }
    // The backend lets go first, because destroying an SDL renderer also frees its textures. The
    // renderer is passed by reference, so the owner's member takes the new pointer and its
    // destructor frees the right one.
    backend->loseDevice();
    SDL_DestroyRenderer(renderer);
    renderer = createAcceleratedRenderer(window, vsync, driver);
    return backend->restoreDevice(renderer);
}

std::string rendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "";
}


// SDL counts subsystem references, so every successful call here needs exactly one
// SDL_QuitSubSystem with the same flags. A failed call needs none.
bool initVideo(std::string* error) {
    if (!std::getenv("XDG_RUNTIME_DIR")) setenv("XDG_RUNTIME_DIR", "/tmp", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (error) *error = std::string("SDL video: ") + SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace

bool SdlVideo::start(std::string* error) {
    // A repeated start takes no second reference, which matches the single release in the
    // destructor. After a failure the flag stays false, so start can be called again.
    if (_started) return true;
    _started = initVideo(error);
    return _started;
}

SdlVideo::~SdlVideo() {
    if (_started) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::unique_ptr<SdlOffscreen> SdlOffscreen::open(int frameWidth, int frameHeight, std::string* error,
                                                  const std::string& driver) {
    // Must be set before initVideo, since SDL chooses its video driver while the subsystem starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!initVideo(error)) return nullptr;
    // From here the object owns the subsystem reference, so the early returns below need no
    // clean-up of their own. Before this point a return must not create it, or its destructor
    // would release a reference never taken.
    std::unique_ptr<SdlOffscreen> o(new SdlOffscreen());
    // Nothing is drawn on the hidden window (frames go to the frame texture): its surface
    // needs no depth buffer, which the driver would clear, and so keep, at the frame's size.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    o->_window = SDL_CreateWindow("vexel offscreen", 0, 0, frameWidth, frameHeight,
                                  SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (o->_window) o->_renderer = createAcceleratedRenderer(o->_window, false, driver);
    // Also catches a window that could not be created, as the renderer is then still null.
    if (!o->_renderer) {
        if (error)
            *error = (driver.empty() ? std::string("no opengl or opengles2 renderer: ")
                                     : "no " + driver + " renderer: ") + SDL_GetError();
        return nullptr;
    }
    o->_driver = rendererName(o->_renderer);
    o->_backend = std::make_unique<SdlRenderBackend>(o->_renderer, true, frameWidth, frameHeight);
    if (!o->_backend->isUsable()) {
        if (error) *error = "the renderer cannot draw clipping (custom blend modes or targets missing)";
        return nullptr;
    }
    return o;
}

bool SdlOffscreen::renderLoss(RenderLoss what) {
    return replaceRenderer(_window, _renderer, _backend.get(), false, _driver, what);
}

SdlOffscreen::~SdlOffscreen() {
    // The backend works on the renderer, so it goes while the renderer still exists.
    _backend.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlWindow::displayPixels(int* width, int* height, std::string* error) {
    if (!initVideo(error)) return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
        if (error) *error = std::string("no display size: ") + SDL_GetError();
        // Released only after the message is built, so that shutting down cannot disturb SDL's
        // error text.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    *width = mode.w;
    *height = mode.h;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return true;
}

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowConfig& config, std::string* error) {
    // The back key reaches the game instead of finishing the activity; the game asks
    // for the system's back itself where nothing of it takes the key.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (!initVideo(error)) return nullptr;
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    w->_config = config;
    float scale = config.scale;
    if (config.fullscreen) scale = 1.f;
    // Fits the window into 92% of the usable desktop, never enlarging it. A 1080x1920 frame on a
    // usable 1920x1040 gives ratios of about 1.636 and 0.498; the smaller wins, and the window
    // becomes 538x957. Without usable bounds the scale stays 1.
    if (scale <= 0.f) {
        SDL_Rect usable;
        scale = 1.f;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
            scale = std::min({1.f, 0.92f * usable.w / config.frameWidth, 0.92f * usable.h / config.frameHeight});
    }
    w->_scale = scale;
    int width = std::max(1, static_cast<int>(config.frameWidth * scale + 0.5f));
    int height = std::max(1, static_cast<int>(config.frameHeight * scale + 0.5f));
    // The first pass asks for the configured surface bits, the second takes SDL's defaults. GL
    // attributes are read when a window is created, so each pass needs a new window.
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
        const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (config.fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
        w->_window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                      height, flags);
        // The renderer makes the surface's depth and stencil buffers: on the reserve's pages.
        if (config.reserve) config.reserve->release();
        if (w->_window) w->_renderer = createAcceleratedRenderer(w->_window, true, config.renderer);
        if (w->_renderer) break;
        if (w->_window) SDL_DestroyWindow(w->_window);
        // Cleared so that the destructor does not destroy the same window again when the second
        // pass fails too.
        w->_window = nullptr;
    }
    if (!w->_renderer) {
        if (error)
            *error = (config.renderer.empty() ? std::string("no opengl or opengles2 renderer: ")
                                              : "no " + config.renderer + " renderer: ") + SDL_GetError();
        return nullptr;
    }
    w->_config.renderer = rendererName(w->_renderer);
    // The reserve belongs to the caller and may not outlive this call, so the stored copy of the
    // configuration drops its pointer.
    w->_config.reserve = nullptr;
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

bool SdlWindow::renderLoss(RenderLoss what) {
    return replaceRenderer(_window, _renderer, _backend.get(), true, _config.renderer, what);
}

void SdlWindow::run(const WindowHooks& hooks) {
    SdlEventHandler loop(_window, _config.frameWidth, _config.frameHeight, hooks,
                         [this](RenderLoss what) { return renderLoss(what); });
    FrameLoop* frameLoop = FrameLoop::getInstance();
    // Wakes an idle loop now and then for work queued from other threads.
    const Uint32 kIdleWaitMs = 100;
    const double kMaxStep = 0.25;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    int frames = 0;
    bool firstShown = false;
    FrameLoop::markDirty();
    while (loop.running()) {
        double interval = frameLoop->getFrameInterval();
        bool active = !loop.inBackground() && frameLoop->isAnimating();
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
        while (got) {
            loop.handle(e);
            got = SDL_PollEvent(&e);
        }
        if (!loop.running()) break;

        Uint64 start = SDL_GetPerformanceCounter();
        double dt = (start - last) / freq;
        // Updated before the background check below, so time spent there does not pile up into one
        // large step on return.
        last = start;
        // Time spent waiting while nothing ran is not played out.
        if (waited) dt = std::min(dt, interval);
        // Caps the step after a stall: a two-second hang advances the game by 0.25 s.
        dt = std::min(dt, kMaxStep);
        // Asked afresh instead of reusing `active`, because the events just handled may have
        // changed either answer.
        if (loop.inBackground() || !frameLoop->isAnimating()) continue;

        int drawnBefore = _backend->framesDrawn();
        frameLoop->step(static_cast<float>(dt));
        // Counts steps, whether or not they drew anything, so quitAfterFrames is a limit on steps.
        ++frames;
        if (!firstShown && _backend->framesDrawn() != drawnBefore) {
            firstShown = true;
            if (_config.reportFirstFrame) {
                std::fprintf(stderr, "vexel: first frame shown\n");
                std::fflush(stderr);
            }
            if (hooks.firstFrameShown) hooks.firstFrameShown();
        }
        if (_config.quitAfterFrames > 0 && frames >= _config.quitAfterFrames) break;

        // Vsync usually paces the loop; where it does not (a virtual display), wait out
        // the rest of the frame interval, waking early for input.
        double spent = (SDL_GetPerformanceCounter() - start) / freq;
        double rest = interval - spent;
        // With a null event SDL leaves the input in the queue for the next pass to poll. At an
        // interval of 16.67 ms with 5 ms spent, the wait is 11 ms; rests of a millisecond or less
        // are skipped.
        if (rest > 0.001) SDL_WaitEventTimeout(nullptr, static_cast<int>(rest * 1000.0));
    }
    loop.enterBackground();
}

}  // namespace engine
