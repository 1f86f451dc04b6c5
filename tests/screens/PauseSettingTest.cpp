// The pause and settings windows over the real scenes: their columns, the sound switch,
// and what each action leaves behind.

#include <array>
#include <string>
#include <vector>

#include "HomeFixture.h"
#include "board/GameScene.h"
#include "board/rules/SavedGame.h"
#include "engine/Button.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "screens/HelpLayer.h"
#include "screens/MenuScene.h"
#include "screens/PauseLayer.h"
#include "screens/PopupLayer.h"
#include "screens/SettingLayer.h"
#include "services/AudioEngine.h"
#include "services/CommonUtils.h"
#include "services/InfoUtils.h"

using namespace engine;

namespace {

// Opens the windows the way a player does, from the pause button of a game or the settings button
// of the home scene, then reads both what they show and what they leave in the store.
class PauseSettingTest : public HomeFixture {
protected:
    // Launched, past the first play, on a play scene resuming `board`.
    void startGameWith(const std::vector<int>& board, unsigned long long score) {
        ASSERT_TRUE(launch());
        // The record has to be there before play is pressed, otherwise the tap starts the tutorial
        // and game() is null. The saved game is needed by then too, since the play scene resumes
        // it as it starts.
        markPlayedBefore();
        storeGame(board, score);
        press("play");
        ASSERT_NE(game(), nullptr);
        waitForTray();
    }
    // Goes down from the scene, at each level into the last child that is a window, and stops
    // where there is none. With help open over the settings it passes the SettingLayer and returns
    // the HelpLayer. A window is found only as a direct child of the scene or of another window.
    PopupLayer* topWindow() const {
        PopupLayer* top = nullptr;
        for (Node* n = running(); n;) {
            Node* next = nullptr;
            for (Node* child : n->getChildren())
                if (auto* p = dynamic_cast<PopupLayer*>(child)) next = top = p;
            n = next;
        }
        return top;
    }
    // Frames are shared through the cache, so the same picture means the same pointer.
    static bool shows(const Sprite* sprite, const std::string& frame) {
        return sprite && sprite->getFrame() == SpriteFrameCache::getInstance()->findFrame(frame);
    }
    // Cells 0, 18 and 30 of the 37 are taken; the rest, cell 36 among them, are free for a piece.
    static std::vector<int> someBoard() {
        std::vector<int> board(37, 0);
        board[0] = 2;
        board[18] = 5;
        board[30] = 1;
        return board;
    }
};

}  // namespace

TEST_F(PauseSettingTest, ColumnsOfBothWindowsWithAndWithoutFeedback) {
    struct Case {
        const char* what;
        bool pause;
        bool feedback;
        float height;
        std::vector<std::string> names;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"pause", true, false, 590, {"home", "sound", "restart"}, {"Pause", "Home", "Sound", "Restart"}},
        {"settings", false, false, 590, {"sound", "tutorials", "help"}, {"Settings", "Sound", "Tutorial", "Tools"}},
        {"settings with feedback", false, true, 720, {"sound", "tutorials", "help", "feedback"},
         {"Settings", "Sound", "Tutorial", "Tools", "Feedback"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each case before its window opens, because the SetUp at the end of the loop
        // turns feedback off again.
        CommonUtils::setFeedbackAvailableForTesting(c.feedback);
        if (c.pause) {
            startGameWith({}, 0);
            press("pause");
        } else {
            ASSERT_TRUE(launch());
            press("settings");
        }
        PopupLayer* popup = topWindow();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getParent(), running()) << "added to the scene that opened it";
        Node* window = popup->getWindow();
        EXPECT_EQ(window->getContentSize(), Size(618, c.height));

        // Tag order from the top, touching, the container 45 above the panel's bottom:
        // 370, 240, 110 for three; 500 on top of them for four.
        const size_t n = c.names.size();
        for (size_t k = 0; k < n; ++k) {
            SCOPED_TRACE(c.names[k]);
            auto* b = dynamic_cast<Button*>(button(c.names[k]));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->getTag(), static_cast<int>(k));
            EXPECT_EQ(b->getContentSize(), Size(535, 130));
            // The button's position is relative to its container, so it goes through world space
            // to be measured from the panel's corner.
            const Vec2 inPanel = window->convertToNodeSpace(b->getParent()->convertToWorldSpace(b->getPosition()));
            EXPECT_NEAR(inPanel.x, 309.f, 1e-3);
            // The 130 high buttons are stacked without gaps. The lowest centre is 45 + 65 = 110,
            // and with four buttons the first one is at 110 + 3 * 130 = 500.
            EXPECT_NEAR(inPanel.y, 110.f + 130.f * static_cast<float>(n - 1 - k), 1e-3);
            EXPECT_EQ(b->getParent()->getPosition(), Vec2(0, 45));
        }
        std::vector<std::string> texts;
        std::vector<Node*> stack{popup};
        while (!stack.empty()) {
            Node* node = stack.front();
            stack.erase(stack.begin());
            if (auto* l = dynamic_cast<Label*>(node)) texts.push_back(l->getText());
            // Children go to the front of the list in their own order, so the walk is depth first
            // and the texts come out in tree order: the title, then the buttons from top to
            // bottom.
            stack.insert(stack.begin(), node->getChildren().begin(), node->getChildren().end());
        }
        EXPECT_EQ(texts, c.texts);
        TearDown();
        SetUp();
    }
}

