#pragma once
// The 8 tile's explanation: a short text and the looping demonstration of three 8s
// merging and exploding.

#include "screens/PopupLayer.h"

namespace engine {
class Timeline;
}

class MaxIntroLayer : public PopupLayer {
public:
    static MaxIntroLayer* create() {
        return engine::autoreleaseIfInit(new (std::nothrow) MaxIntroLayer(), &MaxIntroLayer::init);
    }
    // False only when the window itself cannot be made.
    bool init() override;

    // The demonstration's timeline (nullptr without the scene file).
    engine::Timeline* getTimeline() const { return timeline; }

protected:
    MaxIntroLayer() = default;

private:
    engine::Timeline* timeline = nullptr;
};
