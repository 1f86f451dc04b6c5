// The home scene and its windows through `vexel drive`: the default start, the buttons
// by name, the sound fields, and a store shared by two processes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "DriverProcess.h"
#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "services/InfoUtils.h"
#include "services/Player.h"

using drivertest::DriverProcess;
using drivertest::Json;
using drivertest::TempDir;

namespace {

// With no --start the driver opens on its default scene, and the fixed --urandom values make a run
// repeatable. An empty dataDir leaves the flag out, so the driver then uses a temporary directory
// of its own and no store carries over between tests.
std::vector<std::string> homeArgs(const std::string& dataDir = "") {
    std::vector<std::string> args{"--no-java", "--urandom", "11,22,33,44"};
    if (!dataDir.empty()) args.insert(args.end(), {"--data-dir", dataDir});
    return args;
}

// EXPECT rather than ASSERT: a press that fails is recorded with the button's name and the
// driver's reason, and the test goes on.
void pressOk(DriverProcess& d, const std::string& name) {
    Json a = d.send("press " + name);
    EXPECT_TRUE(a["ok"].b) << name << ": " << a["error"].str;
}

}  // namespace

TEST(DriverHome, StartsOnTheHomeSceneWithItsBestScoreAndMusic) {
    DriverProcess d(homeArgs());
    Json s = d.send("state");
    EXPECT_EQ(s["scene"].str, "MenuScene");
    EXPECT_EQ(s["windows"].size(), 0u);
    EXPECT_EQ(s["labels"].asStrings(), std::vector<std::string>{"0"});
    EXPECT_TRUE(s["music"]["playing"].b);
    // The parser yields doubles, so the value is narrowed to float first and compared with float
    // tolerance.
    EXPECT_FLOAT_EQ(static_cast<float>(s["music"]["volume"].num), 0.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(s["effectsVolume"].num), 1.f);
    EXPECT_TRUE(s["sounds"].asStrings().empty());
    // The order matters: "settings" opens the window that "close" then shuts, and "play" comes
    // last because it leaves the home scene.
    for (const char* name : {"rate", "share", "settings", "close", "play"}) pressOk(d, name);
    s = d.send("state");
    const std::vector<std::string> sounds = s["sounds"].asStrings();
    // Guards the begin() + 5 below. Just the first five sounds are compared, so one that the next
    // scene adds cannot break the check.
    ASSERT_GE(sounds.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(sounds.begin(), sounds.begin() + 5), std::vector<std::string>(5, "click"));
    EXPECT_EQ(s["scene"].str, "CourseScene");

    DriverProcess game({"--no-java", "--start", "game", "--urandom", "1,2"});
    EXPECT_EQ(game.send("state")["scene"].str, "GameScene");
}

TEST(DriverHome, TheLargestBestScorePrintsInFull) {
    TempDir data;
    {
        // The store as the game writes it, with no Java side (the driver's --no-java).
        engine::FileUtils::getInstance()->setWritableDirectory(data.path());
        // 2^64 - 1 lies far above 2^53, where a double stops holding whole numbers exactly. The
        // score is set in the test process itself, so it can reach the driver only through the
        // shared directory.
        Player::setScore(std::numeric_limits<uint64_t>::max());
        InfoUtils::destroyInstance();
        engine::SettingsStore::destroyInstance();
    }
    DriverProcess d(homeArgs(data.path()));
    // Read as raw text, because Json::num is a double and would round 18446744073709551615 up to
    // 18446744073709551616. The comma and the quote that end the searched strings prove that no
    // digit follows.
    const std::string raw = d.sendRaw("state");
    EXPECT_NE(raw.find("\"best\":18446744073709551615,"), std::string::npos) << raw;
    EXPECT_NE(raw.find("\"labels\":[\"18446744073709551615\"]"), std::string::npos) << raw;
}

// The first play is remembered by the store, not by the process.
TEST(DriverHome, OnlyTheFirstPlayOfAnInstallStartsTheTutorial) {
    // Declared before the drivers, so the directory is deleted after their destructors have waited
    // for them to exit.
    TempDir data;
    {
        DriverProcess d(homeArgs(data.path()));
        pressOk(d, "play");
        EXPECT_EQ(d.send("state")["scene"].str, "CourseScene");
        d.send("quit");
        EXPECT_EQ(d.finish(), 0);
    }
    // Two runs: the first shows that the tutorial is skipped, the second that playing once more
    // does not bring it back.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        DriverProcess d(homeArgs(data.path()));
        EXPECT_EQ(d.send("state")["scene"].str, "MenuScene");
        pressOk(d, "play");
        EXPECT_EQ(d.send("state")["scene"].str, "GameScene");
    }
}

