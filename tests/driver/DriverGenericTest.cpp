// `vexel drive` end to end on its demo scene: the binary through a pipe, one JSON
// line per command. Demo layout (design points): "back" box 100..400 x 600..800,
// "front" box 250..550 x 600..800 drawn over it and swallowing; a forever spinner.
#include <gtest/gtest.h>

#include <filesystem>

#include "DriverProcess.h"

using drivertest::DriverProcess;
using drivertest::Json;
using drivertest::TempDir;

namespace {

std::vector<std::string> demoArgs(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--start", "demo", "--no-java"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

void expectOk(const Json& j, const std::string& what) {
    EXPECT_TRUE(j["ok"].b) << what << ": " << j["error"].str;
}

}  // namespace

TEST(DriverProtocol, EveryCommandGetsOneJsonLineAndBadOnesSayWhy) {
    DriverProcess d(demoArgs());
    ASSERT_TRUE(d.running());
    Json s = d.send("state");
    expectOk(s, "state");
    EXPECT_EQ(s["scene"].str, "DemoScene");
    EXPECT_EQ(s["windows"].type, Json::Type::Array);
    EXPECT_EQ(s["time"].num, 0.0);

    for (const char* bad : {"fly", "frames", "frames -1", "frames 2.5", "wait x", "tap 1", "tap 1 y",
                            "drag 1 2 3", "drag 1 2 3 4 0", "key home", "press", "press nosuch",
                            "tile 37", "place", "place 1 2 3", "turn now", "state now",
                            "screenshot /tmp/x.png", "settle -1"}) {
        Json j = d.send(bad);
        EXPECT_FALSE(j["ok"].b) << bad;
        EXPECT_FALSE(j["error"].str.empty()) << bad;
    }
    EXPECT_EQ(d.send("screenshot /tmp/x.png")["error"].str, "screenshot needs --backend sdl");
    // Hostile input still gets one valid JSON line each (the parser checks UTF-8).
    const std::string hostile[] = {"fly\xff\xfe\xc0", std::string("ta\0p 1 2", 9), "tap 1e309 5", "tap nan 5",
                                   "tap inf -inf", "tap 1e39 0", "frames 99999999999999999999", "wait 1e40",
                                   "press \"quoted\\name\"", std::string(100000, 'x')};
    for (const std::string& bad : hostile) {
        Json j = d.send(bad);
        EXPECT_FALSE(j["ok"].b) << bad.substr(0, 40);
        EXPECT_FALSE(j["error"].str.empty());
    }
    // Blank lines and comments are not commands: no answer, on to the next line.
    EXPECT_EQ(d.sendRaw("\n   \n# a note\nframes 0"), "{\"ok\":true,\"frames\":0,\"time\":0.0}");
    // A failed command changed nothing and the session goes on.
    EXPECT_EQ(d.send("state")["time"].num, 0.0);
    expectOk(d.send("quit"), "quit");
    EXPECT_EQ(d.finish(), 0);
}

TEST(DriverProtocol, ExitStatus) {
    {
        DriverProcess d(demoArgs());
        d.send("frames 1");
        EXPECT_EQ(d.finish(), 0) << "end of input";
    }
    {
        DriverProcess d(demoArgs({"--strict"}));
        expectOk(d.send("frames 1"), "frames");
        EXPECT_FALSE(d.send("press nosuch")["ok"].b);
        EXPECT_EQ(d.sendRaw("state"), "") << "strict stops at the first failure";
        EXPECT_EQ(d.finish(), 1);
    }
    for (std::vector<std::string> bad : {std::vector<std::string>{"--frame", "wide"},
                                         {"--urandom", "1,x"}, {"--start", "home"}, {"--what"}}) {
        DriverProcess d(bad);
        EXPECT_EQ(d.finish(), 2) << bad[0];
    }
}

TEST(DriverTime, FramesWaitAndSettleMoveGameTimeOnly) {
    DriverProcess d(demoArgs());
    Json j = d.send("frames 30");
    EXPECT_EQ(j["frames"].asInt(), 30);
    EXPECT_NEAR(j["time"].num, 0.5, 1e-6);
    // ceil(seconds x 60): an exact number of frames takes no extra one.
    struct { const char* cmd; int frames; } waits[] = {{"wait 0.25", 15}, {"wait 0.01", 1}, {"wait 1", 60}, {"wait 0", 0}};
    for (auto& w : waits) EXPECT_EQ(d.send(w.cmd)["frames"].asInt(), w.frames) << w.cmd;

    // Only the forever spinner runs: that is settled.
    j = d.send("settle");
    EXPECT_EQ(j["frames"].asInt(), 0);
    EXPECT_TRUE(j["settled"].b);

    // A tap on "front" starts its 0.5 s bounce: settle runs exactly those frames.
    expectOk(d.send("tap 500 700"), "tap");
    j = d.send("settle");
    EXPECT_EQ(j["frames"].asInt(), 30);
    EXPECT_TRUE(j["settled"].b);

    // A touch held down never settles: MAX bounds the wait.
    d.send("down 10 10");
    j = d.send("settle 0.5");
    EXPECT_EQ(j["frames"].asInt(), 30);
    EXPECT_FALSE(j["settled"].b);
    d.send("up 10 10");
    EXPECT_TRUE(d.send("settle")["settled"].b);
    EXPECT_NEAR(d.send("state")["time"].num, 0.5 + 0.25 + 1 / 60.0 + 1 + 0.5 + 0.5, 1e-6);
}

TEST(DriverTouches, GoThroughTheRealDispatch) {
    DriverProcess d(demoArgs());
    // Overlap: only the top box, which swallows; left part: only the box under it.
    d.send("tap 300 700");
    d.send("tap 150 700");
    d.send("tap 700 100");  // nothing there
    Json c = d.send("state")["demo"];
    EXPECT_EQ(c["frontTaps"].asInt(), 1);
    EXPECT_EQ(c["backTaps"].asInt(), 1);

    // drag: down, STEPS moves with a frame after each, up at the end point.
    Json j = d.send("drag 300 650 520 780 4");
    expectOk(j, "drag");
    Json s = d.send("state");
    EXPECT_EQ(s["demo"]["moves"].asInt(), 4);
    EXPECT_EQ(s["demo"]["frontTaps"].asInt(), 2);
    EXPECT_NEAR(s["time"].num, 4 / 60.0, 1e-6);

    // Released outside the box that claimed the touch: no tap for anyone.
    d.send("drag 300 650 700 100");
    // Cancelled: the claiming box hears the cancel, not an end.
    d.send("down 500 700");
    d.send("move 510 705");
    d.send("cancel 510 705");
    c = d.send("state")["demo"];
    EXPECT_EQ(c["frontTaps"].asInt(), 2);
    EXPECT_EQ(c["backTaps"].asInt(), 1);
    EXPECT_EQ(c["moves"].asInt(), 4 + 8 + 1);
    EXPECT_EQ(c["cancels"].asInt(), 1);

    // press finds the named node and taps its centre, once its bounce is over.
    d.send("settle");
    j = d.send("press back");
    expectOk(j, "press");
    EXPECT_EQ(j["at"].asInts(), (std::vector<int>{250, 700}));
    EXPECT_EQ(d.send("state")["demo"]["frontTaps"].asInt(), 3) << "the centre of back lies under front";

}

TEST(DriverWindows, AModalWindowIsListedTakesTheTouchesAndClosesByName) {
    DriverProcess d(demoArgs());
    d.send("key back");  // opens the demo's popup
    d.send("key back");  // already open: nothing more
    Json s = d.send("state");
    EXPECT_EQ(s["demo"]["backKeys"].asInt(), 2);
    EXPECT_EQ(s["windows"].asStrings(), (std::vector<std::string>{"DemoPopupLayer"}));
    EXPECT_EQ(s["labels"].asStrings(), (std::vector<std::string>{"paused"}));
    // The window swallows every touch: the box beneath hears nothing, even by name.
    d.send("tap 500 700");
    EXPECT_TRUE(d.send("press front")["ok"].b);
    EXPECT_EQ(d.send("state")["demo"]["frontTaps"].asInt(), 0);
    EXPECT_TRUE(d.send("press close")["ok"].b);
    s = d.send("state");
    EXPECT_TRUE(s["windows"].asStrings().empty());
    EXPECT_EQ(d.send("press close")["error"].str, "no button \"close\" is on screen");
    d.send("tap 500 700");
    EXPECT_EQ(d.send("state")["demo"]["frontTaps"].asInt(), 1);
}

TEST(DriverState, SoundsAreReportedOnceInOrder) {
    DriverProcess d(demoArgs());
    d.send("state");
    d.send("tap 500 700");
    d.send("tap 150 700");
    EXPECT_EQ(d.send("state")["sounds"].asStrings(), (std::vector<std::string>{"click", "click"}));
    EXPECT_TRUE(d.send("state")["sounds"].asStrings().empty());
}

TEST(DriverLifecycle, BackgroundStopsTheFrameLoopAndTellsTheGame) {
    DriverProcess d(demoArgs());
    d.send("frames 6");
    expectOk(d.send("background"), "background");
    Json s = d.send("state");
    EXPECT_TRUE(s["background"].b);
    EXPECT_EQ(s["demo"]["backgrounds"].asInt(), 1);
    EXPECT_FALSE(s["music"]["playing"].b);
    // No frames while the loop is stopped; touches still reach nothing harmful.
    Json j = d.send("frames 10");
    EXPECT_EQ(j["frames"].asInt(), 0);
    EXPECT_NEAR(j["time"].num, 0.1, 1e-6);
    expectOk(d.send("background"), "a second background is harmless");
    EXPECT_EQ(d.send("state")["demo"]["backgrounds"].asInt(), 1);
    expectOk(d.send("foreground"), "foreground");
    EXPECT_EQ(d.send("frames 10")["frames"].asInt(), 10);
    EXPECT_FALSE(d.send("state")["background"].b);
}

TEST(DriverLaunch, FrameSizeChoosesTheDesignHeightAndArtScale) {
    struct Case { const char* frame; double height; double scale; bool widthFixed; } cases[] = {
        {"1080x1920", 1366, 2, false}, {"720x1280", 1366, 1, false}, {"1080x2340", 1663, 2, false},
        {"1100x2000", 1366, 2, true},  // 0.55 exactly: not tall, and too narrow for the board
        {"1800x1000", 1366, 2, false},  // 1.8 exactly
        {"768x1366", 1366, 1, false},
        {"1080x2400", 1663, 2, true}, {"720x1600", 1663, 1, true}, {"1080x2520", 1663, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // The real launch of the game.
        DriverProcess d({"--no-java", "--frame", c.frame});
        Json s = d.send("state");
        EXPECT_EQ(s["contentScale"].num, c.scale);
        int w = 0, h = 0;
        sscanf(c.frame, "%dx%d", &w, &h);
        // Fixed height: the visible width follows the frame's aspect ratio; on frames too
        // narrow for the board the narrowest width stays and the height follows instead.
        const double width = c.widthFixed ? 766 : c.height * w / h;
        const double height = c.widthFixed ? 766.0 * h / w : c.height;
        EXPECT_NEAR(s["design"][0].num, width, 0.01);
        EXPECT_NEAR(s["design"][1].num, height, 0.01);
        ASSERT_EQ(s["screen"].items.size(), 4u);
        EXPECT_EQ(s["screen"][0].num, 0);
        EXPECT_EQ(s["screen"][1].num, 0);
        EXPECT_EQ(s["screen"][2].num, s["design"][0].num);
        EXPECT_EQ(s["screen"][3].num, s["design"][1].num);
    }
}

TEST(DriverLaunch, DataDirectoryIsCreatedOrTemporary) {
    TempDir tmp;
    std::string dir = tmp.path() + "/made/here";
    {
        DriverProcess d(demoArgs({"--data-dir", dir}));
        EXPECT_EQ(d.send("state")["dataDir"].str, dir);
        d.send("quit");
        d.finish();
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir)) << "a given directory stays";
    std::string temp;
    {
        DriverProcess d(demoArgs());
        temp = d.send("state")["dataDir"].str;
        EXPECT_TRUE(std::filesystem::is_directory(temp));
        d.finish();
    }
    EXPECT_FALSE(temp.empty());
    EXPECT_FALSE(std::filesystem::exists(temp)) << "the default one is removed at exit";
}
