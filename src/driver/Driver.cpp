/*
 * Reads text commands, plays them into the running game and answers each with one JSON line. run
 * feeds lines to execute, which picks a cmd method by the first word; that method checks its words
 * before it acts and returns an Answer. Input goes through the frame target when it takes events,
 * otherwise straight to the dispatcher or the session. Frames are stepped only in runFrames, so a
 * command that merely touches or taps leaves its effects to later frames. touchActive_ remembers a
 * held finger between commands, which keeps the game from counting as settled.
 */
#include "driver/Driver.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <istream>
#include <ostream>

#include "board/GameScene.h"
#include "driver/Json.h"
#include "driver/SceneView.h"
#include "driver/Session.h"
#include "engine/ActionManager.h"
#include "engine/AudioPlayer.h"
#include "engine/EventDispatcher.h"
#include "engine/FrameLoop.h"
#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "services/InfoUtils.h"
#include "services/Player.h"
#include "services/desktop/DesktopJava.h"

namespace driver {
namespace {

using engine::FrameLoop;
using engine::Vec2;

// Game time sums float steps; six decimals keep 1/60 s steps readable and exact enough.
double gameTime() { return std::round(FrameLoop::getInstance()->getTotalTime() * 1e6) / 1e6; }

// 5,184,000 frames, which fits an int; at 60 a second it also limits `wait` and `settle` to 86400
// s.
constexpr int kMaxFrames = 60 * 60 * 60 * 24;  // one day of game time per command

// Accepts a word only if all of it is a number: "12px" fails because strtod stops before the end.
// "inf", "nan" and a value such as 1e39, which fits a double but not a float, fail the finite
// test. On failure *out keeps its old value.
bool parseFloat(const std::string& s, float* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || errno == ERANGE || !std::isfinite(static_cast<float>(v))) return false;
    *out = static_cast<float>(v);
    return true;
}

// Bounds are inclusive: with 0 and 36, "36" passes while "37" and "3.5" fail. errno is cleared
// first because strtoll sets it on overflow but does not reset it on success. On failure *out is
// untouched, so a caller's default survives.
bool parseInt(const std::string& s, long long lo, long long hi, long long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (end != s.c_str() + s.size() || errno == ERANGE || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Needs the two words at `at` and at + 1. When the second is bad, p->x may already be written, so
// a caller must drop the point on false.
bool parsePoint(const std::vector<std::string>& w, size_t at, Vec2* p) {
    return w.size() > at + 1 && parseFloat(w[at], &p->x) && parseFloat(w[at + 1], &p->y);
}

// Runs `fill` at once, between the braces of one object, so the lambdas passed in may refer to the
// caller's locals.
Answer okWith(const std::function<void(JsonWriter&)>& fill) {
    JsonWriter json;
    json.beginObject();
    fill(json);
    json.endObject();
    Answer a;
    a.fields = json.tree();
    return a;
}

// Running actions of a node that will end by themselves: RepeatForever never does, and
// the actions of a paused node do not run (a window may pause the game beneath it).
bool hasFiniteActions(const engine::Node* node) {
    engine::ActionManager* actions = FrameLoop::getInstance()->getActionManager();
    return !actions->isTargetPaused(node) && actions->getFiniteActionCount(node) > 0;
}

// Goes on into the children of a paused node, because each node is judged by its own pause state.
// The search ends at the first finite action found.
bool treeHasFiniteActions(const engine::Node* node) {
    if (hasFiniteActions(node)) return true;
    for (const engine::Node* child : node->getChildren())
        if (treeHasFiniteActions(child)) return true;
    return false;
}

}  // namespace

// A failed answer carries only "ok" and "error"; any fields filled in before the failure are left
// out.
std::string Answer::line() const {
    Json out = Json::object();
    out["ok"] = ok;
    if (ok) {
        for (const auto& member : fields.items()) out[member.key()] = member.value();
    } else {
        out["error"] = error;
    }
    return jsonLine(out);
}

// Runs of separators count as one and there is no quoting, so a word, a file path included, cannot
// contain a space. Treating '\r' as a separator lets files with CRLF line ends work: "tap  10
// 20\r" gives "tap", "10", "20".
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string cur;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!cur.empty()) words.push_back(std::move(cur));
            // Needed after the move above, since a moved-from string holds unspecified text that
            // would otherwise leak into the next word.
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) words.push_back(std::move(cur));
    return words;
}

