// The game's windows and overlays through `vexel drive`, opened by the demo scene's
// openers: how `windows`, `labels` and `press close|ok|toast` see them, and that a
// recorded hint stays recorded in the next process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DriverProcess.h"

using drivertest::DriverProcess;
using drivertest::Json;
using drivertest::TempDir;

namespace {

using Names = std::vector<std::string>;

std::vector<std::string> demoArgs(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--start", "demo", "--no-java", "--lang", "en"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

void press(DriverProcess& d, const std::string& name) {
    Json j = d.send("press " + name);
    EXPECT_TRUE(j["ok"].b) << name << ": " << j["error"].str;
}

Names windows(DriverProcess& d) { return d.send("state")["windows"].asStrings(); }

}  // namespace

TEST(DriverWindows, PopupsAreListedAsTheyOpenAndCloseAndKeepTheBackKey) {
    DriverProcess d(demoArgs());
    press(d, "openHelp");
    Json s = d.send("state");
    EXPECT_EQ(s["windows"].asStrings(), Names{"HelpLayer"});
    // The page on show, not the one beside it.
    EXPECT_EQ(s["labels"].asStrings(), (Names{"Help", "Throw away the waiting piece\nand get a brand new one.",
                                              "Each use costs one short video"}));
    EXPECT_FALSE(d.send("press ok")["ok"].b) << "browsing has no OK";
    // The back key stops at the window: the demo's own back-key window does not open.
    d.send("key back");
    s = d.send("state");
    EXPECT_EQ(s["demo"]["backKeys"].asInt(), 0);
    EXPECT_EQ(s["windows"].asStrings(), Names{"HelpLayer"});
    // Openers beneath are out of reach while it is up.
    press(d, "openMaxIntro");
    EXPECT_EQ(windows(d), Names{"HelpLayer"});
    press(d, "close");
    s = d.send("state");
    EXPECT_TRUE(s["windows"].asStrings().empty());
    EXPECT_EQ(s["sounds"].asStrings(), Names{"click"});

    press(d, "openHammerHelp");
    s = d.send("state");
    EXPECT_EQ(s["labels"].asStrings(), (Names{"Help", "Tap any tile on the board\nto smash it with the hammer.",
                                              "Each use costs one short video", "OK"}));
    press(d, "ok");
    EXPECT_TRUE(windows(d).empty());

    press(d, "openMaxIntro");
    s = d.send("state");
    EXPECT_EQ(s["windows"].asStrings(), Names{"MaxIntroLayer"});
    ASSERT_EQ(s["labels"].size(), 2u);
    EXPECT_EQ(s["labels"][0].str, "Bomb");
    // Its demonstration loops: settling does not wait for it.
    EXPECT_TRUE(d.send("settle 2")["settled"].b);
    press(d, "close");
    EXPECT_TRUE(windows(d).empty());
}

TEST(DriverWindows, AToastGoesByTimeOrTapAndItsDismissingTapLeavesNothingHeld) {
    DriverProcess d(demoArgs());
    press(d, "openShareToast");
    Json s = d.send("state");
    EXPECT_EQ(s["windows"].asStrings(), Names{"Toast"});
    EXPECT_EQ(s["labels"].asStrings(), Names{"No video is ready yet. Please try again later."});
    d.send("wait 1.5");
    s = d.send("state");
    EXPECT_TRUE(s["windows"].asStrings().empty());
    EXPECT_EQ(s["demo"]["toastCallbacks"].asInt(), 1);

    press(d, "openShareToast");
    press(d, "toast");
    d.send("wait 3");
    s = d.send("state");
    EXPECT_TRUE(s["windows"].asStrings().empty());
    EXPECT_EQ(s["demo"]["toastCallbacks"].asInt(), 2) << "once by the tap, not again by the timer";
    EXPECT_EQ(s["demo"]["frontTaps"].asInt(), 0);
    EXPECT_EQ(d.send("press toast")["error"].str, "no toast is on screen");

    // No callback: the tap on "front" that dismisses the toast begins a touch there, which
    // is cancelled at once; nothing is left held and the box takes the next tap.
    press(d, "openToast");
    d.send("tap 300 700");
    s = d.send("state");
    EXPECT_TRUE(s["windows"].asStrings().empty());
    EXPECT_EQ(s["demo"]["cancels"].asInt(), 1);
    EXPECT_EQ(s["demo"]["frontTaps"].asInt(), 0);
    EXPECT_TRUE(d.send("settle 1")["settled"].b) << "no touch in progress";
    d.send("tap 300 700");
    EXPECT_EQ(d.send("state")["demo"]["frontTaps"].asInt(), 1);
}

TEST(DriverWindows, TheHintComesOncePerInstallationAndOpensTheEightsWindow) {
    TempDir data;
    {
        DriverProcess d(demoArgs({"--data-dir", data.path()}));
        press(d, "openHint");
        EXPECT_EQ(windows(d), Names{"Hint"});
        d.send("key back");
        d.send("tap 100 100");
        EXPECT_EQ(windows(d), Names{"Hint"}) << "only the target takes it";
        press(d, "tile8");
        EXPECT_EQ(windows(d), Names{"MaxIntroLayer"});
        press(d, "close");
        press(d, "tile8");
        EXPECT_EQ(windows(d), Names{"MaxIntroLayer"}) << "the 8 itself opens it too";
        d.send("quit");
        EXPECT_EQ(d.finish(), 0);
    }
    DriverProcess again(demoArgs({"--data-dir", data.path()}));
    press(again, "openHint");
    EXPECT_TRUE(windows(again).empty()) << "recorded in the first run";
    press(again, "tile8");
    EXPECT_EQ(windows(again), Names{"MaxIntroLayer"});
}
