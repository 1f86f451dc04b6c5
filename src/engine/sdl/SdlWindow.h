#pragma once
// Desktop display on SDL2: an off-screen drawing context (screenshots with no X
// server) and the game window with its frame loop. The loop is the one place that
// reads real time; it hands it to FrameLoop::step as dt.

#include <functional>
#include <memory>
#include <string>

#include "engine/sdl/HeapReserve.h"
#include "engine/sdl/SdlEventHandler.h"
#include "engine/sdl/SdlRenderBackend.h"

namespace engine {

// The renderer by the name of its SDL driver ("opengl", "opengles2"); "" chooses
// opengl, then opengles2, never the software renderer. Asked for by index, so SDL
// ignores SDL_RENDER_DRIVER. nullptr when none works.
SDL_Renderer* createAcceleratedRenderer(SDL_Window* window, bool vsync, const std::string& driver = "");
// "gl" -> "opengl", "gles2" -> "opengles2", "" -> ""; nullptr for any other name.
const char* rendererDriverName(const std::string& shortName);

// Draws into a frame texture of the given size. Uses SDL_VIDEODRIVER=offscreen (EGL)
// unless the environment names another video driver.
class SdlOffscreen {
public:
    static std::unique_ptr<SdlOffscreen> open(int frameWidth, int frameHeight, std::string* error,
                                              const std::string& driver = "");
    ~SdlOffscreen();
    SdlOffscreen(const SdlOffscreen&) = delete;
    SdlOffscreen& operator=(const SdlOffscreen&) = delete;

    SdlRenderBackend* backend() { return _backend.get(); }
    SDL_Window* window() { return _window; }
    // Restores or trims what the renderer holds (SdlEventHandler's `rendering`).
    bool renderLoss(RenderLoss what);

private:
    SdlOffscreen() = default;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::string _driver;
    std::unique_ptr<SdlRenderBackend> _backend;
};

// Keeps SDL's video (and events) up while it lives, so that what opens and closes in
// between (the display query, the window) finds it started. A launch starts it before
// anything else: the display's set-up then does not run beside the picture decodes.
class SdlVideo {
public:
    SdlVideo() = default;
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;
    // False with *error when SDL's video cannot start.
    bool start(std::string* error);

private:
    bool _started = false;
};

struct WindowConfig {
    int frameWidth = 1080;
    int frameHeight = 1920;
    float scale = 0.f;       // window pixels per frame pixel; 0 fits the desktop
    int quitAfterFrames = 0; // 0: until closed
    bool reportFirstFrame = false;  // one line on stderr once the first frame is shown
    std::string title = "Vexel";
    // Drawing-surface bits asked of GL before the window exists; a request the system
    // cannot meet falls back to SDL's defaults.
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8;
    int depthBits = 0, stencilBits = 0, multisampling = 0;
    bool fullscreen = false;  // a phone's: the whole display
    std::string renderer;     // SDL driver name, "" for the default choice
    // Released once the window exists, right before its renderer is made (not owned).
    HeapReserve* reserve = nullptr;
};

class SdlWindow {
public:
    static std::unique_ptr<SdlWindow> open(const WindowConfig& config, std::string* error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SdlRenderBackend* backend() { return _backend.get(); }
    float scale() const { return _scale; }
    // The first display's size in pixels (a phone's screen), for a fullscreen frame.
    static bool displayPixels(int* width, int* height, std::string* error);

    // Runs the frame loop until the window closes or the frame count is reached;
    // either way the application enters the background before this returns.
    void run(const WindowHooks& hooks);

    // Restores or trims what the renderer holds (SdlEventHandler's `rendering`).
    bool renderLoss(RenderLoss what);

private:
    SdlWindow() = default;
    WindowConfig _config;
    float _scale = 1.f;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<SdlRenderBackend> _backend;
};

}  // namespace engine