Driver::Driver(Session& session) : session_(session) {}

// Returns 1 when a command fails under `strict`, and 0 at "quit" or the end of the input. Without
// `strict` a failure is answered and reading goes on.
int Driver::run(std::istream& in, std::ostream& out, bool strict) {
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> words = splitWords(line);
        // Blank lines and # comments (in replay files) get no answer.
        if (words.empty() || words[0][0] == '#') continue;
        bool quit = false;
        Answer a = execute(line, &quit);
        out << a.line() << '\n';
        // Flushed per answer, so a program driving this through a pipe can read the answer before
        // it sends its next command.
        out.flush();
        if (!a.ok && strict) return 1;
        if (quit) return 0;
    }
    return 0;
}

// *quit is written only for "quit", so the caller must set it to false beforehand. The empty-line
// failure is for direct callers; run skips such lines itself.
Answer Driver::execute(const std::string& line, bool* quit) {
    std::vector<std::string> w = splitWords(line);
    if (w.empty()) return Answer::failure("empty command");
    const std::string& c = w[0];
    if (c == "frames") return cmdFrames(w);
    if (c == "wait") return cmdWait(w);
    if (c == "settle") return cmdSettle(w);
    if (c == "down" || c == "move" || c == "up" || c == "cancel") return cmdTouch(w);
    if (c == "tap") return cmdTap(w);
    if (c == "drag") return cmdDrag(w);
    if (c == "press") return cmdPress(w);
    if (c == "tile") return cmdTile(w);
    if (c == "place") return cmdPlace(w, true);
    if (c == "drop") return cmdPlace(w, false);
    if (c == "turn") return cmdTurn(w);
    if (c == "key") return cmdKey(w);
    if (c == "background" || c == "foreground") {
        if (w.size() != 1) return Answer::failure(c + " takes no arguments");
        // When the frame target takes events, the change arrives as an event, like the touches do;
        // otherwise the session is told directly.
        if (FrameTarget* events = eventTarget())
            events->deliver(c == "background" ? FrameTarget::Input::Background : FrameTarget::Input::Foreground, Vec2());
        else if (c == "background") session_.enterBackground();
        else session_.enterForeground();
        return Answer();
    }
    if (c == "event") return cmdEvent(w);
    if (c == "video") return cmdVideo(w);
    if (c == "share") return cmdShare(w);
    if (c == "state") return cmdState(w);
    if (c == "screenshot") return cmdScreenshot(w);
    if (c == "redraw") {
        if (w.size() != 1) return Answer::failure("redraw takes no arguments");
        FrameLoop* frameLoop = FrameLoop::getInstance();
        // Draws the whole picture anew without stepping a frame, so actions do not advance and the
        // draw call count covers the full scene.
        frameLoop->getRenderBackend()->drawWholeNextFrame();
        frameLoop->drawScene();
        Answer a;
        a.fields["drawCalls"] = frameLoop->getRenderBackend()->drawCallsLastFrame();
        return a;
    }
    if (c == "quit") {
        *quit = true;
        return Answer();
    }
    return Answer::failure("unknown command \"" + c + "\"");
}

// The loop state is read before every frame because a step may itself stop it. The result can
// therefore be less than n, and callers report it instead of the number asked for.
int Driver::runFrames(int n) {
    FrameLoop* frameLoop = FrameLoop::getInstance();
    int ran = 0;
    // A stopped frame loop (background) runs no frames at all.
    for (; ran < n && frameLoop->isAnimating(); ++ran) frameLoop->step(kFrame);
    return ran;
}

// Settled means no finger held, by the driver or in the dispatcher, no functions waiting in the
// scheduler, and no finite action left in the running scene. Having no scene at all counts as
// settled.
bool Driver::isSettled() const {
    FrameLoop* frameLoop = FrameLoop::getInstance();
    if (touchActive_ || frameLoop->getEventDispatcher()->hasTouchInProgress()) return false;
    if (frameLoop->getScheduler()->hasPendingFunctions()) return false;
    engine::Scene* scene = frameLoop->getRunningScene();
    return !scene || !treeHasFiniteActions(scene);
}

