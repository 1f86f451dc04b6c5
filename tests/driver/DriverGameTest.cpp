// The play scene through `vexel drive`: the game commands and the game's state fields.
#include <gtest/gtest.h>

#include <filesystem>

#include "DriverProcess.h"
#include "GameBot.h"

using drivertest::DriverProcess;
using drivertest::GameBot;
using drivertest::Json;
using drivertest::contains;
using drivertest::startsWithAny;
using drivertest::TempDir;

namespace {

// The seeds go to --urandom as one comma-separated list of numbers. The extra options go last, so
// a test can add, for example, a data directory to the same launch.
std::vector<std::string> gameArgs(const std::string& seeds, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--start", "game", "--no-java", "--urandom", seeds};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Places single pieces on free cells until the tray holds a double (or gives up).
Json untilDouble(DriverProcess& d, GameBot& bot) {
    Json s = d.send("state");
    // The null check comes first because a missing tray has no numbers to count. The loop can also
    // end after 20 moves with a single still in the tray, so the caller must check the size
    // itself.
    for (int k = 0; k < 20 && !s["tray"].isNull() && s["tray"]["nums"].size() == 1; ++k) {
        auto options = GameBot::placements(s);
        d.send(GameBot::command("place", options[bot.next() % options.size()]));
        // Read again after each placement: the next free cells and the newly dealt piece come from
        // this answer. Each read also uses up the sounds reported so far.
        s = d.send("state");
    }
    return s;
}

}  // namespace

// Reads the state straight after launch, with no settle first. No data directory is given, so the
// process starts on a temporary one, and the best score, coins and saved game have their first-run
// values.
TEST(DriverGame, StartsWithAnEmptyBoardAndADealtPiece) {
    DriverProcess d(gameArgs("11,22"));
    Json s = d.send("state");
    EXPECT_EQ(s["scene"].str, "GameScene");
    // One number for each of the cells 0 to 36; 0 means the cell is free.
    EXPECT_EQ(s["board"].asInts(), std::vector<int>(37, 0));
    EXPECT_EQ(s["score"].num, 0);
    EXPECT_EQ(s["scoreLabel"].str, "0");
    EXPECT_EQ(s["maxNum"].num, 2);
    EXPECT_FALSE(s["gameOver"].b);
    EXPECT_FALSE(s["breakMode"].b);
    EXPECT_EQ(s["comboCount"].num, 0);
    EXPECT_EQ(s["saved"].str, "");
    EXPECT_EQ(s["best"].num, 0);
    EXPECT_EQ(s["coins"].num, 50);
    // A state answer lists the sounds since the previous one, so this first answer still holds
    // those of the launch.
    EXPECT_TRUE(contains(s["sounds"].asStrings(), "newblock"));
    EXPECT_TRUE(s["music"]["playing"].b);
    EXPECT_FLOAT_EQ(static_cast<float>(s["music"]["volume"].num), 0.5f);
    const Json& tray = s["tray"];
    // Asserted, not just expected, because the lines below read fields of the tray.
    ASSERT_FALSE(tray.isNull());
    ASSERT_GE(tray["nums"].size(), 1u);
    ASSERT_LE(tray["nums"].size(), 2u);
    for (int n : tray["nums"].asInts()) EXPECT_TRUE(n == 1 || n == 2);
    // A piece that nobody has turned stands at its dealt orientation. A turn changes only the
    // rotation, so the two values are equal only before the first one.
    EXPECT_EQ(tray["rotation"].num, tray["tag"].num);
    EXPECT_FALSE(tray["dragging"].b);
    EXPECT_EQ(s["boardOrigin"].size(), 2u);
}

// Plays the same game in two separate processes and compares a text record of every move. The bot
// is built anew with the same seed inside the lambda, so its choices repeat too and a difference
// must come from the game.
TEST(DriverGame, SameSeedsPlayTheSameGame) {
    auto play = [](std::vector<std::string>* log) {
        DriverProcess d(gameArgs("777,888"));
        GameBot bot(3);
        d.send("settle");
        Json s = d.send("state");
        for (int m = 0; m < 12 && !s["gameOver"].b; ++m) {
            int turns = 0;
            auto cells = bot.choose(d, &s, &turns);
            if (cells.empty()) break;
            d.send(GameBot::command("place", cells));
            s = d.send("state");
            std::string line;
            // A line holds the 37 board values run together, then each tray number after a slash,
            // then the tag and the score. A tray of 1 and 2 with tag 60 and score 5 ends in "/1/2
            // 60 5".
            for (int v : s["board"].asInts()) line += std::to_string(v);
            for (int v : s["tray"]["nums"].asInts()) line += "/" + std::to_string(v);
            line += " " + std::to_string(s["tray"]["tag"].asInt()) + " " + std::to_string(s["score"].asInt());
            log->push_back(line);
        }
    };
    std::vector<std::string> a, b;
    play(&a);
    play(&b);
    // Without the length check, two games that both stopped early, or never moved, would still
    // compare equal.
    EXPECT_EQ(a.size(), 12u);
    EXPECT_EQ(a, b);
}

TEST(DriverGame, PlaceTurnAndTheirRefusals) {
    DriverProcess d(gameArgs("31,41"));
    GameBot bot(5);
    d.send("settle");
    Json s = d.send("state");
    ASSERT_FALSE(s["tray"].isNull());

    // The wrong number of cells, or a cell that the turn cannot reach, changes nothing.
    size_t tiles = s["tray"]["nums"].size();
    // Picks the count that does not match the dealt piece: two cells for a single, one cell for a
    // double.
    Json j = d.send(tiles == 1 ? "place 0 1" : "place 0");
    EXPECT_FALSE(j["ok"].b);
    // The board was empty before the refused command, so this error also shows that nothing landed
    // on cell 0.
    EXPECT_EQ(d.send("tile 0")["error"].str, "cell 0 holds no tile");

    s = untilDouble(d, bot);
    ASSERT_EQ(s["tray"]["nums"].size(), 2u) << "these seeds deal a double within 20 moves";
    // The board, tag and rotation are kept as the baseline: the refused commands below must leave
    // the board as it is, and the turns are measured from this rotation.
    std::vector<int> board = s["board"].asInts();
    const double tag = s["tray"]["tag"].num;
    const double rotation = s["tray"]["rotation"].num;
    d.send("state");  // clear the sounds

    // Turning: +60 degrees, the tag keeps the dealt orientation, "rotation" sounds.
    j = d.send("turn");
    EXPECT_TRUE(j["settled"].b);
    s = d.send("state");
    EXPECT_EQ(s["tray"]["rotation"].num, rotation + 60);
    EXPECT_EQ(s["tray"]["tag"].num, tag);
    // Compares the whole list, so it holds only because the state sent just before the turn
    // emptied it.
    EXPECT_EQ(s["sounds"].asStrings(), (std::vector<std::string>{"rotation"}));

    // While it turns the piece refuses touches: a drag then is an error, not a move.
    auto fitsBefore = GameBot::placements(s);
    ASSERT_FALSE(fitsBefore.empty());
    // A tap on the piece starts a turn but, unlike the turn command, does not wait for it to end.
    // The place command that follows therefore meets a piece still in motion.
    d.send("tap " + std::to_string(s["tray"]["x"].num) + " " + std::to_string(s["tray"]["y"].num));
    j = d.send(GameBot::command("place", fitsBefore[0]));
    EXPECT_EQ(j["error"].str, "the piece did not take the drag (it refuses touches while it moves)");
    d.send("settle");
    s = d.send("state");
    EXPECT_EQ(s["board"].asInts(), board);
    // Two turns of 60 degrees since the baseline: one by command, one by the tap. The refused drag
    // did not stop the second.
    EXPECT_EQ(s["tray"]["rotation"].num, rotation + 120);

    // A pair in the other direction is refused; one that fits lands in tile order.
    auto fits = GameBot::placements(s);
    ASSERT_FALSE(fits.empty());
    std::vector<int> cells = fits[bot.next() % fits.size()];
    // The same two cells in swapped order would need the piece to point the opposite way, so the
    // command fails before the game sees a drop.
    j = d.send(GameBot::command("place", {cells[1], cells[0]}));
    EXPECT_FALSE(j["ok"].b);
    EXPECT_EQ(j["error"].str, "the piece's current turn cannot cover those cells");
    EXPECT_EQ(d.send("state")["board"].asInts(), board);

    // Read before the placement, because the next state may already show another piece.
    std::vector<int> nums = s["tray"]["nums"].asInts();
    j = d.send(GameBot::command("place", cells));
    ASSERT_TRUE(j["ok"].b) << j["error"].str;
    s = d.send("state");
    auto sounds = s["sounds"].asStrings();
    EXPECT_TRUE(contains(sounds, "moveend"));
    // Unless they merged, the tiles stand where they were dropped.
    if (!contains(sounds, "combo1")) {
        EXPECT_EQ(s["board"][cells[0]].asInt(), nums[0]);
        EXPECT_EQ(s["board"][cells[1]].asInt(), nums[1]);
    }
    // After a merge the first cell may be empty, so a missing tile is accepted only when the merge
    // sound was heard.
    EXPECT_TRUE(d.send("tile " + std::to_string(cells[0]))["ok"].b || contains(sounds, "combo1"));
}

TEST(DriverGame, ADropOntoATakenCellSlidesBack) {
    DriverProcess d(gameArgs("12,34"));
    d.send("settle");
    Json s = d.send("state");
    d.send(GameBot::command("place", GameBot::placements(s)[0]));
    s = d.send("state");
    std::vector<int> board = s["board"].asInts();
    // Every position of the piece, in its turn, that covers a taken cell.
    std::vector<std::vector<int>> refused;
    // With false, placements also returns positions over taken cells; by default it gives only
    // those that fit.
    for (const auto& cells : GameBot::placements(s, false)) {
        bool taken = false;
        for (int c : cells) taken = taken || board[c] != 0;
        if (taken) refused.push_back(cells);
    }
    ASSERT_FALSE(refused.empty());
    for (size_t k = 0; k < refused.size() && k < 3; ++k) {
        Json j = d.send(GameBot::command("place", refused[k]));
        // The command succeeds because the drag itself was carried out. It is the game that turns
        // the drop down, seen in the unchanged board and the lone cancel sound.
        ASSERT_TRUE(j["ok"].b) << j["error"].str;
        s = d.send("state");
        EXPECT_EQ(s["board"].asInts(), board);
        EXPECT_EQ(s["sounds"].asStrings(), (std::vector<std::string>{"movecancel"}));
        EXPECT_FALSE(s["tray"]["dragging"].b);
    }
}

TEST(DriverGame, PlayButtonsAreFoundByName) {
    DriverProcess d(gameArgs("8,9"));
    d.send("settle");
    // Uses up the launch sounds, so that a click found below comes from the press.
    d.send("state");
    // Pause last: its window takes every touch after it.
    for (const char* name : {"recycle", "hammer", "pause"}) {
        Json j = d.send(std::string("press ") + name);
        EXPECT_TRUE(j["ok"].b) << name << ": " << j["error"].str;
        EXPECT_EQ(j["at"].size(), 2u);
        d.send("settle");
        Json state = d.send("state");
        EXPECT_TRUE(contains(state["sounds"].asStrings(), "click")) << name;
        // A tool's first press opens its help page, which the next press must not meet.
        if (std::string(name) != "pause" && !state["windows"].asStrings().empty()) {
            EXPECT_TRUE(d.send("press close")["ok"].b);
        }
    }
    EXPECT_EQ(d.send("press play")["error"].str, "no button \"play\" is on screen");
    // The failed press left the pause window open and opened nothing else.
    EXPECT_EQ(d.send("state")["windows"].asStrings(), std::vector<std::string>{"PauseLayer"});
}

// On every frame shape the world the frame shows (`screen`) holds the whole board, the
// waiting piece and the tools, in the game and in the tutorial.
TEST(DriverGame, BoardTrayAndToolsStayInsideTheScreenOnEveryFrameShape) {
    // The narrowest visible width is 766 points, which leaves only 10 beside a board of 756.
    const double boardW = 756, boardH = 685, tile = 54;  // the board layer; half a tile's width
    for (const char* frame : {"720x1280", "1080x1920", "1080x2340", "1080x2400", "720x1600", "1080x2520",
                              "1440x3200", "1100x2000", "1536x2048", "2340x1080"}) {
        for (const char* start : {"game", "course"}) {
            SCOPED_TRACE(std::string(frame) + " " + start);
            DriverProcess d({"--start", start, "--no-java", "--urandom", "8,9", "--frame", frame});
            d.send("settle");
            Json s = d.send("state");
            ASSERT_EQ(s["screen"].size(), 4u);
            // The screen field is x, y, width and height, so the far edges are sums.
            const double x0 = s["screen"][0].num, y0 = s["screen"][1].num;
            const double x1 = x0 + s["screen"][2].num, y1 = y0 + s["screen"][3].num;
            auto inside = [&](double left, double bottom, double right, double top, const char* what) {
                EXPECT_TRUE(left >= x0 && right <= x1 && bottom >= y0 && top <= y1)
                    << what << " [" << left << ", " << bottom << ", " << right << ", " << top << "] in ["
                    << x0 << ", " << y0 << ", " << x1 << ", " << y1 << "]";
            };
            const double bx = s["boardOrigin"][0].num, by = s["boardOrigin"][1].num;
            inside(bx, by, bx + boardW, by + boardH, "board");
            ASSERT_FALSE(s["tray"].isNull());
            // The tray position is the middle of the piece. A double reaches two half tiles, 108
            // points, from it and a single 54. The same reach is used on both axes, so the box
            // fits whichever way the piece is turned.
            const double reach = s["tray"]["nums"].size() == 2 ? 2 * tile : tile;
            const double tx = s["tray"]["x"].num, ty = s["tray"]["y"].num;
            inside(tx - reach, ty - reach, tx + reach, ty + reach, "piece");
            if (std::string(start) != "game") continue;
            for (const char* tool : {"recycle", "hammer"}) {
                Json j = d.send(std::string("press ") + tool);
                ASSERT_TRUE(j["ok"].b) << j["error"].str;
                inside(j["at"][0].num - tile, j["at"][1].num - tile, j["at"][0].num + tile, j["at"][1].num + tile,
                       tool);
                d.send("press close");  // the first press opens the tool's help page
            }
        }
    }
}

TEST(DriverGame, BackgroundSavesAndAFreshProcessRestoresEvenMidMove) {
    // Declared outside the inner block so that the directory outlives the first process and the
    // second can open it.
    TempDir data;
    Json finished;
    {
        DriverProcess d(gameArgs("2024,12", {"--data-dir", data.path()}));
        GameBot bot(21);
        d.send("settle");
        Json s = d.send("state");
        for (int m = 0; m < 4; ++m) bot.placeSomewhere(d, &s);
        // Play on until some placement merges; drop that one and go to the background a
        // few frames into its animation.
        std::vector<int> cells;
        for (int m = 0; m < 30 && cells.empty(); ++m) {
            for (const auto& option : GameBot::placements(s))
                if (!GameBot::predict(s, option).steps.empty()) {
                    cells = option;
                    break;
                }
            if (cells.empty()) bot.placeSomewhere(d, &s);
        }
        ASSERT_FALSE(cells.empty()) << "no merge within 30 moves";
        // Worked out from the state before the drop, since the board changes once the move starts.
        const rules::MoveResult expected = GameBot::predict(s, cells);
        // Unlike place, drop returns without waiting for the move to resolve, which lets the
        // background arrive in the middle of it.
        ASSERT_TRUE(d.send(GameBot::command("drop", cells))["ok"].b);
        d.send("frames 3");
        ASSERT_TRUE(d.send("background")["ok"].b);
        Json saved = d.send("state");
        ASSERT_FALSE(saved["saved"].str.empty());
        ASSERT_TRUE(saved["tray"].isNull()) << "the move was still resolving";
        // No frames run in the background, so the move can finish only after the return to the
        // foreground.
        ASSERT_TRUE(d.send("foreground")["ok"].b);
        d.send("settle");
        finished = d.send("state");
        std::vector<int> board(expected.board.begin(), expected.board.end());
        EXPECT_EQ(finished["board"].asInts(), board);
        d.send("quit");
    }
    // Only the background saved, so the store holds the game as it was mid-move.
    DriverProcess r(gameArgs("1,1", {"--data-dir", data.path()}));
    EXPECT_TRUE(r.send("settle")["settled"].b);
    Json s = r.send("state");
    // The store was written before the merge had finished, yet it is compared with the finished
    // game. The relaunch must therefore complete the move itself and reach the same board, score
    // and highest number.
    EXPECT_EQ(s["board"].asInts(), finished["board"].asInts());
    EXPECT_EQ(s["score"].num, finished["score"].num);
    EXPECT_EQ(s["scoreLabel"].str, finished["scoreLabel"].str);
    EXPECT_EQ(s["maxNum"].num, finished["maxNum"].num);
}
