/*
 * Builds the settings window from a list of rows and sends their presses to one handler, which
 * branches on the tag. The tutorial replaces the scene, while the other rows leave this window
 * where it is.
 */
#include "screens/SettingLayer.h"

#include <vector>

#include "engine/FrameLoop.h"
#include "screens/HelpLayer.h"
#include "screens/MenuColumn.h"
#include "screens/MenuScene.h"
#include "services/CommonUtils.h"
#include "services/LocalLanguage.h"

using namespace engine;

bool SettingLayer::init() {
    // Asked once, before the window is built, because the answer decides both the height (720 or
    // 590) and whether the fourth row exists.
    const bool feedback = CommonUtils::canFeedback();
    if (!initWithTitle("window-title-setting.png", LocalLanguage::getInstance()->localizedString("Setting"),
                       feedback ? kHeightWithFeedback : kHeight, true))
        return false;
    std::vector<menucolumn::Entry> entries{
        menucolumn::soundEntry(),
        {"window-tutorials.png", "Tutorials", "tutorials"},
        {"window-help.png", "Props", "help"},
    };
    // Feedback comes last, matching its tag 3, so leaving it out does not shift the rows for tags
    // 0 to 2.
    if (feedback) entries.push_back({"window-feedback.png", "Feedback", "feedback"});
    return menucolumn::buildWithSound(
        window, entries, [this](Ref* sender, Button::EventType event) { funcBtnTouchUpInside(sender, event); },
        kSoundTag, &soundIcon);
}

void SettingLayer::funcBtnTouchUpInside(Ref* sender, Button::EventType) {
    switch (menucolumn::pressedTag(sender)) {
        case kSoundTag:
            menucolumn::toggleSound(soundIcon);
            break;
        case kTutorialsTag:
            // The first-play record stays as it is: this is the tutorial again, not the first play.
            if (Scene* tutorial = MenuScene::createTutorialScene()) FrameLoop::getInstance()->replaceScene(tutorial);
            break;
        case kHelpTag:
            // Over this window; closing it comes back here.
            if (HelpLayer* help = HelpLayer::create()) addChild(help);
            break;
        case kFeedbackTag:
            CommonUtils::feedback();
            break;
        default:
            break;
    }
}