// Tests before each frame, so a game already at rest runs none. The limit rounds up to whole
// frames, and the 1e-6 absorbs float noise: 0.1f times 60 is slightly above 6 and would otherwise
// give 7 frames. 0.51 s gives 31.
int Driver::settle(float maxSeconds, bool* settled) {
    int limit = static_cast<int>(std::ceil(maxSeconds * 60.0 - 1e-6));
    int ran = 0;
    while (!isSettled() && ran < limit) {
        // With the frame loop stopped neither `ran` nor the game would change, and this loop would
        // never end.
        if (runFrames(1) == 0) break;
        ++ran;
    }
    *settled = isSettled();
    return ran;
}

Answer Driver::cmdFrames(const std::vector<std::string>& w) {
    long long n = 0;
    if (w.size() != 2 || !parseInt(w[1], 0, kMaxFrames, &n))
        return Answer::failure("frames wants a whole number of frames");
    // 0 is allowed and just reads the time. "frames" in the answer is what really ran, 0 while the
    // loop is stopped.
    int ran = runFrames(static_cast<int>(n));
    return okWith([&](JsonWriter& j) {
        j.key("frames").value(ran);
        j.key("time").value(gameTime());
    });
}

Answer Driver::cmdWait(const std::vector<std::string>& w) {
    float s = 0;
    if (w.size() != 2 || !parseFloat(w[1], &s) || s < 0 || s > kMaxFrames / 60.f)
        return Answer::failure("wait wants a number of seconds");
    // Rounds up as settle does: 0.1 gives 6 frames and 0.11 gives 7.
    int n = static_cast<int>(std::ceil(static_cast<double>(s) * 60.0 - 1e-6));
    int ran = runFrames(n);
    return okWith([&](JsonWriter& j) {
        j.key("frames").value(ran);
        j.key("time").value(gameTime());
    });
}

Answer Driver::cmdSettle(const std::vector<std::string>& w) {
    float max = 30.f;
    // The range is tested only when a number was given; otherwise 30 s stands. Running out of time
    // is not a failure: the answer is ok with "settled" false, so a strict run goes on.
    if (w.size() > 2 || (w.size() == 2 && (!parseFloat(w[1], &max) || max < 0 || max > kMaxFrames / 60.f)))
        return Answer::failure("settle wants an optional number of seconds");
    bool settled = false;
    int ran = settle(max, &settled);
    return okWith([&](JsonWriter& j) {
        j.key("frames").value(ran);
        j.key("settled").value(settled);
    });
}

// Null tells the caller to use the direct route, either because there is no target or because it
// takes no events.
FrameTarget* Driver::eventTarget() {
    FrameTarget* target = session_.frameTarget();
    return target && target->takesEvents() ? target : nullptr;
}

// The flag goes up before the event is handed over and stays up until touchUp or touchCancel.
// Finger 0 is used throughout, so only one touch can be driven at a time.
void Driver::touchDown(const Vec2& p) {
    touchActive_ = true;
    if (FrameTarget* events = eventTarget()) events->deliver(FrameTarget::Input::Down, p);
    else FrameLoop::getInstance()->getEventDispatcher()->handleTouchBegan(0, p);
}

void Driver::touchMove(const Vec2& p) {
    if (FrameTarget* events = eventTarget()) events->deliver(FrameTarget::Input::Move, p);
    else FrameLoop::getInstance()->getEventDispatcher()->handleTouchMoved(0, p);
}

void Driver::touchUp(const Vec2& p) {
    touchActive_ = false;
    if (FrameTarget* events = eventTarget()) events->deliver(FrameTarget::Input::Up, p);
    else FrameLoop::getInstance()->getEventDispatcher()->handleTouchEnded(0, p);
}

// SDL has no cancelled finger: a cancel goes to the game directly either way.
void Driver::touchCancel(const Vec2& p) {
    touchActive_ = false;
    FrameLoop::getInstance()->getEventDispatcher()->handleTouchCancelled(0, p);
}

// No frame runs between press and release, nor after; whatever the tap starts moves on with the
// next frame command.
void Driver::tapAt(const Vec2& p) {
    touchDown(p);
    touchUp(p);
}

// `steps` must be at least 1. Each move is followed by a frame, so the game sees the finger
// travel: from x 0 to 80 in 8 steps it visits 10, 20 and so on. The last move uses `to` itself, so
// rounding cannot shift the release point.
void Driver::dragPath(const Vec2& from, const Vec2& to, int steps) {
    touchDown(from);
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(steps);
        touchMove(i == steps ? to : from + (to - from) * t);
        runFrames(1);
    }
    touchUp(to);
}

