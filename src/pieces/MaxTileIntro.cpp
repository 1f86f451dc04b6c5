#include "pieces/MaxTileIntro.h"

#include "board/rules/Merge.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/Node.h"
#include "engine/Touch.h"
#include "services/CommonUtils.h"

using namespace engine;

namespace {

// Once per process, not per scene: later games of the same run do not try again.
bool g_hintTried = false;

bool onTile(const Node* tile, const Touch* touch) {
    return Rect(Vec2::ZERO, tile->getContentSize()).containsPoint(tile->convertToNodeSpace(touch->getLocation()));
}

TouchListener* makeTaps(Node* tile, const std::function<void()>& open) {
    auto* taps = TouchListener::create();
    taps->setSwallowTouches(true);
    taps->onTouchBegan = [tile](Touch* touch, Event*) {
        // A tile still growing, sliding or exploding is not there to be asked about.
        return tile->getRunningActionCount() == 0 && onTile(tile, touch);
    };
    taps->onTouchEnded = [tile, open](Touch* touch, Event*) {
        if (onTile(tile, touch) && open) open();
    };
    return taps;
}

Rect hintTarget(const Node* tile) {
    const Size size = tile->getContentSize();
    return Rect(tile->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)), size);
}

}  // namespace

MaxTileIntro::Prepared::~Prepared() {
    if (hint && !hint->getParent()) hint->cleanup();
}

MaxTileIntro::Prepared MaxTileIntro::prepare(Node* tile, const std::function<void()>& open, bool withHint) {
    Prepared ready;
    if (!tile) return ready;
    ready.tile = tile;
    ready.taps = makeTaps(tile, open);
    if (withHint && !g_hintTried) {
        ready.hintSeen = CommonUtils::courseTapSeen(kHintKey);
        if (!ready.hintSeen) ready.hint = CommonUtils::makeCourseTap(kHintKey, hintTarget(tile), open);
    }
    return ready;
}

void MaxTileIntro::introduce(Node* tile, int number, const std::function<void()>& open) {
    Prepared none;
    introduce(tile, number, open, none);
}

void MaxTileIntro::introduce(Node* tile, int number, const std::function<void()>& open, Prepared& ready) {
    if (!tile || number != rules::kMaxNumber) return;
    const bool mine = ready.tile == tile;
    TouchListener* taps = mine && ready.taps && !ready.taps->isRegistered() ? ready.taps.get() : makeTaps(tile, open);
    FrameLoop::getInstance()->getEventDispatcher()->addNodeListener(taps, tile);

    if (g_hintTried) return;
    g_hintTried = true;
    if (mine && ready.hintSeen) return;  // asked when the move began: nothing to show
    if (mine && ready.hint && tile->isRunning()) {
        CommonUtils::showCourseTap(ready.hint.get());
        return;
    }
    auto showHint = [tile, open] { CommonUtils::showCourseTap(kHintKey, hintTarget(tile), open); };
    // The hint goes on the running scene. A tile of a scene still being built (a restored
    // board) waits until its scene runs, so the hint neither lands on the scene that is
    // being replaced nor points at where the tile is not yet.
    if (tile->isRunning()) showHint();
    else tile->scheduleOnce([showHint](float) { showHint(); }, 0.f, "maxTileHint");
}

bool MaxTileIntro::hintTried() { return g_hintTried; }

void MaxTileIntro::resetHintTriedForTesting() { g_hintTried = false; }
