#pragma once
// Helpers of the end-of-game driver tests: the bot's way past the 8's one-time hint, and
// play up to the move that fills the board.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DriverProcess.h"
#include "GameBot.h"

namespace drivertest {

inline int countTiles(const Json& state) {
    std::vector<int> board = state["board"].asInts();
    return static_cast<int>(std::count_if(board.begin(), board.end(), [](int v) { return v > 0; }));
}

// The first 8 of an installation brings its hint, which holds every touch until the 8
// is tapped; the 8's window that opens then is closed. Returns the state after.
inline Json pastTheHint(DriverProcess& d, Json state) {
    if (state["windows"].asStrings() != std::vector<std::string>{"Hint"}) return state;
    std::vector<int> board = state["board"].asInts();
    const auto eight = std::find(board.begin(), board.end(), 8);
    EXPECT_NE(eight, board.end());
    d.send("tile " + std::to_string(eight - board.begin()));
    EXPECT_EQ(d.send("state")["windows"].asStrings(), std::vector<std::string>{"MaxIntroLayer"});
    EXPECT_TRUE(d.send("press close")["ok"].b);
    d.send("settle");
    return d.send("state");
}

// Plays until a move fills the board; that move is dropped without settling, so that a
// continue offer is caught before its countdown runs out. Returns the state after it.
inline Json playToFullBoard(DriverProcess& d, GameBot& bot) {
    Json state = d.send("state");
    for (int moves = 0; moves < 500; ++moves) {
        int turns = 0;
        std::vector<int> cells = bot.choose(d, &state, &turns);
        if (cells.empty()) break;
        const bool fills = GameBot::predict(state, cells).full;
        Json placed = d.send(GameBot::command(fills ? "drop" : "place", cells));
        EXPECT_TRUE(placed["ok"].b) << placed["error"].str;
        if (!placed["ok"].b) break;
        if (fills) {
            d.send("frames 1");
            return d.send("state");
        }
        state = pastTheHint(d, d.send("state"));
    }
    ADD_FAILURE() << "the bot did not fill the board";
    return d.send("state");
}

}  // namespace drivertest
