#pragma once
// The home scene: title, best score, the play button and the rate / share / settings row
// above the banner. The first tap on play in an install starts the tutorial and stores
// when it happened; every later tap starts (or resumes) a game. Nothing moves here, so
// once drawn the scene stays still.

#include "engine/Button.h"
#include "engine/Scene.h"

namespace engine {
class Ref;
}

class MenuScene : public engine::Scene {
public:
    // Tags of the function row, in the order the row is built.
    enum FuncTag { kRateTag = 0, kShareTag = 1, kSettingTag = 2 };

    // "Base" holds the moment of the first tap on play; only its presence is read.
    static constexpr const char* kFirstPlayRecord = "Base";
    static constexpr const char* kFirstPlayKey = "A67D858C-B7FB-42D1-B179-78ED796F3189";

    static MenuScene* create() {
        return engine::autoreleaseIfInit(new (std::nothrow) MenuScene(), &MenuScene::init);
    }
    bool init() override;

    void startBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);
    void funcBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);

    // The scenes this one and the windows open that are built above them: a new play scene
    // (which resumes a saved game) and the tutorial. The launch hands them in.
    struct Scenes {
        engine::Scene* (*game)() = nullptr;
        engine::Scene* (*tutorial)() = nullptr;
    };
    static void setScenes(const Scenes& scenes);
    // The play scene, as play, retry and restart start it; nullptr when it cannot be built
    // (or none was handed in).
    static engine::Scene* createGameScene();
    // The tutorial scene, as the home scene and the settings window start it; nullptr
    // when it cannot be built.
    static engine::Scene* createTutorialScene();
    // "AppShareWord" with its one string placeholder filled by "AppName".
    static std::string shareText();

protected:
    MenuScene() = default;
};