TEST(DriverHome, PauseWindowSoundHomeAndRestart) {
    TempDir data;
    {
        // Leaving this block closes the pipe and waits for the process to exit, so its store is
        // complete before the next driver opens the same directory.
        DriverProcess first(homeArgs(data.path()));
        pressOk(first, "play");  // the tutorial, once
    }
    DriverProcess d(homeArgs(data.path()));
    pressOk(d, "play");
    d.send("settle");
    Json s = d.send("state");
    ASSERT_EQ(s["scene"].str, "GameScene");
    // One move on the empty board: a single on the centre, a double beside it as it lies.
    bool placed = d.send("place 18")["ok"].b;
    // If "place 18" is refused the piece is a double, and which cell goes with 18 depends on how
    // it lies. So the indices 0 to 36 are tried until one is accepted; a refused command leaves
    // the board as it was.
    for (int other = 0; other < 37 && !placed; ++other)
        placed = d.send("place 18 " + std::to_string(other))["ok"].b;
    ASSERT_TRUE(placed);
    // A filled cell is needed here: with an empty board, the later "same board again" check would
    // pass for a fresh game too.
    ASSERT_NE(d.send("state")["board"].asInts()[18], 0);

    pressOk(d, "pause");
    s = d.send("state");
    EXPECT_EQ(s["windows"].asStrings(), std::vector<std::string>{"PauseLayer"});
    EXPECT_EQ(s["labels"].asStrings(), (std::vector<std::string>{"Pause", "Home", "Sound", "Restart"}));
    pressOk(d, "sound");
    s = d.send("state");
    EXPECT_FLOAT_EQ(static_cast<float>(s["music"]["volume"].num), 0.f);
    EXPECT_TRUE(s["music"]["playing"].b) << "muted, not stopped";
    // The same button mutes and unmutes. Muted effects report 0.001 and not 0, unlike the music.
    EXPECT_FLOAT_EQ(static_cast<float>(s["effectsVolume"].num), 0.001f);
    pressOk(d, "sound");
    s = d.send("state");
    EXPECT_FLOAT_EQ(static_cast<float>(s["music"]["volume"].num), 0.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(s["effectsVolume"].num), 1.f);

    // Copied now because s is overwritten by the states read after going home and coming back.
    const std::vector<int> board = s["board"].asInts();
    pressOk(d, "home");
    s = d.send("state");
    EXPECT_EQ(s["scene"].str, "MenuScene");
    EXPECT_NE(s["saved"].str, "");
    pressOk(d, "play");
    d.send("settle");
    s = d.send("state");
    EXPECT_EQ(s["board"].asInts(), board) << "the same board again";

    pressOk(d, "pause");
    pressOk(d, "restart");
    s = d.send("state");
    EXPECT_EQ(s["scene"].str, "GameScene");
    // Restart also drops the saved game, so both the save and the 37 cells must be empty.
    EXPECT_EQ(s["saved"].str, "");
    EXPECT_EQ(s["board"].asInts(), std::vector<int>(37, 0));
    EXPECT_EQ(s["windows"].size(), 0u);
}

TEST(DriverHome, SettingsWithHelpOnTopAndTheTutorialAgain) {
    DriverProcess d(homeArgs());
    pressOk(d, "settings");
    Json s = d.send("state");
    EXPECT_EQ(s["windows"].asStrings(), std::vector<std::string>{"SettingLayer"});
    EXPECT_EQ(s["labels"].asStrings(), (std::vector<std::string>{"Settings", "Sound", "Tutorial", "Tools"}));
    EXPECT_EQ(d.send("press feedback")["error"].str, "no button \"feedback\" is on screen");

    pressOk(d, "help");
    EXPECT_EQ(d.send("state")["windows"].asStrings(), (std::vector<std::string>{"SettingLayer", "HelpLayer"}));
    // Neither the back key nor a tap in the corner closes the help pages. The list runs from the
    // bottom window to the top one, so HelpLayer stays last.
    d.send("key back");
    d.send("tap 10 10");
    EXPECT_EQ(d.send("state")["windows"].asStrings(), (std::vector<std::string>{"SettingLayer", "HelpLayer"}));
    pressOk(d, "close");  // the help pages' own
    EXPECT_EQ(d.send("state")["windows"].asStrings(), std::vector<std::string>{"SettingLayer"});

    // The tutorial is opened from inside the settings window, and the change of scene must take
    // that window with it.
    pressOk(d, "tutorials");
    s = d.send("state");
    EXPECT_EQ(s["scene"].str, "CourseScene");
    EXPECT_EQ(s["windows"].size(), 0u);
}

TEST(DriverHome, BackgroundSavesTheGameBeforeAnyFrameAndForegroundGoesOn) {
    DriverProcess d({"--no-java", "--start", "game", "--urandom", "5,6"});
    d.send("settle");
    Json before = d.send("state");
    ASSERT_EQ(before["saved"].str, "");
    // No frames command comes between this and the state below, so the save cannot depend on a
    // later frame.
    d.send("background");
    Json s = d.send("state");
    EXPECT_NE(s["saved"].str, "");
    EXPECT_FALSE(s["music"]["playing"].b) << "paused";
    EXPECT_EQ(d.send("frames 5")["frames"].num, 0) << "no frame runs in the background";
    d.send("foreground");
    s = d.send("state");
    EXPECT_TRUE(s["music"]["playing"].b);
    EXPECT_EQ(s["board"].asInts(), before["board"].asInts());
    // The tray is compared as well as the board: coming back must not deal a new piece.
    EXPECT_EQ(s["tray"]["nums"].asInts(), before["tray"]["nums"].asInts());
    EXPECT_EQ(d.send("frames 5")["frames"].num, 5);
}
