/*
 * Fills the popup panel with a column of three buttons and acts on the one pressed, told apart by
 * its tag. Home and restart both replace the whole scene and differ in the saved game: home writes
 * it first, restart clears it. Sound only switches the icon's state and leaves the window open.
 */
#include "screens/PauseLayer.h"

#include <vector>

#include "board/rules/SavedGame.h"
#include "engine/FrameLoop.h"
#include "engine/Value.h"
#include "screens/MenuColumn.h"
#include "screens/MenuScene.h"
#include "services/CommonUtils.h"
#include "services/InfoUtils.h"
#include "services/LocalLanguage.h"

using namespace engine;

bool PauseLayer::init() {
    if (!initWithTitle("window-title-pause.png", LocalLanguage::getInstance()->localizedString("Pause"), kHeight,
                       true))
        return false;
    // Listed in the order of Tag: home 0, sound 1, restart 2. funcBtnTouchUpInside switches on
    // these values, so change both together.
    const std::vector<menucolumn::Entry> entries{
        {"window-home.png", "Home", "home"},
        menucolumn::soundEntry(),
        {"window-retry.png", "Restart", "restart"},
    };
    return menucolumn::buildWithSound(
        window, entries, [this](Ref* sender, Button::EventType event) { funcBtnTouchUpInside(sender, event); },
        kSoundTag, &soundIcon);
}

void PauseLayer::funcBtnTouchUpInside(Ref* sender, Button::EventType) {
    const int tag = menucolumn::pressedTag(sender);
    FrameLoop* frameLoop = FrameLoop::getInstance();
    switch (tag) {
        case kHomeTag: {
            // Saved on the way out, so that play on the home scene resumes this board.
            if (game) game->save();
            if (Scene* home = MenuScene::create()) frameLoop->replaceScene(home);
            break;
        }
        case kSoundTag:
            menucolumn::toggleSound(soundIcon);
            break;
        case kRestartTag: {
            // Cleared before the new scene is built, because createGameScene resumes a saved game
            // if it finds one.
            InfoUtils::getInstance()->setValueForKey(rules::kSaveRecord, rules::kSaveKey, Value());
            if (Scene* next = MenuScene::createGameScene()) frameLoop->replaceScene(next);
            break;
        }
        default:
            break;
    }
}
