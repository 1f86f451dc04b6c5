#pragma once
// The one application object. The front end (desktop loop, Android glue or the
// driver) creates the frame loop, calls launch once and forwards the
// lifecycle; running the frame loop is the front end's job.

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The most recently constructed application still alive, or nullptr.
    static Application* getInstance();

    // Before the drawing surface exists (the frame size is known): a chance to start
    // loading, off the game thread, what the launch will need.
    virtual void beforeSurfaceCreated() {}
    // false: launching failed and the front end should quit.
    virtual bool launch() = 0;
    virtual void enterBackground() = 0;
    virtual void enterForeground() = 0;
    // The process may end without a background first (a phone terminating it): write
    // what a background would, and go on running.
    virtual void saveState() {}
    // The system is short of memory: drop what can be loaded again when needed.
    virtual void lowMemory() {}

    // Custom events the application dispatches: on its way into the background (listeners
    // run inside that call), and once it is back and its frame loop runs again.
    static constexpr const char* kBackgroundEvent = "ApplicationEnterBackground";
    static constexpr const char* kForegroundEvent = "ApplicationEnterForeground";
};

}  // namespace engine
