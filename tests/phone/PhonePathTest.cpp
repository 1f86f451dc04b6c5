// The phone's event path (`--backend sdl --events sdl --renderer gles2`): touches as SDL
// fingers, the back key as SDLK_AC_BACK and the lifecycle as SDL_APP_* events, handled by
// the window's own event handling, give the game the headless driver gives; a kill after a
// background keeps the move; the resets and low memory leave the game and its screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DriverProcess.h"
#include "PhoneFrames.h"
#include "Transcript.h"

using drivertest::DriverProcess;
using drivertest::Json;
using drivertest::TempDir;

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kPhoneEvents{"--backend", "sdl", "--events", "sdl", "--renderer", "gles2"};
// A tall phone's frame for the whole game; a quarter of its pixels where only the events
// and the store matter.
const std::vector<std::string> kPhone{"--backend", "sdl", "--events", "sdl", "--renderer", "gles2", "--frame",
                                      "540x1200"};
#ifdef VEXEL_PHONE_EMULATED
// Under an emulator Mesa draws some twenty times slower: the game stops two moves after
// the background, on the quarter frame.
constexpr const char* kGameFrame = "540x1200";
constexpr size_t kMovesAfterTheBackground = 2;
#else
constexpr const char* kGameFrame = "1080x2400";
constexpr size_t kMovesAfterTheBackground = 1000;
#endif

std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

golden::Game goldenGame(const std::string& name) {
    golden::Game game;
    EXPECT_TRUE(golden::readGame(std::string(VEXEL_SOURCE_DIR) + "/tests/golden/games/" + name + ".drive", &game));
    return game;
}

// Moves that merge (seeded-1: the score goes from 3 to 11; seeded-3: from 0 to 18). A
// background comes four frames into the move.
constexpr const char* kMergingMove = "place 6 2";
constexpr const char* kMergingMoveOfSeeded3 = "place 16 17";
std::vector<std::string> backgroundInTheMove(const std::string& place) {
    return {"drop" + place.substr(5), "frames 4", "background", "state", "foreground", "settle"};
}

std::vector<std::string> commandsBefore(const golden::Game& game, const std::string& command) {
    auto at = std::find(game.commands.begin(), game.commands.end(), command);
    EXPECT_NE(at, game.commands.end()) << command;
    return std::vector<std::string>(game.commands.begin(), at);
}

std::string run(DriverProcess& d, const std::vector<std::string>& commands) {
    std::string transcript;
    for (const std::string& c : commands) transcript += c + "\n= " + golden::keep(c, d.send(c)) + "\n";
    return transcript;
}

// A whole golden game, every frame drawn at 1080x2400 (the shortest one keeps the suite quick).
TEST(PhonePath, ASeededGameOnThePhonesEventsAndGles2AnswersAsTheHeadlessDriver) {
    golden::Game headless = goldenGame("seeded-3");
    auto at = std::find(headless.commands.begin(), headless.commands.end(), kMergingMoveOfSeeded3);
    ASSERT_NE(at, headless.commands.end());
    const std::vector<std::string> mid = backgroundInTheMove(kMergingMoveOfSeeded3);
    at = headless.commands.erase(at);
    at = headless.commands.insert(at, mid.begin(), mid.end()) + static_cast<long>(mid.size());
    for (size_t moves = 0; at != headless.commands.end(); ++at)
        if (at->rfind("place ", 0) == 0 && ++moves > kMovesAfterTheBackground) break;
    headless.commands.erase(at, headless.commands.end());
    golden::Game phone = headless;
    headless.options = with(headless.options, {"--frame", kGameFrame});
    phone.options = with(with(phone.options, kPhoneEvents), {"--frame", kGameFrame});
    std::string expected, actual, error;
    ASSERT_TRUE(golden::replay(headless, &expected, &error)) << error;
    ASSERT_TRUE(golden::replay(phone, &actual, &error)) << error;
    EXPECT_EQ(actual, expected);
    EXPECT_NE(expected.find("\nframes 4\n= ok\nbackground\n= ok\nstate\n= scene GameScene score 0"), std::string::npos)
        << "the background comes before the move's points are paid";
}

