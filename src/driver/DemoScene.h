#pragma once
// A small scene for the driver's generic commands and their tests: two overlapping
// touch boxes ("front" swallows, "back" lies under it), a box that runs a half-second
// move when tapped, a forever spinner (which never keeps `settle` waiting), and a
// back-key and background-event counter. The back key opens a modal popup
// (DemoPopupLayer: a label and a "close" box) that swallows every touch until closed.
//
// Along the top, openers for the game's windows and overlays, so that they can be driven
// and looked at before the scenes that open them exist (each a box named after what it
// opens; `press` taps it): "openHelp" (browsing), "openRecycleHelp" and "openHammerHelp"
// (fixed on that page), "openMaxIntro", "openToast" (the no-video text for 1.5 s, no
// callback), "openShareToast" (the same with a callback that counts), "openHint" (the 8
// tile's introduction on the demo's 8 tile "tile8": its tap listener and its one-time hint).

#include <functional>
#include <string>

#include "engine/Application.h"
#include "engine/Layer.h"
#include "engine/Scene.h"

namespace engine {
class CustomEventListener;
class ColorLayer;
}

class BlockSprite;

namespace driver {

class DemoScene : public engine::Scene {
public:
    static DemoScene* create() { return engine::autoreleaseIfInit(new (std::nothrow) DemoScene(), &DemoScene::init); }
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
        int toastCallbacks = 0;  // runs of "openShareToast"'s callback
    };
    const Counts& counts() const { return counts_; }

private:
    void openPopup();
    engine::ColorLayer* addBox(const std::string& name, float x, float y, float w, float h,
                               int* taps, bool swallow);
    void addOpeners();
    void addOpener(const std::string& name, float x, float y, std::function<void()> open);

    Counts counts_;
    engine::ColorLayer* front_ = nullptr;
    engine::CustomEventListener* backgroundListener_ = nullptr;
    engine::Node* sleeper_ = nullptr;
    BlockSprite* tile8_ = nullptr;
    bool tile8Introduced_ = false;
};

// The demo's window: full screen, takes every touch, closes from its "close" box.
class DemoPopupLayer : public engine::Layer {
public:
    static DemoPopupLayer* create() {
        return engine::autoreleaseIfInit(new (std::nothrow) DemoPopupLayer(), &DemoPopupLayer::init);
    }
    bool init() override;
};

// The launch for `--start demo`: the same geometry and lifecycle as the game's, with
// the demo scene first.
class DemoApp : public engine::Application {
public:
    bool launch() override;
    void enterBackground() override;
    void enterForeground() override;
};

}  // namespace driver
