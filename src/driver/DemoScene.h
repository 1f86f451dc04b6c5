#pragma once
// A small scene for the driver's generic commands and their tests: two overlapping
// touch boxes ("front" swallows, "back" lies under it), a box that runs a half-second
// move when tapped, a forever spinner (which never keeps `settle` waiting), and a
// back-key and background-event counter. The back key opens a modal popup
// (DemoPopupLayer: a label and a "close" box) that swallows every touch until closed.
// No game code involved.

#include <string>

#include "engine/Application.h"
#include "engine/Layer.h"
#include "engine/Scene.h"

namespace engine {
class EventListenerCustom;
class LayerColor;
}

namespace driver {

class DemoScene : public engine::Scene {
public:
    ENGINE_CREATE_FUNC(DemoScene)
    bool init() override;
    void onEnter() override;
    void onExit() override;

    struct Counts {
        int frontTaps = 0;    // touches ended inside "front"
        int backTaps = 0;     // touches ended inside "back" (only where "front" is not)
        int moves = 0;        // moved events while a box holds the touch
        int cancels = 0;
        int backKeys = 0;     // back key releases
        int backgrounds = 0;  // "ApplicationEnterBackground" events
    };
    const Counts& counts() const { return counts_; }

private:
    void openPopup();
    engine::LayerColor* addBox(const std::string& name, float x, float y, float w, float h,
                               int* taps, bool swallow);

    Counts counts_;
    engine::LayerColor* front_ = nullptr;
    engine::EventListenerCustom* backgroundListener_ = nullptr;
    engine::Node* sleeper_ = nullptr;
};

// The demo's window: full screen, takes every touch, closes from its "close" box.
class DemoPopupLayer : public engine::Layer {
public:
    ENGINE_CREATE_FUNC(DemoPopupLayer)
    bool init() override;
};

// The launch for `--start demo`: the same geometry and lifecycle as the game's, with
// the demo scene first.
class DemoApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

}  // namespace driver
