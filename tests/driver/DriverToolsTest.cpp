// The two tools end to end, with the desktop Java side: the first press opens the tool's
// help page, later ones ask for a video; a reward arms the hammer or recycles the piece;
// without a video the toast comes and then the share dialog.
#include <gtest/gtest.h>

#include <algorithm>

#include "DriverProcess.h"

using drivertest::DriverProcess;
using drivertest::Json;
using drivertest::TempDir;

namespace {

bool contains(const std::vector<std::string>& list, const std::string& s) {
    return std::find(list.begin(), list.end(), s) != list.end();
}

bool startsWithAny(const std::vector<std::string>& calls, const std::string& prefix) {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

}  // namespace

TEST(DriverTools, FirstPressHelpsThenVideosArmTheHammerAndRecycleThePiece) {
    TempDir data;
    DriverProcess d({"--start", "game", "--video-ready", "--data-dir", data.path(), "--urandom", "3,4"});
    ASSERT_TRUE(d.send("settle")["settled"].b);
    // Some tiles to break: the dealt piece goes wherever its turn fits around the centre.
    bool placed = false;
    for (const char* cells : {"18", "18 19", "19 18", "24 18", "18 24", "25 18", "18 25", "12 18", "18 12"})
        if (!placed) placed = d.send(std::string("place ") + cells)["ok"].b;
    ASSERT_TRUE(placed);
    d.send("state");

    // The first press of each tool: its help page, fixed on that tool.
    for (const char* tool : {"recycle", "hammer"}) {
        SCOPED_TRACE(tool);
        ASSERT_TRUE(d.send(std::string("press ") + tool)["ok"].b);
        d.send("settle");
        Json s = d.send("state");
        EXPECT_EQ(s["windows"].asStrings(), std::vector<std::string>{"HelpLayer"});
        EXPECT_FALSE(startsWithAny(s["java"].asStrings(), "videoShow"));
        EXPECT_TRUE(d.send("press ok")["ok"].b);
        EXPECT_TRUE(d.send("state")["windows"].asStrings().empty());
    }

    // The hammer: a video, then one tap on a tile breaks it without a merge or points.
    ASSERT_TRUE(d.send("press hammer")["ok"].b);
    Json s = d.send("state");
    EXPECT_TRUE(startsWithAny(s["java"].asStrings(), "videoShow"));
    EXPECT_FALSE(s["breakMode"].b);
    ASSERT_TRUE(d.send("video reward")["ok"].b);
    d.send("frames 2");
    s = d.send("state");
    EXPECT_TRUE(s["breakMode"].b);
    std::vector<int> board = s["board"].asInts();
    const int cell = static_cast<int>(std::find_if(board.begin(), board.end(), [](int v) { return v > 0; }) - board.begin());
    ASSERT_LT(cell, 37);
    const double score = s["score"].num;
    ASSERT_TRUE(d.send("tile " + std::to_string(cell))["ok"].b);
    d.send("settle");
    s = d.send("state");
    EXPECT_FALSE(s["breakMode"].b);
    EXPECT_EQ(s["board"].asInts()[cell], 0);
    EXPECT_EQ(s["score"].num, score);
    EXPECT_TRUE(contains(s["sounds"].asStrings(), "bomb"));

    // The recycle bin: the waiting piece flies into it and a new one pops in.
    ASSERT_TRUE(d.send("press recycle")["ok"].b);
    ASSERT_TRUE(d.send("video reward")["ok"].b);
    d.send("frames 2");
    s = d.send("state");
    EXPECT_TRUE(contains(s["sounds"].asStrings(), "delete"));
    d.send("wait 0.2");
    s = d.send("settle");
    s = d.send("state");
    EXPECT_FALSE(s["tray"].isNull());
    EXPECT_TRUE(contains(s["sounds"].asStrings(), "newblock"));
    d.send("quit");
    EXPECT_EQ(d.finish(), 0);

    // The badges are gone for good.
    DriverProcess again({"--start", "game", "--data-dir", data.path(), "--urandom", "5,6"});
    again.send("settle");
    again.send("state");
    ASSERT_TRUE(again.send("press hammer")["ok"].b);
    again.send("settle");
    EXPECT_TRUE(again.send("state")["windows"].asStrings() != std::vector<std::string>{"HelpLayer"});
    again.send("quit");
    EXPECT_EQ(again.finish(), 0);
}

TEST(DriverTools, WithoutAVideoTheToastComesAndThenTheShareDialog) {
    TempDir data;
    DriverProcess d({"--start", "game", "--data-dir", data.path(), "--urandom", "3,4"});
    d.send("settle");
    ASSERT_TRUE(d.send("press hammer")["ok"].b);  // the help page first
    ASSERT_TRUE(d.send("press close")["ok"].b);
    d.send("state");
    ASSERT_TRUE(d.send("press hammer")["ok"].b);
    Json s = d.send("state");
    EXPECT_EQ(s["windows"].asStrings(), std::vector<std::string>{"Toast"});
    EXPECT_FALSE(startsWithAny(s["java"].asStrings(), "appShare"));
    d.send("wait 1.4");
    EXPECT_EQ(d.send("state")["windows"].asStrings(), std::vector<std::string>{"Toast"});
    d.send("wait 0.2");
    s = d.send("state");
    EXPECT_TRUE(s["windows"].asStrings().empty());
    EXPECT_TRUE(startsWithAny(s["java"].asStrings(), "appShare"));

    // Tapped away at once, the share comes at once too.
    ASSERT_TRUE(d.send("press recycle")["ok"].b);
    ASSERT_TRUE(d.send("press close")["ok"].b);  // its help page
    d.send("state");
    ASSERT_TRUE(d.send("press recycle")["ok"].b);
    ASSERT_TRUE(d.send("press toast")["ok"].b);
    d.send("frames 1");
    s = d.send("state");
    EXPECT_TRUE(s["windows"].asStrings().empty());
    EXPECT_TRUE(startsWithAny(s["java"].asStrings(), "appShare"));
    d.send("quit");
    EXPECT_EQ(d.finish(), 0);
}
