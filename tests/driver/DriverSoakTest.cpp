// Whole games through `vexel drive`: a bot plays from fixed random-source values and
// after every move checks the board's integrity and the score; now and then the game
// goes to the background and a fresh process restores it from a copy of the store.
#include <gtest/gtest.h>

#include <filesystem>

#include "DriverProcess.h"
#include "GameBot.h"

using drivertest::DriverProcess;
using drivertest::GameBot;
using drivertest::Json;
using drivertest::TempDir;

namespace {

int gamesToPlay() {
    // Sanitizer builds are several times slower: fewer games there.
    if (const char* env = std::getenv("VEXEL_SOAK_GAMES")) return std::atoi(env);
#if defined(__SANITIZE_ADDRESS__)
    return 4;
#else
    return 20;
#endif
}

int countTiles(const std::vector<int>& board) {
    int n = 0;
    for (int v : board) n += v != 0;
    return n;
}

// The saved game restored by a fresh process over a copy of the store equals what was
// saved: board, score, and the tray piece in the orientation it was made with.
void expectRestores(const Json& saved, const std::string& dataDir, const std::string& what) {
    TempDir copy;
    std::filesystem::copy(dataDir, copy.path(), std::filesystem::copy_options::recursive |
                                                    std::filesystem::copy_options::overwrite_existing);
    DriverProcess r({"--start", "game", "--no-java", "--data-dir", copy.path(), "--urandom", "5,6"});
    Json s = r.send("settle");
    EXPECT_TRUE(s["settled"].b) << what;
    s = r.send("state");
    EXPECT_EQ(s["board"].asInts(), saved["board"].asInts()) << what;
    EXPECT_EQ(s["score"].num, saved["score"].num) << what;
    EXPECT_EQ(s["scoreLabel"].str, saved["scoreLabel"].str) << what;
    EXPECT_EQ(s["maxNum"].num, saved["maxNum"].num) << what;
    ASSERT_FALSE(s["tray"].isNull()) << what;
    EXPECT_EQ(s["tray"]["nums"].asInts(), saved["tray"]["nums"].asInts()) << what;
    EXPECT_EQ(s["tray"]["tag"].num, saved["tray"]["tag"].num) << what;
    EXPECT_EQ(s["tray"]["rotation"].num, saved["tray"]["tag"].num) << what;
    r.send("quit");
}

}  // namespace

TEST(DriverSoak, BotGamesKeepTheBoardWholeAndSurviveRestores) {
    const int games = gamesToPlay();
    for (int g = 0; g < games; ++g) {
        SCOPED_TRACE("game " + std::to_string(g));
        TempDir data;
        const std::string seeds = std::to_string(1000 + 7919 * g) + "," + std::to_string(424242 + 31 * g);
        DriverProcess d({"--start", "game", "--no-java", "--data-dir", data.path(), "--urandom", seeds});
        ASSERT_TRUE(d.running());
        GameBot bot(static_cast<uint32_t>(17 + g));
        ASSERT_TRUE(d.send("settle")["settled"].b);
        Json state = d.send("state");
        double lastScore = 0;
        int moves = 0;
        bool over = false;
        while (moves < 400) {
            int turns = 0;
            std::vector<int> cells = bot.choose(d, &state, &turns);
            if (cells.empty()) break;
            Json placed = d.send(GameBot::command("place", cells));
            ASSERT_TRUE(placed["ok"].b) << GameBot::command("place", cells) << ": " << placed["error"].str;
            ASSERT_TRUE(placed["settled"].b) << "move " << moves;
            ++moves;
            Json before = state;
            state = d.send("state");
            SCOPED_TRACE("move " + std::to_string(moves) + " " + GameBot::command("place", cells));

            // Every tile stands in exactly one cell, and every cell's tile on the board.
            const Json& tiles = state["boardTiles"];
            int filled = countTiles(state["board"].asInts());
            EXPECT_EQ(tiles["onBoard"].asInt(), filled);
            EXPECT_EQ(tiles["inCells"].asInt(), filled);
            EXPECT_TRUE(tiles["distinct"].b);
            EXPECT_TRUE(tiles["placed"].b);
            // A move adds its tiles and merges take some away; nothing else changes.
            EXPECT_LE(filled, countTiles(before["board"].asInts()) + static_cast<int>(cells.size()));
            EXPECT_GE(state["score"].num, lastScore);
            lastScore = state["score"].num;
            EXPECT_EQ(state["comboCount"].asInt(), 0) << "a settled move leaves no pending chain";
            EXPECT_EQ(state["comboPoints"].asInt(), 0);

            if (state["gameOver"].b) {
                EXPECT_EQ(filled, 37) << "the game ends only on a full board";
                EXPECT_TRUE(state["tray"].isNull());
                over = true;
                break;
            }
            EXPECT_LT(filled, 37);
            ASSERT_FALSE(state["tray"].isNull()) << "a piece is dealt while a cell is free";

            if (moves % 9 == 4) {
                ASSERT_TRUE(d.send("background")["ok"].b);
                Json saved = d.send("state");
                EXPECT_FALSE(saved["saved"].str.empty());
                expectRestores(saved, data.path(), "after move " + std::to_string(moves));
                ASSERT_TRUE(d.send("foreground")["ok"].b);
                state = d.send("state");
            }
            if (::testing::Test::HasFatalFailure()) return;
        }
        EXPECT_TRUE(over) << "the bot ran out of moves before the board filled";
        EXPECT_GT(moves, 10);
        d.send("quit");
        EXPECT_EQ(d.finish(), 0);
    }
}
