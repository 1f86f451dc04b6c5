#pragma once
// The play scene's pause window: home (saves the game it was handed first), sound, restart
// (drops the saved game). The scene beneath keeps running; it only loses its touches.

#include "engine/Button.h"
#include "screens/PlayingGame.h"
#include "screens/PopupLayer.h"

namespace engine {
class Ref;
class Sprite;
}  // namespace engine

class PauseLayer : public PopupLayer {
public:
    enum Tag { kHomeTag = 0, kSoundTag = 1, kRestartTag = 2 };
    static constexpr float kHeight = 590.f;

    static PauseLayer* create(PlayingGame* game) {
        return engine::autoreleaseIfInit(new (std::nothrow) PauseLayer(game), &PauseLayer::init);
    }
    bool init() override;

    void funcBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);

    engine::Sprite* getSoundIcon() const { return soundIcon; }

protected:
    explicit PauseLayer(PlayingGame* game) : game(game) {}

private:
    PlayingGame* game;
    engine::Sprite* soundIcon = nullptr;
};
