// Whole games through `vexel drive`: a bot plays from fixed random-source values and
// after every move checks the board's integrity and the score; now and then the game
// goes to the background and a fresh process restores it from a copy of the store.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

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

// What a restore must bring back: board, score, and the tray piece in the orientation
// it was made with.
void expectSameGame(const Json& restored, const Json& saved) {
    EXPECT_EQ(restored["board"].asInts(), saved["board"].asInts());
    EXPECT_EQ(restored["score"].num, saved["score"].num);
    EXPECT_EQ(restored["scoreLabel"].str, saved["scoreLabel"].str);
    EXPECT_EQ(restored["maxNum"].num, saved["maxNum"].num);
    ASSERT_FALSE(restored["tray"].isNull());
    EXPECT_EQ(restored["tray"]["nums"].asInts(), saved["tray"]["nums"].asInts());
    EXPECT_EQ(restored["tray"]["tag"].num, saved["tray"]["tag"].num);
    EXPECT_EQ(restored["tray"]["rotation"].num, saved["tray"]["tag"].num);
}

std::unique_ptr<DriverProcess> launch(const std::string& dataDir, const std::string& seeds) {
    return std::make_unique<DriverProcess>(
        std::vector<std::string>{"--start", "game", "--no-java", "--data-dir", dataDir, "--urandom", seeds});
}

}  // namespace

TEST(DriverSoak, BotGamesKeepTheBoardWholeAndSurviveRestores) {
    const int games = gamesToPlay();
    for (int g = 0; g < games; ++g) {
        SCOPED_TRACE("game " + std::to_string(g));
        TempDir data;
        const std::string seeds = std::to_string(1000 + 7919 * g) + "," + std::to_string(424242 + 31 * g);
        std::unique_ptr<DriverProcess> game = launch(data.path(), seeds);
        ASSERT_TRUE(game->running());
        GameBot bot(static_cast<uint32_t>(17 + g));
        ASSERT_TRUE(game->send("settle")["settled"].b);
        Json state = game->send("state");
        double lastScore = 0;
        int moves = 0, merges = 0;
        bool over = false;
        while (moves < 400) {
            int turns = 0;
            std::vector<int> cells = bot.choose(*game, &state, &turns);
            if (cells.empty()) break;
            const rules::MoveResult expected = GameBot::predict(state, cells);
            if (moves % 7 == 3) {
                // The app goes away at a random frame of the move and is killed there; the
                // fresh process must end up where the move ends.
                ASSERT_TRUE(game->send(GameBot::command("drop", cells))["ok"].b);
                const int frame = static_cast<int>(bot.next() % 40);
                game->send("frames " + std::to_string(frame));
                const bool finished = game->send("state")["gameOver"].b;
                ASSERT_TRUE(game->send("background")["ok"].b);
                if (finished) {  // a finished game is never saved: nothing to restore
                    over = true;
                    break;
                }
                game->send("quit");
                EXPECT_EQ(game->finish(), 0);
                game = launch(data.path(), std::to_string(moves) + "," + std::to_string(g * 977 + moves));
                ASSERT_TRUE(game->send("settle")["settled"].b);
                SCOPED_TRACE("background at frame " + std::to_string(frame) + " of move " + std::to_string(moves));
                ++moves;
                state = game->send("state");
                std::vector<int> expectedBoard(expected.board.begin(), expected.board.end());
                EXPECT_EQ(state["board"].asInts(), expectedBoard);
                EXPECT_EQ(state["score"].num, lastScore + static_cast<double>(expected.payout));
                // The record has no field for maxNum: a restore takes it from the board, which
                // differs only when an explosion took the highest tile away.
                if (rules::highestNumber(expected.board) >= expected.maxNum) {
                    EXPECT_EQ(state["maxNum"].asInt(), expected.maxNum);
                }
                EXPECT_EQ(state["gameOver"].b, expected.full);
                lastScore = state["score"].num;
                if (state["gameOver"].b) {
                    over = true;
                    break;
                }
                continue;
            }
            Json placed = game->send(GameBot::command("place", cells));
            ASSERT_TRUE(placed["ok"].b) << GameBot::command("place", cells) << ": " << placed["error"].str;
            ASSERT_TRUE(placed["settled"].b) << "move " << moves;
            ++moves;
            Json before = state;
            state = game->send("state");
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
            // The scene resolved the move as the rules do, and paid what they say.
            std::vector<int> expectedBoard(expected.board.begin(), expected.board.end());
            EXPECT_EQ(state["board"].asInts(), expectedBoard);
            EXPECT_EQ(state["score"].num, lastScore + static_cast<double>(expected.payout));
            EXPECT_EQ(state["maxNum"].asInt(), expected.maxNum);
            EXPECT_EQ(state["gameOver"].b, expected.full);
            merges += static_cast<int>(expected.steps.size());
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

            // Now and then the app goes to the background and is killed there; the game
            // goes on in a fresh process on the same store.
            if (moves % 9 == 4) {
                ASSERT_TRUE(game->send("background")["ok"].b);
                Json saved = game->send("state");
                EXPECT_FALSE(saved["saved"].str.empty());
                game->send("quit");
                EXPECT_EQ(game->finish(), 0);
                game = launch(data.path(), std::to_string(moves) + "," + std::to_string(g * 1000 + moves));
                EXPECT_TRUE(game->send("settle")["settled"].b);
                state = game->send("state");
                expectSameGame(state, saved);
            }
            if (::testing::Test::HasFatalFailure()) return;
        }
        EXPECT_TRUE(over) << "the bot ran out of moves before the board filled";
        EXPECT_GT(moves, 10);
        EXPECT_GT(merges, 0);
        game->send("quit");
        EXPECT_EQ(game->finish(), 0);
    }
}
