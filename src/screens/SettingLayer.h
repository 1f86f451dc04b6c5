#pragma once
// The home scene's settings window: sound, the tutorial again, the help pages (stacked
// over this window) and, where the platform can send it, feedback.

#include "engine/Button.h"
#include "screens/PopupLayer.h"

namespace engine {
class Ref;
class Sprite;
}  // namespace engine

class SettingLayer : public PopupLayer {
public:
    enum Tag { kSoundTag = 0, kTutorialsTag = 1, kHelpTag = 2, kFeedbackTag = 3 };
    static constexpr float kHeight = 590.f;
    static constexpr float kHeightWithFeedback = 720.f;

    static SettingLayer* create() {
        return engine::autoreleaseIfInit(new (std::nothrow) SettingLayer(), &SettingLayer::init);
    }
    bool init() override;

    void funcBtnTouchUpInside(engine::Ref* sender, engine::Button::EventType event);

    engine::Sprite* getSoundIcon() const { return soundIcon; }

protected:
    SettingLayer() = default;

private:
    engine::Sprite* soundIcon = nullptr;
};
