#pragma once
// The two tools under the board: the recycle bin (with its scene-file animation) and the
// hammer, each with a help badge until its introduction has been seen, the hammer's break
// mode and the tap on a tile that breaks it. The buttons are children of the host scene;
// what a press or a break means is the scene's through the callbacks.

#include <functional>

#include "engine/Button.h"
#include "engine/Types.h"

namespace engine {
class Timeline;
class Node;
class Sprite;
}  // namespace engine

class TileBoard;

class ToolButtons {
public:
    using Press = std::function<void(engine::Ref*, engine::Button::EventType)>;

    // Builds both buttons with their bottoms at `base`.
    ToolButtons(engine::Node* host, TileBoard* board, float base, Press onRecycle, Press onHammer);
    ~ToolButtons();
    ToolButtons(const ToolButtons&) = delete;
    ToolButtons& operator=(const ToolButtons&) = delete;

    // Arms or disarms the hammer: its picture and every tile's mark follow.
    void breakMode(bool on);
    bool isBreakModeOn() const { return breakModeOn; }
    // Whether the armed hammer may break now (default: always); when not, its taps pass
    // and it stays armed.
    void setBreakAllowed(std::function<bool()> allowed) { breakAllowed = std::move(allowed); }
    // The armed hammer's tap on a tile's middle band calls onBreak(cell) once, disarmed first.
    void addBreakListener(engine::Node* tile, int cellIndex, std::function<void(int)> onBreak);

    engine::Button* getRecycleButton() const { return recycleBtn; }
    engine::Button* getHammerButton() const { return hammerBtn; }
    // The badges, none once their tool was introduced (the opener clears them).
    engine::Sprite*& recycleHelpBadge() { return recycleBadge; }
    engine::Sprite*& hammerHelpBadge() { return hammerBadge; }
    engine::Timeline* getRecycleTimeline() const { return recycleTimeline; }
    // World centre of the bin, where a recycled piece flies.
    engine::Vec2 getRecycleTarget() const { return recycleTarget; }

private:
    TileBoard* board;
    engine::Timeline* recycleTimeline = nullptr;  // retained
    engine::Sprite* recycleBadge = nullptr;
    engine::Sprite* hammerSprite = nullptr;
    engine::Sprite* hammerBadge = nullptr;
    engine::Button* recycleBtn = nullptr;
    engine::Button* hammerBtn = nullptr;
    engine::Vec2 recycleTarget;
    bool breakModeOn = false;
    std::function<bool()> breakAllowed;
};
