#pragma once
// `vexel drive`: reads one command per line, runs it against the launched game on
// the engine's frame loop, and answers every command with one line of JSON.
// Time moves only through frames / wait / settle (one frame is 1/60 s).

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "driver/Json.h"
#include "driver/Options.h"
#include "engine/Types.h"

namespace engine {
class Node;
class Scene;
}

namespace driver {

class FrameTarget;
class Session;
class JsonWriter;

// What a command answers: ok with extra fields, or a failure sentence.
struct Answer {
    bool ok = true;
    std::string error;
    Json fields = Json::object();  // members after "ok", may be empty

    static Answer failure(std::string sentence) {
        Answer a;
        a.ok = false;
        a.error = std::move(sentence);
        return a;
    }
    std::string line() const;
};

// Splits a command line into words (spaces and tabs).
std::vector<std::string> splitWords(const std::string& line);

class Driver {
public:
    explicit Driver(Session& session);

    // Reads commands until `quit` or end of input; returns the exit status.
    int run(std::istream& in, std::ostream& out, bool strict);
    // Runs one command line; sets *quit for `quit`.
    Answer execute(const std::string& line, bool* quit);

    static constexpr float kFrame = 1.f / 60.f;

private:
    Answer cmdFrames(const std::vector<std::string>& w);
    Answer cmdWait(const std::vector<std::string>& w);
    Answer cmdSettle(const std::vector<std::string>& w);
    Answer cmdTouch(const std::vector<std::string>& w);
    Answer cmdTap(const std::vector<std::string>& w);
    Answer cmdDrag(const std::vector<std::string>& w);
    Answer cmdPress(const std::vector<std::string>& w);
    Answer cmdTile(const std::vector<std::string>& w);
    Answer cmdPlace(const std::vector<std::string>& w, bool settleAfter);
    Answer cmdTurn(const std::vector<std::string>& w);
    Answer cmdKey(const std::vector<std::string>& w);
    Answer cmdEvent(const std::vector<std::string>& w);
    Answer cmdVideo(const std::vector<std::string>& w);
    Answer cmdShare(const std::vector<std::string>& w);
    Answer cmdState(const std::vector<std::string>& w);
    Answer cmdScreenshot(const std::vector<std::string>& w);

    // Runs n frames (none while the frame loop is stopped); returns how many ran.
    int runFrames(int n);
    // Frames until nothing finite runs; *settled false when maxSeconds passed first.
    int settle(float maxSeconds, bool* settled);
    bool isSettled() const;

    // The off-screen target when input enters as SDL events (--events sdl), else nullptr.
    FrameTarget* eventTarget();
    void touchDown(const engine::Vec2& p);
    void touchMove(const engine::Vec2& p);
    void touchUp(const engine::Vec2& p);
    void touchCancel(const engine::Vec2& p);
    void tapAt(const engine::Vec2& p);
    void dragPath(const engine::Vec2& from, const engine::Vec2& to, int steps);

    Session& session_;
    bool touchActive_ = false;
};

}  // namespace driver
