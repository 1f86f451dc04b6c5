#pragma once
// What the window does with SDL's events, on the desktop and on a phone alike: touches
// from the mouse or the first finger, the back key (SDLK_AC_BACK; Escape on the
// desktop), the application's lifecycle as SDL reports it (SDL_APP_* on a phone,
// minimise and focus on the desktop), low memory and the GL context's resets. The
// driver feeds it the same events through SDL's queue.

#include <functional>

#include "engine/Types.h"

union SDL_Event;
struct SDL_Window;

namespace engine {

struct WindowHooks {
    std::function<void()> enterBackground;  // the game saves
    std::function<void()> enterForeground;
    std::function<void()> terminating;      // the process may end at any moment: save
    std::function<void()> lowMemory;        // drop what can be loaded again
    // A back key release that no listener stopped: the platform's own back follows.
    std::function<void()> systemBack;
    // Once, right after the first frame is presented (the window's loop only): work that
    // nothing before it needs waits for it.
    std::function<void()> firstFrameShown;
};

// WindowPixels: the window was shown, exposed or resized, so what it shows may not be
// the last frame any more.
enum class RenderLoss { TargetsReset, DeviceReset, LowMemory, WindowPixels };

class SdlEventHandler {
public:
    // Touch positions are taken in the window's size (mouse) or normalised to it
    // (fingers) and scaled to the frame. `rendering` restores or trims what the
    // renderer holds; false from it (nothing can be drawn any more) ends the loop.
    SdlEventHandler(SDL_Window* window, int frameWidth, int frameHeight, const WindowHooks& hooks,
                    std::function<bool(RenderLoss)> rendering);

    void handle(const SDL_Event& e);
    // Handles every event waiting in SDL's queue; returns how many there were.
    int drain();

    bool running() const { return _running; }
    bool inBackground() const { return _background; }
    // Leaves the foreground (once), cancelling a touch in progress.
    void enterBackground();
    void enterForeground();

private:
    Vec2 fromWindow(float x, float y) const;
    Vec2 fromNormalized(float x, float y) const;
    void touchEvent(int phase, const Vec2& p);
    void key(bool down);
    void renderLoss(RenderLoss what);

    SDL_Window* _window;
    int _frameWidth, _frameHeight;
    WindowHooks _hooks;
    std::function<bool(RenderLoss)> _rendering;
    bool _running = true;
    bool _background = false;
    bool _minimized = false;
    // One touch at a time, from the mouse's left button or the first finger down.
    enum class Source { None, Mouse, Finger } _touch = Source::None;
    long long _finger = 0;
    Vec2 _lastPoint;
};

}  // namespace engine