// execute passes only the four touch words here, which is why the last branch needs no test. A
// "down" with no later "up" or "cancel" makes `settle` run to its limit.
Answer Driver::cmdTouch(const std::vector<std::string>& w) {
    Vec2 p;
    if (w.size() != 3 || !parsePoint(w, 1, &p)) return Answer::failure(w[0] + " wants X Y");
    if (w[0] == "down") touchDown(p);
    else if (w[0] == "move") touchMove(p);
    else if (w[0] == "up") touchUp(p);
    else touchCancel(p);
    return Answer();
}

Answer Driver::cmdTap(const std::vector<std::string>& w) {
    Vec2 p;
    if (w.size() != 3 || !parsePoint(w, 1, &p)) return Answer::failure("tap wants X Y");
    tapAt(p);
    return Answer();
}

Answer Driver::cmdDrag(const std::vector<std::string>& w) {
    Vec2 a, b;
    long long steps = 8;
    // Five words leave the default of 8 steps. A step count is accepted from 1 up, which keeps
    // dragPath from dividing by zero.
    if ((w.size() != 5 && w.size() != 6) || !parsePoint(w, 1, &a) || !parsePoint(w, 3, &b) ||
        (w.size() == 6 && !parseInt(w[5], 1, 100000, &steps)))
        return Answer::failure("drag wants X1 Y1 X2 Y2 [STEPS]");
    dragPath(a, b, static_cast<int>(steps));
    return Answer();
}

Answer Driver::cmdPress(const std::vector<std::string>& w) {
    if (w.size() != 2) return Answer::failure("press wants a button name");
    Vec2 p;
    std::string error;
    if (!findButton(FrameLoop::getInstance()->getRunningScene(), w[1], &p, &error))
        return Answer::failure(error);
    // Goes through the ordinary touch route instead of calling the button, so a window lying over
    // it can take the tap. The answer gives the point that was tapped.
    tapAt(p);
    return okWith([&](JsonWriter& j) { j.key("at").beginArray().value(p.x).value(p.y).endArray(); });
}

Answer Driver::cmdTile(const std::vector<std::string>& w) {
    long long cell = 0;
    if (w.size() != 2 || !parseInt(w[1], 0, 36, &cell)) return Answer::failure("tile wants a cell 0..36");
    Vec2 p;
    std::string error;
    if (!tileCentre(FrameLoop::getInstance()->getRunningScene(), static_cast<int>(cell), &p, &error))
        return Answer::failure(error);
    tapAt(p);
    return Answer();
}

// Drags the tray piece onto one or two cells; "place" then waits for the game to settle, while
// "drop" returns right after the release. All cells are checked before any touch is sent.
Answer Driver::cmdPlace(const std::vector<std::string>& w, bool settleAfter) {
    std::vector<int> cells;
    for (size_t i = 1; i < w.size(); ++i) {
        long long cell = 0;
        if (!parseInt(w[i], 0, 36, &cell)) return Answer::failure(w[0] + " wants one or two cells 0..36");
        cells.push_back(static_cast<int>(cell));
    }
    if (cells.empty() || cells.size() > 2) return Answer::failure(w[0] + " wants one or two cells 0..36");
    Vec2 from, to;
    std::string error;
    if (!placeDrag(FrameLoop::getInstance()->getRunningScene(), cells, &from, &to, &error))
        return Answer::failure(error);
    // The piece only follows the finger once it has travelled more than 20 points;
    // a release that close would turn it instead, so go out and come back.
    std::vector<Vec2> path;
    Vec2 start = from;
    // For a piece at (100, 100) and a goal of (110, 105), both distances are within 30, so the
    // finger first goes to (100, 140). The eight steps then start there: the fourth is (105,
    // 122.5) and the last is the goal itself.
    if (std::fabs(to.x - from.x) <= 30.f && std::fabs(to.y - from.y) <= 30.f) {
        start = from + Vec2(0.f, 40.f);
        path.push_back(start);
    }
    for (int i = 1; i <= 8; ++i) path.push_back(i == 8 ? to : start + (to - start) * (i / 8.f));
    touchDown(from);
    bool picked = false;
    for (const Vec2& p : path) {
        touchMove(p);
        TrayNow now;
        // Read after every move, since dragging can only be seen while the finger is down. The
        // scene is fetched afresh because the frames run in between may replace it.
        if (trayNow(FrameLoop::getInstance()->getRunningScene(), &now) && now.dragging) picked = true;
        runFrames(1);
    }
    // Sent even if the piece was never picked up, so a failed command leaves no finger held for
    // the next one.
    touchUp(to);
    // A piece still popping in, turning or sliding back refuses the touch.
    if (!picked) return Answer::failure("the piece did not take the drag (it refuses touches while it moves)");
    if (!settleAfter) return Answer();
    bool settled = false;
    int ran = settle(30.f, &settled);
    return okWith([&](JsonWriter& j) {
        j.key("frames").value(ran);
        j.key("settled").value(settled);
    });
}