TEST(PhonePath, AKillRightAfterABackgroundInAMoveKeepsThatMovesResult) {
    const golden::Game game = goldenGame("seeded-1");
    const std::vector<std::string> before = commandsBefore(game, kMergingMove);

    // The move played out, for what it leaves (the phone's events answer as the headless
    // driver, above).
    DriverProcess whole(game.options);
    run(whole, before);
    const Json start = whole.send("state");
    whole.send(kMergingMove);
    const Json after = whole.send("state");
    ASSERT_GT(after["score"].num, start["score"].num) << "the move merges";

    TempDir data;
    std::string savedInTheMove;
    {
        DriverProcess killed(with(with(game.options, kPhone), {"--data-dir", data.path()}));
        run(killed, before);
        run(killed, {"drop" + std::string(kMergingMove).substr(5), "frames 4", "background"});
        const Json inTheMove = killed.send("state");
        ASSERT_TRUE(inTheMove["background"].b);
        savedInTheMove = inTheMove["saved"].str;
        killed.kill();
    }
    DriverProcess relaunched(with({"--no-java", "--start", "game", "--data-dir", data.path()}, kPhone));
    relaunched.send("settle");
    const Json restored = relaunched.send("state");
    EXPECT_EQ(golden::integers(restored["board"]), golden::integers(after["board"]));
    EXPECT_EQ(restored["score"].num, after["score"].num);
    EXPECT_EQ(restored["saved"].str, savedInTheMove);
    EXPECT_NE(savedInTheMove, "");
}

TEST(PhonePath, TheBackKeyWhereNothingTakesItSavesThenAsksForTheSystemsBack) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::vector<std::string> before;
        int systemBack;
    };
    const std::vector<Case> cases{
        {"home scene", {"--no-java"}, {"settle"}, 1},
        {"bare play scene", {"--no-java", "--start", "game", "--urandom", "5,6"}, {"settle"}, 1},
        {"pause window", {"--no-java", "--start", "game", "--urandom", "5,6"}, {"settle", "press pause", "settle"}, 0},
        {"tutorial", {"--no-java", "--start", "course", "--urandom", "5,6"}, {"settle"}, 0},
    };
    for (const Case& c : cases) {
        for (bool phone : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (phone ? " on the phone's events" : " headless"));
            DriverProcess d(phone ? with(c.options, kPhone) : c.options);
            run(d, c.before);
            const std::string savedBefore = d.send("state")["saved"].str;
            d.send("key back");
            const Json s = d.send("state");
            EXPECT_EQ(s["systemBack"].asInt(), c.systemBack);
            EXPECT_FALSE(s["background"].b);
            if (std::string(c.what) == "bare play scene") {
                EXPECT_EQ(savedBefore, "");
                EXPECT_NE(s["saved"].str, "") << "saved before the system's back";
            }
        }
    }
}

// What a phone's system sends besides the lifecycle: the game plays on and the next frame
// is the one before, on a still play scene and on the tutorial's veil (a render target).
TEST(PhonePath, LowMemoryTerminatingAndRenderResetsLeaveTheGameAndItsScreen) {
    TempDir out;
    for (const char* start : {"game", "course"}) {
        SCOPED_TRACE(start);
        DriverProcess d(with({"--no-java", "--start", start, "--urandom", "3,4"}, kPhone));
        d.send("settle");
        const std::string first = out.path() + "/" + start + "-before.png";
        ASSERT_TRUE(d.send("screenshot " + first)["ok"].b);
        for (const char* event : {"lowmemory", "terminating", "targetsreset", "devicereset"}) {
            SCOPED_TRACE(event);
            ASSERT_TRUE(d.send(std::string("event ") + event)["ok"].b);
            const Json s = d.send("state");
            EXPECT_FALSE(s["background"].b);
            EXPECT_EQ(s["scene"].str, start == std::string("game") ? "GameScene" : "CourseScene");
            if (start == std::string("game") && event == std::string("terminating")) {
                EXPECT_NE(s["saved"].str, "") << "terminating saves";
            }
            // No frame runs between: the screenshot draws what the restored textures show.
            const std::string next = out.path() + "/" + start + "-" + event + ".png";
            ASSERT_TRUE(d.send("screenshot " + next)["ok"].b);
            EXPECT_EQ(phonetest::largestDifference(first, next), 0);
        }
        if (start == std::string("game")) {
            // Still playing: a move lands.
            const std::string board = golden::integers(d.send("state")["board"]);
            bool moved = false;
            for (const char* cells : {"place 18", "place 18 19", "place 18 12", "place 18 11"}) {
                if (!d.send(cells)["ok"].b) continue;
                moved = golden::integers(d.send("state")["board"]) != board;
                if (moved) break;
            }
            EXPECT_TRUE(moved);
        }
    }
}

}  // namespace
