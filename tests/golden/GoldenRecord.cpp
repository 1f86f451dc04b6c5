// Records the golden games anew: a bot plays each seeded game through `vexel drive`
// (greedy for points, ties broken by its own fixed random walk) and the script and
// transcript are written to DIR/NAME.drive and DIR/NAME.expected.
//   golden_record DIR              play every game again: new scripts and transcripts
//   golden_record --answers DIR    replay the scripts in DIR: new transcripts only
// tests/golden/record runs it on the source tree.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GameBot.h"
#include "Transcript.h"

using drivertest::DriverProcess;
using drivertest::GameBot;
using drivertest::Json;

namespace {

struct Recipe {
    const char* name;
    const char* seeds;  // --urandom: the tile engine's seed, then the scene's
    uint32_t bot;
    int moves;          // at most; a game also stops a few cells before the board is full
};

// Seeds near both ends of the engine's range and in between.
const Recipe kRecipes[] = {
    {"seeded-1", "1,2", 11, 150},
    {"seeded-2", "2147483646,4294967295", 23, 150},
    {"seeded-3", "20240601,987654321", 37, 150},
};

constexpr int kSaveEvery = 10;   // moves between a background (the game saves) and a state
constexpr int kStopFreeCells = 4;

class Recorder {
public:
    explicit Recorder(const std::vector<std::string>& options) : driver_(options) {}
    bool running() const { return driver_.running(); }

    Json send(const std::string& command) {
        commands_.push_back(command);
        Json answer;
        drivertest::parseJson(driver_.sendRaw(command), &answer);
        return answer;
    }
    const std::vector<std::string>& commands() const { return commands_; }
    int finish() { return driver_.finish(); }

private:
    DriverProcess driver_;
    std::vector<std::string> commands_;
};

int freeCells(const Json& state) {
    std::vector<int> board = state["board"].asInts();
    return static_cast<int>(std::count(board.begin(), board.end(), 0));
}

// The placement that pays most in the piece's current turn; ties by the bot's walk.
std::vector<int> bestPlacement(GameBot& bot, const Json& state) {
    std::vector<std::vector<int>> best;
    long long most = -1;
    for (const std::vector<int>& cells : GameBot::placements(state)) {
        const long long pays = static_cast<long long>(GameBot::predict(state, cells).payout);
        if (pays > most) best.clear();
        if (pays >= most) {
            most = pays;
            best.push_back(cells);
        }
    }
    if (best.empty()) return {};
    return best[bot.next() % best.size()];
}

bool hasWindow(const Json& state, const std::string& name) {
    const std::vector<std::string> windows = state["windows"].asStrings();
    return std::find(windows.begin(), windows.end(), name) != windows.end();
}

// The first 8 of a fresh install brings its one-time hint: tap through it on the 8 it
// points at, then close the 8's window it opens, as a player would.
Json passOneTimeWindows(Recorder& r, Json state) {
    if (!hasWindow(state, "Hint")) return state;
    const std::vector<int> board = state["board"].asInts();
    for (size_t c = 0; c < board.size() && hasWindow(state, "Hint"); ++c) {
        if (board[c] != 8) continue;
        r.send("tile " + std::to_string(c));
        state = r.send("state");
    }
    if (hasWindow(state, "MaxIntroLayer")) {
        r.send("press close");
        state = r.send("state");
    }
    return state;
}

bool play(const Recipe& recipe, golden::Game* game) {
    game->options = {"--start", "game", "--no-java", "--urandom", recipe.seeds};
    Recorder r(game->options);
    if (!r.running()) return false;
    GameBot bot(recipe.bot);
    r.send("settle");
    Json state = r.send("state");
    for (int move = 1; move <= recipe.moves && freeCells(state) > kStopFreeCells; ++move) {
        std::vector<int> cells;
        for (int turns = 0; turns < 3 && cells.empty(); ++turns) {
            cells = bestPlacement(bot, state);
            if (cells.empty()) {
                r.send("turn");
                state = r.send("state");
            }
        }
        if (cells.empty()) break;
        if (!r.send(GameBot::command("place", cells))["ok"].b) return false;
        state = r.send("state");
        if (state["gameOver"].b) break;
        state = passOneTimeWindows(r, state);
        if (move % kSaveEvery == 0) {
            r.send("background");
            r.send("state");
            r.send("foreground");
        }
    }
    r.send("background");
    r.send("state");
    r.send("quit");
    r.finish();
    game->commands = r.commands();
    return true;
}

bool write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

std::string script(const golden::Game& game, const char* name) {
    std::string text = "# Golden game " + std::string(name) + ", recorded by tests/golden/record.\n#!";
    for (const std::string& o : game.options) text += " " + o;
    text += "\n";
    for (const std::string& c : game.commands) text += c + "\n";
    return text;
}

bool transcribe(const golden::Game& game, const std::string& path) {
    std::string transcript, error;
    if (!golden::replay(game, &transcript, &error)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return write(path, transcript);
}

}  // namespace

int main(int argc, char** argv) {
    const bool answersOnly = argc == 3 && std::string(argv[1]) == "--answers";
    if (argc != 2 && !answersOnly) {
        std::fprintf(stderr, "usage: golden_record [--answers] DIR\n");
        return 2;
    }
    const std::string dir = argv[argc - 1];
    std::filesystem::create_directories(dir);
    bool ok = true;
    for (const Recipe& recipe : kRecipes) {
        const std::string base = dir + "/" + recipe.name;
        golden::Game game;
        if (answersOnly) {
            if (!golden::readGame(base + ".drive", &game)) {
                std::fprintf(stderr, "%s.drive: no such script\n", base.c_str());
                ok = false;
                continue;
            }
        } else if (!play(recipe, &game) || !write(base + ".drive", script(game, recipe.name))) {
            std::fprintf(stderr, "%s: the game could not be recorded\n", recipe.name);
            ok = false;
            continue;
        }
        // The transcript comes from a replay of the script, exactly as the test runs it.
        ok = transcribe(game, base + ".expected") && ok;
    }
    return ok ? 0 : 1;
}
