#pragma once
// One launched game for the driver: the engine set up on the headless back end (or a
// front end's drawing back end), the recording sound player, the writable directory
// and the application object, launched as the phone launches it.

#include <memory>
#include <string>
#include <vector>

#include "driver/Options.h"
#include "engine/Types.h"

namespace engine {
class Application;
class AudioPlayer;
class RecordingAudioPlayer;
class RenderBackend;
class Scene;
}

namespace driver {

class Session;

// A drawing back end that a window front end supplies (the SDL one); the driver only
// needs it to draw into and to write the current frame out.
class FrameTarget {
public:
    virtual ~FrameTarget() = default;
    virtual engine::RenderBackend* backend() = 0;
    // Writes the last drawn frame as a PNG; false with *error set when it cannot.
    virtual bool writePng(const std::string& path, std::string* error) = 0;

    // With --events sdl, input enters as the platform's own events and is handled by the
    // window's event handling; otherwise the driver hands it to the game directly.
    enum class Input { Down, Move, Up, BackDown, BackUp, Background, Foreground,
                       LowMemory, Terminating, TargetsReset, DeviceReset };
    virtual bool takesEvents() const { return false; }
    // `at`: design point of a touch. Handled before this returns.
    virtual void deliver(Input, const engine::Vec2& at) { (void)at; }
};

// Makes the off-screen target for `--backend sdl` (session.options() say the frame,
// renderer and events); nullptr when the front end is not built in (then the option is
// refused) or the target cannot open.
using FrameTargetFactory = std::unique_ptr<FrameTarget> (*)(Session& session);
void setFrameTargetFactory(FrameTargetFactory factory);
FrameTargetFactory frameTargetFactory();

// The Java side a session starts and stops: the desktop's embedded JVM (the executable
// installs it). A phone's app has its own, bound when it loaded the library.
struct JavaSide {
    bool (*start)(const Options& options, bool scripted) = nullptr;
    void (*stop)() = nullptr;
};
void setJavaSide(const JavaSide& side);

// What the platform does with a back key that nothing of the game took: Android's own
// back on a phone; none on the desktop, where the request is only counted.
using SystemBack = void (*)();
void setSystemBack(SystemBack action);

// Exit status of `vexel drive` and `vexel play` when the launch fails (the reason is one
// line on standard error, and no record has been written).
constexpr int kLaunchFailedStatus = 3;

class Session {
public:
    explicit Session(const Options& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // A window front end supplies its own drawing back end and sound player before
    // launch (neither owned; both must outlive the session). Without them the session
    // draws nothing (or into the --backend sdl target) and records sound.
    void useRenderBackend(engine::RenderBackend* backend) { externalBackend_ = backend; }
    void useAudioPlayer(engine::AudioPlayer* player) { externalAudio_ = player; }
    // The driver's Java side only reports what commands tell it to (the default); a
    // window's loads and plays its videos by itself, on the Java side's own clock.
    void setScriptedJava(bool scripted) { scriptedJava_ = scripted; }

    // Sets up files and the frame size, makes the application and tells it the drawing
    // surface comes next (a window front end calls this before opening the window).
    // False with *error (one sentence, no final stop) on failure.
    bool prepare(std::string* error);
    // Prepares (when not done yet), sets up the engine's back ends and launches the
    // application. False with *error (one sentence, no final stop) on failure.
    bool launch(std::string* error);

    void enterBackground();
    void enterForeground();
    bool inBackground() const { return background_; }
    // The game saves as at a background, without leaving the foreground (the process
    // is about to end).
    void saveNow();
    void lowMemory();
    // A back key release no listener stopped: the game saves as at any background, then
    // the platform's back follows (setSystemBack).
    void systemBack();
    int systemBackRequests() const { return systemBackRequests_; }

    const Options& options() const { return options_; }
    // The recording player; nullptr when the front end supplied a real one.
    engine::RecordingAudioPlayer* recorder() { return audio_.get(); }
    FrameTarget* frameTarget() { return target_.get(); }
    // Why there is no frame target although --backend sdl asked for one ("" otherwise).
    const std::string& frameTargetProblem() const { return targetProblem_; }
    bool javaRunning() const { return javaRunning_; }
    const std::string& dataDir() const { return dataDir_; }

    // Effect names (without ".mp3") started since the previous call, in order.
    std::vector<std::string> takeSounds();

private:
    Options options_;
    std::string dataDir_;
    bool removeDataDir_ = false;
    std::unique_ptr<engine::RecordingAudioPlayer> audio_;
    engine::AudioPlayer* externalAudio_ = nullptr;
    engine::RenderBackend* externalBackend_ = nullptr;
    std::unique_ptr<FrameTarget> target_;
    std::string targetProblem_;
    std::unique_ptr<engine::Application> app_;
    bool background_ = false;
    int systemBackRequests_ = 0;
    bool javaRunning_ = false;
    bool scriptedJava_ = true;
};

}  // namespace driver
