#pragma once
// The 8 tile's explanation: a short text and the looping demonstration of three 8s
// merging and exploding.

#include "screens/PopupLayer.h"

namespace engine {
class ActionTimeline;
}

class MaxIntroLayer : public PopupLayer {
public:
    ENGINE_CREATE_FUNC(MaxIntroLayer)
    // False only when the window itself cannot be made.
    bool init() override;

    // The demonstration's timeline (nullptr without the scene file).
    engine::ActionTimeline* getTimeline() const { return timeline; }

protected:
    MaxIntroLayer() = default;

private:
    engine::ActionTimeline* timeline = nullptr;
};
