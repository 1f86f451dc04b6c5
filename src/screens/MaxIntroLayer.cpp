#include "screens/MaxIntroLayer.h"

#include "engine/ActionTimeline.h"
#include "engine/CSLoader.h"
#include "engine/Label.h"
#include "services/CommonUtils.h"
#include "services/LocalLanguage.h"

using namespace engine;

bool MaxIntroLayer::init() {
    LocalLanguage* strings = LocalLanguage::getInstance();
    if (!initWithTitle("window-title-help.png", strings->localizedString("Bomb"), 600, true)) return false;
    const float W = window->getContentSize().width;
    const float H = window->getContentSize().height;

    if (Label* text = Label::createWithSystemFont(strings->localizedString("BombIntro"), CommonUtils::getSystemFont(),
                                                  40, Size::ZERO, TextHAlignment::CENTER)) {
        text->setTextColor(Color4B(255, 255, 255, 255));
        // Its top edge 165 below the panel's top.
        text->setPosition(W / 2, H - 165 - text->getContentSize().height / 2);
        window->addChild(text);
    }

    // Without the scene file the window still explains the 8 in words.
    if (Node* demo = CSLoader::createNode("demo-help-bomb.csb")) {
        demo->setPosition(W / 2, 180);
        window->addChild(demo);
        timeline = CSLoader::createTimeline("demo-help-bomb.csb");
        if (timeline) {
            demo->runAction(timeline);
            timeline->gotoFrameAndPlay(0, true);
        }
    }
    return true;
}
