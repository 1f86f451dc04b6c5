#include "screens/MenuScene.h"

#include <string>

#include "engine/FrameLoop.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Platform.h"
#include "engine/Sprite.h"
#include "screens/SettingLayer.h"
#include "services/AdUtils.h"
#include "services/CommonUtils.h"
#include "services/InfoUtils.h"
#include "services/LocalLanguage.h"
#include "services/Player.h"

using namespace engine;

namespace {

constexpr float kNormalHeight = 1366.f;
constexpr float kTitleY = 1120.f;
constexpr float kBestY = 900.f;
constexpr float kPlayY = 600.f;
constexpr float kFuncSpacing = 240.f;
// Room kept on each side when a very long best score has to shrink to stay on screen.
constexpr float kBestSideMargin = 20.f;

}  // namespace

bool MenuScene::init() {
    if (!Scene::init()) return false;
    const Size win = getContentSize();
    const float W = win.width, H = win.height;
    // Tall screens spread the upper part over their height; the row stays on the banner.
    const float k = CommonUtils::designiPhoneX() ? H / kNormalHeight : 1.f;

    addChild(ColorLayer::create(Color4B(25, 29, 41, 255)));

    Sprite* title = Sprite::createOrEmpty("home-title.png");
    title->setPosition(W / 2, kTitleY * k);
    addChild(title);

    Sprite* cup = Sprite::createOrEmpty("home-cup.png");
    Label* best = Label::create(std::to_string(Player::getScore()), CommonUtils::getSystemFont(), 90);
    if (!best) return false;
    best->setTextColor(Color4B(255, 255, 255, 255));
    best->setName("best");
    const float cupW = cup->getContentSize().width;
    // A best of twenty digits would run off the screen at full size: it shrinks to fit.
    const float room = W - 2 * kBestSideMargin - cupW - 20;
    best->shrinkToWidth(room);
    const float labelW = best->getContentSize().width * best->getScaleX();
    cup->setPosition(W / 2 - labelW / 2 - 10, kBestY * k);
    best->setPosition(W / 2 + cupW / 2 + 10, kBestY * k);
    addChild(cup);
    addChild(best);

    Button* play = Button::createPicture("home-play.png");
    if (!play) return false;
    play->setPosition(W / 2, kPlayY * k);
    play->setName("play");
    play->setTouchUpInsideCallback(
        [this](Ref* sender, Button::EventType event) { startBtnTouchUpInside(sender, event); });
    addChild(play);

    const float bottom = CommonUtils::designMarginBottom();
    const char* const pictures[] = {"home-rate.png", "home-share.png", "home-setting.png"};
    const char* const names[] = {"rate", "share", "settings"};
    float rowY = 0.f;
    for (int i = -1; i <= 1; ++i) {
        Button* func = Button::createPicture(pictures[i + 1]);
        if (!func) return false;
        // The row's height comes from its first button (rate).
        if (i == -1) rowY = bottom + func->getContentSize().height / 2 + AdUtils::bannerHeight();
        func->setTag(i + 1);
        func->setName(names[i + 1]);
        func->setPosition(W / 2 + kFuncSpacing * i, rowY);
        func->setTouchUpInsideCallback(
            [this](Ref* sender, Button::EventType event) { funcBtnTouchUpInside(sender, event); });
        addChild(func);
    }

    AdUtils::bannerLoad(true, bottom);
    return true;
}

void MenuScene::startBtnTouchUpInside(Ref*, Button::EventType) {
    CommonUtils::playClickSound();
    InfoUtils* store = InfoUtils::getInstance();
    Scene* next = nullptr;
    if (!store->valueForKey(kFirstPlayRecord, kFirstPlayKey).isNull()) {
        next = createGameScene();
    } else {
        // A failed write still starts the tutorial; the next tap then starts it again.
        store->setStringForKey(kFirstPlayRecord, kFirstPlayKey, std::to_string(platform::currentTime()));
        next = createTutorialScene();
    }
    if (next) FrameLoop::getInstance()->replaceScene(next);
}

void MenuScene::funcBtnTouchUpInside(Ref* sender, Button::EventType) {
    CommonUtils::playClickSound();
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    switch (node->getTag()) {
        case kSettingTag:
            if (SettingLayer* settings = SettingLayer::create()) addChild(settings);
            break;
        case kShareTag: {
            const Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
            CommonUtils::share(at, shareText(), nullptr, true);
            break;
        }
        case kRateTag:
            CommonUtils::rateUs();
            break;
        default:
            break;
    }
}

namespace {

MenuScene::Scenes& scenes() {
    static MenuScene::Scenes handed;
    return handed;
}

}  // namespace

void MenuScene::setScenes(const Scenes& given) { scenes() = given; }

Scene* MenuScene::createGameScene() { return scenes().game ? scenes().game() : nullptr; }

Scene* MenuScene::createTutorialScene() { return scenes().tutorial ? scenes().tutorial() : nullptr; }

std::string MenuScene::shareText() {
    LocalLanguage* strings = LocalLanguage::getInstance();
    const std::string format = strings->localizedString("AppShareWord");
    const std::string name = strings->localizedString("AppName");
    // The table's text is data, never a format handed to printf: only its first "%s"
    // is filled and "%%" is a percent sign; anything else stays as written.
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 's' && !filled) {
                out += name;
                filled = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}
