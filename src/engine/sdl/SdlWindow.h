#pragma once
// Desktop display on SDL2: an off-screen drawing context (screenshots with no X
// server) and the game window with its frame loop. The loop is the one place that
// reads real time; it hands it to FrameLoop::step as dt.

#include <functional>
#include <memory>
#include <string>

#include "engine/sdl/SdlRenderBackend.h"

namespace engine {

// Draws into a frame texture of the given size. Uses SDL_VIDEODRIVER=offscreen (EGL)
// unless the environment names another video driver.
class SdlOffscreen {
public:
    static std::unique_ptr<SdlOffscreen> open(int frameWidth, int frameHeight, std::string* error);
    ~SdlOffscreen();
    SdlOffscreen(const SdlOffscreen&) = delete;
    SdlOffscreen& operator=(const SdlOffscreen&) = delete;

    SdlRenderBackend* backend() { return _backend.get(); }

private:
    SdlOffscreen() = default;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<SdlRenderBackend> _backend;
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
};

struct WindowHooks {
    std::function<void()> enterBackground;
    std::function<void()> enterForeground;
};

class SdlWindow {
public:
    static std::unique_ptr<SdlWindow> open(const WindowConfig& config, std::string* error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SdlRenderBackend* backend() { return _backend.get(); }
    float scale() const { return _scale; }

    // Runs the frame loop until the window closes or the frame count is reached;
    // either way the application enters the background before this returns.
    void run(const WindowHooks& hooks);

private:
    SdlWindow() = default;
    struct Loop;
    WindowConfig _config;
    float _scale = 1.f;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    std::unique_ptr<SdlRenderBackend> _backend;
};

// Chooses opengl, then opengles2; never the software renderer. nullptr when neither works.
SDL_Renderer* createAcceleratedRenderer(SDL_Window* window, bool vsync);

}  // namespace engine