Answer Driver::cmdTurn(const std::vector<std::string>& w) {
    if (w.size() != 1) return Answer::failure("turn takes no arguments");
    Vec2 p;
    std::string error;
    engine::Scene* scene = FrameLoop::getInstance()->getRunningScene();
    // Without a tray piece to aim at, the command fails before any touch is sent.
    if (!trayCentre(scene, &p, &error)) return Answer::failure(error);
    TrayNow before;
    trayNow(scene, &before);
    tapAt(p);
    bool settled = false;
    int ran = settle(30.f, &settled);
    TrayNow after;
    // The turn is judged by comparing the rotation before the tap with the one after settling.
    // Only a two-tile piece is held to this; for any other the tap is answered as ok.
    if (before.tiles == 2 && trayNow(FrameLoop::getInstance()->getRunningScene(), &after) &&
        after.rotation == before.rotation)
        return Answer::failure("the piece did not turn (it refuses touches while it moves)");
    return okWith([&](JsonWriter& j) {
        j.key("frames").value(ran);
        j.key("settled").value(settled);
    });
}

Answer Driver::cmdKey(const std::vector<std::string>& w) {
    if (w.size() != 2 || w[1] != "back") return Answer::failure("key wants back");
    if (FrameTarget* events = eventTarget()) {
        events->deliver(FrameTarget::Input::BackDown, Vec2());
        events->deliver(FrameTarget::Input::BackUp, Vec2());
        return Answer();
    }
    engine::EventDispatcher* d = FrameLoop::getInstance()->getEventDispatcher();
    d->handleKey(engine::KeyCode::BACK, true);
    // Only a release that the dispatcher reports as not handled goes on to the session as a system
    // back. On the event route above, this decision is not made here.
    if (!d->handleKey(engine::KeyCode::BACK, false)) session_.systemBack();
    return Answer();
}

Answer Driver::cmdEvent(const std::vector<std::string>& w) {
    const std::string what = w.size() == 2 ? w[1] : "";
    using Input = FrameTarget::Input;
    Input input;
    // A wrong number of words matches none of the names and ends in the same failure as an unknown
    // one.
    if (what == "lowmemory") input = Input::LowMemory;
    else if (what == "terminating") input = Input::Terminating;
    else if (what == "targetsreset") input = Input::TargetsReset;
    else if (what == "devicereset") input = Input::DeviceReset;
    else return Answer::failure("event wants lowmemory, terminating, targetsreset or devicereset");
    if (FrameTarget* events = eventTarget()) {
        events->deliver(input, Vec2());
        return Answer();
    }
    // Without an event route, low memory and terminating have a direct counterpart in the session,
    // but the two resets have none and are refused.
    if (input == Input::LowMemory) session_.lowMemory();
    else if (input == Input::Terminating) session_.saveNow();
    else return Answer::failure("a reset of the drawing device needs --events sdl");
    return Answer();
}

Answer Driver::cmdVideo(const std::vector<std::string>& w) {
    const std::string what = w.size() == 2 ? w[1] : "";
    if (what != "ready" && what != "unready" && what != "reward" && what != "loaded")
        return Answer::failure("video wants ready, unready, reward or loaded");
    // The word is checked first, so a misspelt report is named as such even when no Java side is
    // running.
    if (!session_.javaRunning()) return Answer::failure("there is no Java side");
    bool done = false;
    if (what == "ready") done = DesktopJava::setVideoReady(true);
    else if (what == "unready") done = DesktopJava::setVideoReady(false);
    else if (what == "reward") done = DesktopJava::reportReward();
    else done = DesktopJava::reportVideoLoaded();
    if (!done) return Answer::failure("the Java side did not take the report");
    return Answer();
}

