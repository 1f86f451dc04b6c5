#pragma once
// Golden games: driver scripts of seeded games (games/NAME.drive) and their transcripts
// (games/NAME.expected), each command followed by what its answer must keep. Only state
// that a game defines is kept: boards, scores, the tray piece, the highest number and the
// saved-game text; no times, positions, sounds or windows, so that presentation may change
// while the same seeds still deal the same game on every processor.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DriverProcess.h"

namespace golden {

using drivertest::Json;

struct Game {
    std::vector<std::string> options;   // the driver's options, from the "#! " line
    std::vector<std::string> commands;  // every other line that is not blank or a comment
};

inline std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A script is itself a driver input (its "#" lines are comments to the driver):
//   vexel drive $(sed -n 's/^#! //p' NAME.drive) < NAME.drive
inline bool readGame(const std::string& path, Game* game) {
    std::ifstream in(path);
    if (!in) return false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#! ", 0) == 0) game->options = words(line.substr(3));
        else if (!line.empty() && line[0] != '#') game->commands.push_back(line);
    }
    return !game->commands.empty();
}

inline std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

inline std::string integers(const Json& list) {
    std::string out = "[";
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(static_cast<long long>(list[i].num));
    }
    return out + "]";
}

// What a golden transcript keeps of one answer.
inline std::string keep(const std::string& command, const Json& answer) {
    if (!answer["ok"].b) return "error " + quoted(answer["error"].str);
    if (answer.has("settled") && !answer["settled"].b) return "ok, not settled";
    if (command != "state") return "ok";
    auto number = [&](const char* k) { return std::to_string(static_cast<long long>(answer[k].num)); };
    std::string out = "scene " + answer["scene"].str;
    out += " score " + number("score") + " maxNum " + number("maxNum");
    out += answer["gameOver"].b ? " over" : "";
    out += "\n  board " + integers(answer["board"]);
    const Json& tray = answer["tray"];
    out += "\n  tray " + (tray.isNull() ? std::string("none")
                                        : integers(tray["nums"]) + " tag " + std::to_string(static_cast<long long>(tray["tag"].num)));
    out += "\n  saved " + quoted(answer["saved"].str);
    return out;
}

// Plays a game through a fresh driver and writes its transcript: each command on a line,
// then "= " and what its answer keeps. False with *error when the driver stops answering.
inline bool replay(const Game& game, std::string* transcript, std::string* error) {
    drivertest::DriverProcess driver(game.options);
    if (!driver.running()) {
        *error = "the driver did not start";
        return false;
    }
    for (const std::string& command : game.commands) {
        const std::string line = driver.sendRaw(command);
        Json answer;
        if (line.empty() || !drivertest::parseJson(line, &answer)) {
            *error = "no answer to \"" + command + "\"";
            return false;
        }
        *transcript += command + "\n= " + keep(command, answer) + "\n";
    }
    driver.finish();
    return true;
}

}  // namespace golden
