// The tutorial through `vexel drive --start course`: its state fields, the game commands on
// it, the back key and the hand-over to a play scene in a fresh process's store.
#include <gtest/gtest.h>

#include <algorithm>

#include "DriverProcess.h"

using drivertest::DriverProcess;
using drivertest::Json;
using drivertest::TempDir;

namespace {

std::vector<int> boardWith(std::initializer_list<std::pair<int, int>> cells) {
    std::vector<int> board(37, 0);
    for (const auto& [cell, num] : cells) board[static_cast<size_t>(cell)] = num;
    return board;
}

}  // namespace

TEST(DriverCourse, TheScriptedMovesThroughTheDriver) {
    TempDir data;
    {
        // A game saved earlier, which the tutorial's end replaces.
        DriverProcess d({"--start", "game", "--no-java", "--urandom", "1,2", "--data-dir", data.path()});
        d.send("settle");
        Json s = d.send("state");
        ASSERT_FALSE(s["tray"].isNull());
        d.send("background");
        ASSERT_NE(d.send("state")["saved"].str, "");
    }
    DriverProcess d({"--start", "course", "--no-java", "--urandom", "3,4", "--data-dir", data.path()});
    d.send("settle");
    Json s = d.send("state");
    EXPECT_EQ(s["scene"].str, "CourseScene");
    EXPECT_EQ(s["courseStep"].num, 1);
    EXPECT_EQ(s["board"].asInts(), boardWith({}));
    EXPECT_EQ(s["tray"]["nums"].asInts(), std::vector<int>{1});
    EXPECT_EQ(s["windows"].size(), 0u);
    EXPECT_EQ(s["labels"].size(), 0u);  // no score, no texts
    EXPECT_FALSE(s.has("score"));
    EXPECT_EQ(s["boardOrigin"].size(), 2u);
    EXPECT_EQ(d.send("press pause")["error"].str, "no button \"pause\" is on screen");

    // Anywhere but the target the piece comes back; the back key changes nothing.
    EXPECT_TRUE(d.send("place 17")["ok"].b);
    d.send("key back");
    d.send("settle");
    s = d.send("state");
    EXPECT_EQ(s["scene"].str, "CourseScene");
    EXPECT_EQ(s["board"].asInts(), boardWith({}));
    EXPECT_EQ(s["sounds"].asStrings(), std::vector<std::string>{"movecancel"});
    EXPECT_EQ(s["courseStep"].num, 1);

    for (int cell : {18, 19, 12}) ASSERT_TRUE(d.send("place " + std::to_string(cell))["ok"].b) << cell;
    s = d.send("state");
    EXPECT_EQ(s["courseStep"].num, 4);
    EXPECT_EQ(s["board"].asInts(), boardWith({{18, 1}, {19, 1}, {12, 2}}));
    EXPECT_EQ(s["tray"]["nums"].asInts(), (std::vector<int>{2, 1}));
    EXPECT_EQ(s["tray"]["rotation"].num, 180);
    EXPECT_TRUE(s["boardTiles"]["placed"].b);

    // The row cannot cover the diagonal; the tap (on the hint over the piece) turns it.
    EXPECT_EQ(d.send("place 11 17")["error"].str, "the piece's current turn cannot cover those cells");
    Json j = d.send("turn");
    ASSERT_TRUE(j["ok"].b) << j["error"].str;
    s = d.send("state");
    EXPECT_EQ(s["tray"]["rotation"].num, 240);
    EXPECT_EQ(s["sounds"].asStrings(), std::vector<std::string>{"rotation"});

    j = d.send("place 11 17");
    ASSERT_TRUE(j["ok"].b) << j["error"].str;
    EXPECT_TRUE(j["settled"].b);
    s = d.send("state");
    EXPECT_EQ(s["scene"].str, "GameScene");
    EXPECT_EQ(s["board"].asInts(), boardWith({{11, 3}}));
    EXPECT_EQ(s["score"].num, 0);
    EXPECT_FALSE(s["tray"].isNull());
    const std::string record = "0|0|0|0|0|0||0,0,0,0,0,0,0,0,0,0,0,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,";
    EXPECT_EQ(s["saved"].str, record);
    const auto sounds = s["sounds"].asStrings();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "combo1"), 2);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "combo2"), 0);
}