Answer Driver::cmdShare(const std::vector<std::string>& w) {
    if (w.size() != 2 || w[1] != "done") return Answer::failure("share wants done");
    if (!session_.javaRunning()) return Answer::failure("there is no Java side");
    if (!DesktopJava::reportShareDone()) return Answer::failure("the Java side did not take the report");
    return Answer();
}

// Some keys come and go: "scene" needs a running scene, "java" a running Java side, and the
// player's stored values are left out when the demo was started. A reader must not count on them.
Answer Driver::cmdState(const std::vector<std::string>& w) {
    if (w.size() != 1) return Answer::failure("state takes no arguments");
    FrameLoop* frameLoop = FrameLoop::getInstance();
    engine::Scene* scene = frameLoop->getRunningScene();
    return okWith([&](JsonWriter& j) {
        if (scene) j.key("scene").value(sceneClassName(scene));
        j.key("windows").beginArray();
        for (engine::Node* win : windowNodes(scene)) j.value(windowClassName(win));
        j.endArray();
        writeSceneFields(j, scene);
        if (!session_.options().startDemo) {
            j.key("best").value(static_cast<uint64_t>(Player::getScore()));
            j.key("coins").value(Player::getCoins());
            j.key("saved").value(InfoUtils::getInstance()->stringForKey(GameScene::kSaveRecord, GameScene::kSaveKey));
            j.key("unsaved").value(InfoUtils::getInstance()->hasUnsaved());
        }
        j.key("labels").beginArray();
        for (const std::string& text : topmostLabels(scene)) j.value(text);
        j.endArray();
        j.key("sounds").beginArray();
        for (const std::string& s : session_.takeSounds()) j.value(s);
        j.endArray();
        engine::AudioPlayer* audio = engine::AudioPlayer::current();
        j.key("music").beginObject();
        j.key("playing").value(audio->isMusicPlaying());
        j.key("volume").value(audio->getMusicVolume());
        j.endObject();
        j.key("effectsVolume").value(audio->getEffectsVolume());
        if (session_.javaRunning()) {
            j.key("java").beginArray();
            for (const std::string& call : DesktopJava::takeCallLog()) j.value(call);
            j.endArray();
        }
        j.key("background").value(session_.inBackground());
        j.key("systemBack").value(session_.systemBackRequests());
        engine::Size win = frameLoop->getVisibleSize();
        j.key("design").beginArray().value(win.width).value(win.height).endArray();
        // The frame shows the world from its origin.
        j.key("screen").beginArray().value(0).value(0).value(win.width).value(win.height).endArray();
        j.key("contentScale").value(frameLoop->getContentScaleFactor());
        j.key("drawCalls").value(frameLoop->getRenderBackend()->drawCallsLastFrame());
        j.key("drawnOverKept").value(frameLoop->getRenderBackend()->lastFrameDrawnOverKept());
        j.key("framesDrawn").value(static_cast<int64_t>(frameLoop->getFramesDrawn()));
        j.key("dataDir").value(session_.dataDir());
        j.key("time").value(gameTime());
    });
}

Answer Driver::cmdScreenshot(const std::vector<std::string>& w) {
    if (w.size() != 2) return Answer::failure("screenshot wants a file path");
    // Asks the session directly and not through eventTarget(), because a target that takes no
    // events can still be written to a file.
    FrameTarget* target = session_.frameTarget();
    if (!target) {
        // A recorded reason for the missing target is more use than the general advice, so it is
        // given first.
        if (!session_.frameTargetProblem().empty()) return Answer::failure(session_.frameTargetProblem());
        return Answer::failure("screenshot needs --backend sdl");
    }
    // The frame on the target is the last one drawn; a change since is drawn first.
    FrameLoop* frameLoop = FrameLoop::getInstance();
    // Draws only when something changed or nothing was ever drawn, and steps no frame, so taking a
    // picture does not move the game on.
    if (frameLoop->needsRedraw() || frameLoop->getFramesDrawn() == 0) frameLoop->drawScene();
    std::string error;
    if (!target->writePng(w[1], &error)) return Answer::failure(error);
    return Answer();
}

}  // namespace driver
