#include "screens/PopupLayer.h"

#include <new>

#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/Label.h"
#include "engine/NineSliceSprite.h"
#include "engine/Sprite.h"
#include "services/AdUtils.h"
#include "services/CommonUtils.h"

using namespace engine;

PopupLayer* PopupLayer::create(const std::string& titleIcon, const std::string& title, float height,
                               bool showClose) {
    return engine::autoreleaseIfInit(new (std::nothrow) PopupLayer(), &PopupLayer::initWithTitle,
                                     titleIcon, title, height, showClose);
}

bool PopupLayer::initWithTitle(const std::string& titleIcon, const std::string& title, float height,
                               bool showClose) {
    if (!initWithColor(Color4B(0, 0, 0, 204))) return false;
    // The backdrop's black and its alpha are its own; the panel shows in its own colours.
    setCascadeColorEnabled(false);
    setCascadeOpacityEnabled(false);
    const Size screen = getContentSize();
    const float W = kWindowWidth, H = height;

    // Centred in the part of the screen above the bottom banner.
    window = Node::create();
    window->setContentSize(Size(W, H));
    window->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    window->setPosition(screen.width / 2, screen.height / 2 + AdUtils::bannerHeight() / 2);
    addChild(window);

    // Only the texel at (53, 53) stretches.
    if (NineSliceSprite* background = NineSliceSprite::createWithFrameName("window-bg.png", Rect(53, 53, 1, 1))) {
        background->setPreferredSize(window->getContentSize());
        background->setNormalizedPosition(Vec2(0.5f, 0.5f));
        window->addChild(background);
    }

    Sprite* strip = Sprite::createOrEmpty("window-fg1.png");
    strip->setPosition(W / 2, H - strip->getContentSize().height / 2);
    window->addChild(strip);

    // Icon and title as one group centred on the panel, 10 apart.
    Sprite* icon = Sprite::createOrEmpty(titleIcon);
    Label* label = Label::create(title, CommonUtils::getSystemFont(), 44);
    if (!label) return false;
    label->setTextColor(Color4B(255, 255, 255, 255));
    label->setOutline(Color4B(0, 0, 0, 102), 1.f);
    icon->setPosition(W / 2 - label->getContentSize().width / 2 - 5, H - 55);
    label->setPosition(W / 2 + icon->getContentSize().width / 2 + 5, H - 55);
    window->addChild(icon);
    window->addChild(label);

    if (showClose) {
        Button* close = Button::create();
        if (!close) return false;
        Sprite* cross = Sprite::createOrEmpty("window-close.png");
        close->addContentNode(cross);
        // A hit area half as large again as the picture.
        close->setPreferredSize(Size(cross->getContentSize().width * 1.5f, cross->getContentSize().height * 1.5f));
        close->setTouchUpInsideCallback(
            [this](Ref* sender, Button::EventType event) { closeBtnTouchUpInside(sender, event); });
        close->setPosition(W - 60, H - 55);
        close->setName("close");
        window->addChild(close, 1);
    }

    EventDispatcher* dispatcher = FrameLoop::getInstance()->getEventDispatcher();
    // Drawn above what it covers, the window hears every touch first and keeps it; its own
    // buttons lie above it in the tree and hear theirs before it.
    auto* blocker = TouchListener::createClaimingAll();
    dispatcher->addNodeListener(blocker, this);

    auto* keys = KeyListener::create();
    keys->onKeyReleased = [](KeyCode, Event* event) { event->stopPropagation(); };
    dispatcher->addNodeListener(keys, this);
    return true;
}

void PopupLayer::closeBtnTouchUpInside(Ref*, Button::EventType) {
    CommonUtils::playClickSound();
    removeFromParent();
}
