#pragma once
// A player for the driver tests: picks legal placements for the tray piece from the
// board the driver reports, with its own fixed random walk so games repeat.

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "DriverProcess.h"
#include "board/rules/Geometry.h"
#include "board/rules/Merge.h"

namespace drivertest {

class GameBot {
public:
    explicit GameBot(uint32_t seed) : random_(seed) {}

    uint32_t next() { return static_cast<uint32_t>(random_()); }

    // Cell lists that the piece in its current turn covers, tile order; with freeOnly
    // false also those over taken cells (drops the game must refuse).
    static std::vector<std::vector<int>> placements(const Json& state, bool freeOnly = true) {
        std::vector<std::vector<int>> out;
        const Json& tray = state["tray"];
        if (tray.isNull()) return out;
        std::vector<int> board = state["board"].asInts();
        auto empty = [&](int c) { return c >= 0 && c < rules::kCellCount && (!freeOnly || board[c] == 0); };
        if (tray["nums"].size() == 1) {
            for (int c = 0; c < rules::kCellCount; ++c)
                if (empty(c)) out.push_back({c});
            return out;
        }
        // Tile 1 lies 108 points from tile 0 along the tray's x axis, turned clockwise.
        const double r = tray["rotation"].num * M_PI / 180.0;
        const double dx = 108.0 * std::cos(r), dy = -108.0 * std::sin(r);
        for (int a = 0; a < rules::kCellCount; ++a) {
            if (!empty(a)) continue;
            for (int b : rules::neighbours(a)) {
                if (!empty(b)) continue;
                rules::Point pa = rules::cellCentre(a), pb = rules::cellCentre(b);
                if (std::fabs(pb.x - pa.x - dx) < 10 && std::fabs(pb.y - pa.y - dy) < 10) out.push_back({a, b});
            }
        }
        return out;
    }

    // Turns the piece until some placement fits (at most twice) and returns one; empty
    // when there is no piece. *turns counts the turns made.
    std::vector<int> choose(DriverProcess& d, Json* state, int* turns) {
        *turns = 0;
        for (int k = 0; k < 3; ++k) {
            auto options = placements(*state);
            if (!options.empty()) return options[next() % options.size()];
            if ((*state)["tray"].isNull()) return {};
            d.send("turn");
            ++*turns;
            *state = d.send("state");
        }
        return {};
    }

    // Places the piece where its turn fits (turning it if need be) and reads the state
    // afterwards into *state; the answer to the place.
    Json placeSomewhere(DriverProcess& d, Json* state) {
        int turns = 0;
        Json answer = d.send(command("place", choose(d, state, &turns)));
        *state = d.send("state");
        return answer;
    }

    // What the rules say a placement does: the board with the piece's numbers on the
    // cells, resolved from those cells.
    static rules::MoveResult predict(const Json& state, const std::vector<int>& cells) {
        rules::Board board{};
        std::vector<int> numbers = state["board"].asInts();
        for (int c = 0; c < rules::kCellCount; ++c) board[c] = numbers[c];
        std::vector<int> nums = state["tray"]["nums"].asInts();
        for (size_t i = 0; i < cells.size() && i < nums.size(); ++i) board[cells[i]] = nums[i];
        return rules::resolveMove(board, cells, 0, 0, state["maxNum"].asInt());
    }

    static std::string command(const std::string& verb, const std::vector<int>& cells) {
        std::string c = verb;
        for (int cell : cells) c += " " + std::to_string(cell);
        return c;
    }

private:
    std::minstd_rand random_;  // the minimal standard engine
};

}  // namespace drivertest