TEST_F(PauseSettingTest, SoundSwitchesEffectsAndMusicTogetherAndBackInBothWindows) {
    for (bool pause : {true, false}) {
        SCOPED_TRACE(pause ? "pause" : "settings");
        // Stored differently: the switch makes music follow sound.
        SettingsStore::getInstance()->setBoolForKey("Music", false);
        if (pause) {
            startGameWith({}, 0);
            press("pause");
        } else {
            ASSERT_TRUE(launch());
            press("settings");
        }
        // Taken with the window already open, so any music started by the scene change is not
        // counted against the switch.
        const int starts = audio.musicStarts();
        Sprite* icon = pause ? dynamic_cast<PauseLayer*>(topWindow())->getSoundIcon()
                             : dynamic_cast<SettingLayer*>(topWindow())->getSoundIcon();
        // The icon follows the sound setting alone: it shows "on" although the music is silent.
        EXPECT_TRUE(shows(icon, "window-music-on.png"));
        EXPECT_FLOAT_EQ(audio.getMusicVolume(), 0.f);

        press("sound");
        EXPECT_FALSE(CommonUtils::getSoundAvailable());
        EXPECT_FALSE(CommonUtils::getMusicAvailable());
        EXPECT_TRUE(shows(icon, "window-music-off.png"));
        // Effects are turned down to a very small volume and not to zero, while music goes all the
        // way to 0.
        EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.001f);
        EXPECT_FLOAT_EQ(audio.getMusicVolume(), 0.f);

        press("sound");
        EXPECT_TRUE(CommonUtils::getSoundAvailable());
        EXPECT_TRUE(CommonUtils::getMusicAvailable()) << "music follows sound";
        EXPECT_TRUE(shows(icon, "window-music-on.png"));
        EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 1.f);
        // Full volume for music is 0.5, half that of the effects.
        EXPECT_FLOAT_EQ(audio.getMusicVolume(), 0.5f);
        EXPECT_EQ(audio.musicStarts(), starts) << "muted and restored, never restarted";
        EXPECT_TRUE(audio.isMusicPlaying());
        EXPECT_EQ(windows().size(), 1u) << "the window stays open";

        // A fresh window shows the stored state.
        press("sound");
        press("close");
        press(pause ? "pause" : "settings");
        // The earlier icon belonged to the window just closed, so it has to be fetched again from
        // the new one.
        icon = pause ? dynamic_cast<PauseLayer*>(topWindow())->getSoundIcon()
                     : dynamic_cast<SettingLayer*>(topWindow())->getSoundIcon();
        EXPECT_TRUE(shows(icon, "window-music-off.png"));
        TearDown();
        SetUp();
    }
}

// Saved on the way out: play on the home scene resumes the same board and score.
TEST_F(PauseSettingTest, HomeSavesTheGameAndPlayResumesIt) {
    startGameWith(someBoard(), 120);
    ASSERT_TRUE(placePiece({36}));
    const auto board = game()->boardNumbers();
    const unsigned long long score = game()->getScore();
    ASSERT_EQ(board[36], 1);
    // The stored record still differs from the live game here, so the match at the end can only
    // come from the save made on the way home.
    ASSERT_NE(savedRecord(), rules::formatSavedGame(game()->savedGame())) << "the move is not saved yet";

    press("pause");
    // Drops the sounds of the move and of the pause button, leaving only those of the next press.
    takeSounds();
    press("home");
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"click"});
    ASSERT_NE(home(), nullptr);
    EXPECT_TRUE(windows().empty());
    // Read before play is pressed, as the resumed game may write the record again. The last check
    // compares this text with the game rebuilt from it, which covers the whole saved state and not
    // just board and score.
    const std::string saved = savedRecord();
    press("play");
    ASSERT_NE(game(), nullptr);
    EXPECT_EQ(game()->boardNumbers(), board);
    EXPECT_EQ(game()->getScore(), score);
    EXPECT_EQ(rules::formatSavedGame(game()->savedGame()), saved);
}

