#pragma once
// The 8 tile's introduction on the board: every 8 opens its explanation when tapped, and
// the first 8 of a run gets the one-time hint over it (once per installation: the hint
// records itself when tapped through). What "open" means is the host scene's.

#include <functional>

#include "engine/EventListener.h"
#include "engine/Node.h"
#include "engine/Ref.h"

class MaxTileIntro {
public:
    static constexpr const char* kHintKey = "A14D67AE-ECB3-4DEB-84F5-45649AC7CCB3";

    // For a tile whose number is 8 (other numbers: nothing): a tap on the tile calls open (a touch
    // that starts while the tile runs an action is ignored); and, the first time any tile
    // gets here in this process, the hint over it, whose tap calls open too (a tile not yet
    // on the running scene gets it in the first frame after it is).
    static void introduce(engine::Node* tile, int number, const std::function<void()>& open);

    // What introduce needs for a tile that becomes an 8 later (its tap listener, and, given
    // withHint, the hint when it would be the first), made while the tile already stands
    // where it will be.
    struct Prepared {
        engine::Node* tile = nullptr;
        engine::RefPtr<engine::TouchListener> taps;
        engine::RefPtr<engine::Node> hint;
        bool hintSeen = false;  // the player had seen the hint when it was prepared

        Prepared() = default;
        Prepared(Prepared&&) = default;
        Prepared& operator=(Prepared&&) = default;
        // A hint never shown stops its finger, whose actions would keep it alive.
        ~Prepared();
    };
    static Prepared prepare(engine::Node* tile, const std::function<void()>& open, bool withHint);
    // introduce, using what prepare made for this tile (a wrong tile's is not used), so
    // that the frame the tile becomes an 8 in allocates nothing.
    static void introduce(engine::Node* tile, int number, const std::function<void()>& open, Prepared& ready);

    // Whether the hint was tried in this process; tests start each case afresh.
    static bool hintTried();
    static void resetHintTriedForTesting();
};
