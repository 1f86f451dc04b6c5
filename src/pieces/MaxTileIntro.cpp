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

}  // namespace

void MaxTileIntro::introduce(Node* tile, int number, const std::function<void()>& open) {
    if (!tile || number != rules::kMaxNumber) return;

    auto* taps = TouchListener::create();
    taps->setSwallowTouches(true);
    taps->onTouchBegan = [tile](Touch* touch, Event*) {
        // A tile still growing, sliding or exploding is not there to be asked about.
        return tile->getRunningActionCount() == 0 && onTile(tile, touch);
    };
    taps->onTouchEnded = [tile, open](Touch* touch, Event*) {
        if (onTile(tile, touch) && open) open();
    };
    FrameLoop::getInstance()->getEventDispatcher()->addNodeListener(taps, tile);

    if (g_hintTried) return;
    g_hintTried = true;
    auto showHint = [tile, open] {
        const Size size = tile->getContentSize();
        const Vec2 centre = tile->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
        CommonUtils::showCourseTap(kHintKey, Rect(centre, size), open);
    };
    // The hint goes on the running scene. A tile of a scene still being built (a restored
    // board) waits until its scene runs, so the hint neither lands on the scene that is
    // being replaced nor points at where the tile is not yet.
    if (tile->isRunning()) showHint();
    else tile->scheduleOnce([showHint](float) { showHint(); }, 0.f, "maxTileHint");
}

bool MaxTileIntro::hintTried() { return g_hintTried; }

void MaxTileIntro::resetHintTriedForTesting() { g_hintTried = false; }
