#pragma once
// The application object: fixes the screen geometry, frame rate and file search order
// at launch, preloads sound and the atlas, shows the first scene and starts the music;
// pauses and resumes the frame loop and the sound at background and foreground.
// The front end sets the director's frame size (the view) before launching.

#include <functional>

#include "engine/Application.h"

namespace engine {
class Scene;
}

class GameApp : public engine::Application {
public:
    GameApp() = default;
    ~GameApp() override = default;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The scene the launch starts with. Default: the play scene.
    static engine::Scene* createFirstScene();

    // Design sizes of the fixed-height layout.
    static constexpr float kDesignWidth = 768.f;
    static constexpr float kDesignHeight = 1366.f;
    static constexpr float kTallDesignHeight = 1663.f;
    static constexpr const char* kBackgroundEvent = "ApplicationEnterBackground";
};
