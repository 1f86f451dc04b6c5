/*
 * Fills a titled popup during init() with a text hung from the top and a looping animation near
 * the bottom; either may be left out without failing the window.
 */
#include "screens/MaxIntroLayer.h"

#include "engine/Label.h"
#include "engine/SceneFile.h"
#include "engine/Timeline.h"
#include "services/CommonUtils.h"
#include "services/LocalLanguage.h"

using namespace engine;

bool MaxIntroLayer::init() {
    LocalLanguage* strings = LocalLanguage::getInstance();
    // Must come first: the layout below measures the panel.
    if (!initWithTitle("window-title-help.png", strings->localizedString("Bomb"), 600, true)) return false;
    const float W = window->getContentSize().width;
    const float H = window->getContentSize().height;

    if (Label* text = Label::create(strings->localizedString("BombIntro"), CommonUtils::getSystemFont(),
                                                  40, Size::ZERO, TextHAlignment::CENTER)) {
        text->setTextColor(Color4B(255, 255, 255, 255));
        // Its top edge 165 below the panel's top.
        text->setPosition(W / 2, H - 165 - text->getContentSize().height / 2);
        window->addChild(text);
    }

    // Without the scene file the window still explains the 8 in words.
    if (Node* demo = SceneFile::loadNodeTree("demo-help-bomb.csb")) {
        demo->setPosition(W / 2, 180);
        window->addChild(demo);
        timeline = SceneFile::loadTimeline("demo-help-bomb.csb");
        // The scene can load without its timeline; the demonstration is then not animated and
        // getTimeline() gives nullptr.
        if (timeline) {
            demo->runAction(timeline);
            timeline->playFrom(0, true);
        }
    }
    return true;
}
