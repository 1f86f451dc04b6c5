#pragma once
// The 8 tile's introduction on the board: every 8 opens its explanation when tapped, and
// the first 8 of a run gets the one-time hint over it (once per installation: the hint
// records itself when tapped through). What "open" means is the host scene's.

#include <functional>

namespace engine {
class Node;
}

class MaxTileIntro {
public:
    static constexpr const char* kHintKey = "A14D67AE-ECB3-4DEB-84F5-45649AC7CCB3";

    // For a tile whose number is 8 (other numbers: nothing): a tap on the tile calls open (a touch
    // that starts while the tile runs an action is ignored); and, the first time any tile
    // gets here in this process, the hint over it, whose tap calls open too (a tile not yet
    // on the running scene gets it in the first frame after it is).
    static void introduce(engine::Node* tile, int number, const std::function<void()>& open);

    // Whether the hint was tried in this process; tests start each case afresh.
    static bool hintTried();
    static void resetHintTriedForTesting();
};
