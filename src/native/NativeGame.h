#pragma once
// The game as a phone's front end runs it: the application launched on a chosen drawing
// back end, then driven by the front end's frame loop, touches, keys and lifecycle. Plain
// C++ with no JNI: the Android library's native methods (src/android) forward to it.
// Every call is made on the game thread (the front end's render thread); reports from
// Java threads reach the game through the engine's game-thread queue, run by frame().

#include <memory>
#include <string>

namespace engine {
class Application;
}

class NativeGame {
public:
    NativeGame();
    ~NativeGame();
    NativeGame(const NativeGame&) = delete;
    NativeGame& operator=(const NativeGame&) = delete;

    struct Launch {
        std::string backend = "headless";  // "headless": draws nothing (checks, tests)
        int width = 0, height = 0;         // the view in pixels
        std::string assetsDir;             // the application data (art folders, sound, res)
        std::string dataDir;               // the writable directory (store, settings)
        std::string language;              // the device language; "" keeps the platform's
    };
    // Launches the application (a running one is stopped first). False, with nothing
    // running, for an unknown back end, a view without pixels, a missing assets folder or
    // writable directory, or a launch that fails.
    bool start(const Launch& launch);
    // Ends the application and forgets its caches, so that a later start is fresh.
    void stop();
    bool running() const { return app_ != nullptr; }

    // One frame of `seconds` (at most kMaxStep are played out: a thread that stalled
    // does not fast-forward the game). True when the frame was drawn; false when nothing
    // changed, or while the game is paused or not running.
    bool frame(float seconds);
    static constexpr float kMaxStep = 0.25f;

    // Touch actions, as Android's MotionEvent numbers them (masked action).
    enum TouchAction { kDown = 0, kUp = 1, kMove = 2, kCancel = 3, kPointerDown = 5, kPointerUp = 6 };
    // A touch of pointer `id` at (x, y) in view pixels, origin top left, y down. Other
    // actions are ignored.
    void touch(int action, int id, float x, float y);
    // A key by Android's key code: KEYCODE_BACK (4) and KEYCODE_MENU (82); others are ignored.
    void key(int androidKeyCode, bool down);
    static constexpr int kKeyBack = 4;
    static constexpr int kKeyMenu = 82;

    // The activity leaves the screen (the play scene saves its game) and comes back.
    // Each is ignored when the game is already in that state.
    void pause();
    void resume();
    bool paused() const { return paused_; }

private:
    std::unique_ptr<engine::Application> app_;
    bool paused_ = false;
};