TEST_F(PauseSettingTest, RestartDropsTheSavedGameAndStartsAnEmptyBoard) {
    startGameWith(someBoard(), 120);
    // Kept only to compare addresses. Restart replaces the scene, so the pointer must not be
    // followed afterwards.
    GameScene* before = game();
    press("pause");
    press("restart");
    ASSERT_NE(game(), nullptr);
    EXPECT_NE(game(), before);
    EXPECT_EQ(game()->boardNumbers(), (std::array<int, 37>{}));
    EXPECT_EQ(game()->getScore(), 0u);
    EXPECT_TRUE(windows().empty());
    // The record itself is gone, not just emptied; reading a missing one as a string gives "".
    EXPECT_TRUE(InfoUtils::getInstance()->valueForKey(GameScene::kSaveRecord, GameScene::kSaveKey).isNull());
    EXPECT_EQ(savedRecord(), "");
}

TEST_F(PauseSettingTest, TheGameBeneathThePauseWindowKeepsRunningButTakesNoTouch) {
    startGameWith({}, 0);
    GameScene::TrayInfo tray;
    ASSERT_TRUE(game()->trayInfo(&tray));
    press("pause");
    // A drag of the piece goes to the window, not to the tray.
    touchDown(tray.position.x, tray.position.y);
    touchMove(tray.position.x, tray.position.y + 200);
    step();
    GameScene::TrayInfo now;
    ASSERT_TRUE(game()->trayInfo(&now));
    // Asked while the finger is still down, since the flag would be false after the release in any
    // case.
    EXPECT_FALSE(now.dragging);
    touchUp(tray.position.x, tray.position.y + 200);
    const float t = frameLoop()->getTotalTime();
    step(3);
    // The frame clock goes on under the window, so pausing covers the game without stopping the
    // loop.
    EXPECT_GT(frameLoop()->getTotalTime(), t);
    EXPECT_EQ(windows(), std::vector<std::string>{"PauseLayer"});
}

TEST_F(PauseSettingTest, TutorialsStartsTheTutorialAndLeavesTheFirstPlayRecord) {
    ASSERT_TRUE(launch());
    markPlayedBefore();
    press("settings");
    press("tutorials");
    EXPECT_TRUE(tutorialRunning()) << runningClass();
    EXPECT_TRUE(windows().empty());
    // The fixed clock would write 1700000000, so finding the older time proves that this way into
    // the tutorial leaves the record alone.
    EXPECT_EQ(InfoUtils::getInstance()->stringForKey(MenuScene::kFirstPlayRecord, MenuScene::kFirstPlayKey),
              "1600000000");
}

// The help pages are a second window over the settings: modal in the same way, and
// closing them comes back to the settings, which still work.
TEST_F(PauseSettingTest, HelpStacksOverTheSettingsAndClosesBackToThem) {
    ASSERT_TRUE(launch());
    press("settings");
    auto* settings = dynamic_cast<SettingLayer*>(topWindow());
    ASSERT_NE(settings, nullptr);
    // Taken while the settings are on top. The same point is tapped later with the help pages over
    // it.
    const Vec2 tutorials = centreOf(button("tutorials"));
    press("help");
    EXPECT_EQ(windows(), (std::vector<std::string>{"SettingLayer", "HelpLayer"}));
    auto* help = dynamic_cast<HelpLayer*>(topWindow());
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getParent(), settings);
    takeSounds();

    EventDispatcher* d = frameLoop()->getEventDispatcher();
    // The back key, pressed and released, must close neither window.
    d->handleKey(KeyCode::BACK, true);
    d->handleKey(KeyCode::BACK, false);
    // One point near the screen's corner, away from the panels, and one right over the covered
    // tutorial button. Neither may close the help or reach what lies beneath.
    for (const Vec2& p : {Vec2(5, 5), tutorials}) {
        touchDown(p.x, p.y);
        touchUp(p.x, p.y);
    }
    step();
    EXPECT_EQ(windows(), (std::vector<std::string>{"SettingLayer", "HelpLayer"}));
    EXPECT_NE(home(), nullptr) << "the tutorial beneath did not start";
    EXPECT_TRUE(takeSounds().empty());

    // Both windows have a close button. The lookup starts from the topmost window, so this one
    // closes the help.
    press("close");
    EXPECT_EQ(windows(), std::vector<std::string>{"SettingLayer"});
    press("sound");
    EXPECT_FALSE(CommonUtils::getSoundAvailable()) << "the settings take touches again";
}

TEST_F(PauseSettingTest, FeedbackWhereAvailableOnlyClicks) {
    // Needed before the settings open, since the button is only in the column when feedback is
    // available. The next SetUp switches it off again.
    CommonUtils::setFeedbackAvailableForTesting(true);
    ASSERT_TRUE(launch());
    press("settings");
    takeSounds();
    press("feedback");
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"click"});
    // Nothing opens and the scene stays, so the click is all that can be seen here.
    EXPECT_EQ(windows(), std::vector<std::string>{"SettingLayer"});
    EXPECT_NE(home(), nullptr);
}
