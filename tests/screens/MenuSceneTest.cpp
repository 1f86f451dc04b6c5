// The home scene after a real launch: its layout on normal and tall screens, the best
// score, the first-play record and the function row.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "HomeFixture.h"
#include "board/GameScene.h"
#include "engine/Button.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/NineSliceSprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "screens/MenuScene.h"
#include "screens/SettingLayer.h"
#include "services/AdUtils.h"
#include "services/InfoUtils.h"
#include "services/Player.h"

using namespace engine;

namespace {

// Each test launches for itself, because some store a score or change the frame first. The home
// scene is then checked through its named nodes and, for plain pictures, through the sprite frame
// they show.
class MenuSceneTest : public HomeFixture {
protected:
    // Compares frame pointers from the shared cache, and looks only at direct children of the
    // running scene. An unknown frame name gives nullptr and never matches a sprite that has no
    // frame.
    Sprite* spriteShowing(const std::string& frame) const {
        SpriteFrame* wanted = SpriteFrameCache::getInstance()->findFrame(frame);
        for (Node* child : running()->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(child); s && wanted && s->getFrame() == wanted) return s;
        return nullptr;
    }
    // Left and right edges in world units.
    static float left(const Node* n) { return n->getBoundingBox().getMinX(); }
    static float right(const Node* n) { return n->getBoundingBox().getMaxX(); }

    bool firstPlayStored() {
        // Looks at whether a value exists and not at what it says, the same rule the play button
        // follows.
        return !InfoUtils::getInstance()->valueForKey(MenuScene::kFirstPlayRecord, MenuScene::kFirstPlayKey).isNull();
    }
};

}  // namespace

TEST_F(MenuSceneTest, LayoutOnNormalAndTallScreens) {
    struct Case {
        float w, h;
        bool tall;
    } cases[] = {
        {1080, 1920, false},
        {720, 1280, false},
        {1080, 2340, true},   // ratio below 0.55
        {1125, 2436, true},
    };
    // Where the title, the best row and the play button stand, as fractions of the height.
    std::vector<float> firstHeights;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ASSERT_TRUE(launch(c.w, c.h));
        ASSERT_NE(home(), nullptr);
        const Size win = frameLoop()->getVisibleSize();
        const float W = win.width, H = win.height;
        EXPECT_EQ(H, c.tall ? 1663.f : 1366.f);

        auto* background = dynamic_cast<ColorLayer*>(running()->getChildren().front());
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->getColor(), Color3B(25, 29, 41));
        EXPECT_EQ(background->getContentSize(), win);

        Sprite* title = spriteShowing("home-title.png");
        Sprite* cup = spriteShowing("home-cup.png");
        auto* best = dynamic_cast<Label*>(button("best"));
        Node* play = button("play");
        ASSERT_NE(title, nullptr);
        ASSERT_NE(cup, nullptr);
        ASSERT_NE(best, nullptr);
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(best->getText(), "0") << "nothing stored";
        auto* playButton = dynamic_cast<Button*>(play);
        ASSERT_NE(playButton, nullptr);
        ASSERT_NE(playButton->getBackground(), nullptr);
        EXPECT_EQ(playButton->getBackground()->getRenderingType(), NineSliceSprite::RenderingType::SIMPLE);
        EXPECT_EQ(playButton->getTitleLabel(), nullptr);

        // Title, best row and play, centred and from the top down in that order.
        EXPECT_FLOAT_EQ(title->getPositionX(), W / 2);
        EXPECT_FLOAT_EQ(play->getPositionX(), W / 2);
        EXPECT_GT(title->getBoundingBox().getMinY(), cup->getBoundingBox().getMaxY());
        EXPECT_GT(cup->getBoundingBox().getMinY(), play->getBoundingBox().getMaxY());
        // Cup and score form one group centred on the screen, 20 apart, on one line.
        EXPECT_FLOAT_EQ(best->getPositionY(), cup->getPositionY());
        EXPECT_NEAR(left(best) - right(cup), 20.f, 1e-3);
        EXPECT_NEAR((left(cup) + right(best)) / 2, W / 2, 1e-3);
        // A tall screen spreads them with its height: each stands at the same fraction of it.
        const std::vector<float> heights{title->getPositionY() / H, cup->getPositionY() / H, play->getPositionY() / H};
        if (firstHeights.empty()) firstHeights = heights;
        for (size_t i = 0; i < heights.size(); ++i) EXPECT_NEAR(heights[i], firstHeights[i], 1e-5) << i;

        // The row is not stretched: it stands on the banner whatever the height, evenly
        // spaced and symmetric about the centre, below the play button.
        const char* names[] = {"rate", "share", "settings"};
        const float banner = AdUtils::bannerHeight();
        EXPECT_GT(banner, 0.f);
        std::vector<Node*> row;
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(names[i]);
            Node* func = button(names[i]);
            ASSERT_NE(func, nullptr);
            EXPECT_EQ(func->getTag(), i);
            EXPECT_FLOAT_EQ(func->getBoundingBox().getMinY(), banner);
            EXPECT_LT(func->getBoundingBox().getMaxY(), play->getBoundingBox().getMinY());
            row.push_back(func);
        }
        EXPECT_FLOAT_EQ(row[1]->getPositionX(), W / 2);
        EXPECT_NEAR(row[1]->getPositionX() - row[0]->getPositionX(), row[2]->getPositionX() - row[1]->getPositionX(),
                    1e-3);
        for (size_t i = 0; i + 1 < row.size(); ++i)
            EXPECT_LT(row[i]->getBoundingBox().getMaxX(), row[i + 1]->getBoundingBox().getMinX()) << "apart";
        // Everything whole on the screen.
        for (Node* part : {static_cast<Node*>(title), static_cast<Node*>(cup), static_cast<Node*>(best), play, row[0],
                           row[1], row[2]}) {
            const Rect box = part->getBoundingBox();
            EXPECT_GE(box.getMinX(), 0.f);
            EXPECT_LE(box.getMaxX(), W);
            EXPECT_GE(box.getMinY(), 0.f);
            EXPECT_LE(box.getMaxY(), H);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(MenuSceneTest, TheLargestBestScoreIsShownInFullAndStaysOnScreen) {
    // The second score is 18446744073709551615: its 20 digits would show a narrower type on the
    // way, and they make the group as wide as it can get.
    for (uint64_t score : {uint64_t{7}, std::numeric_limits<uint64_t>::max()}) {
        SCOPED_TRACE(score);
        // Stored before the launch, so that the home scene finds it when it is built.
        Player::setScore(score);
        ASSERT_TRUE(launch());
        auto* best = dynamic_cast<Label*>(button("best"));
        ASSERT_NE(best, nullptr);
        EXPECT_EQ(best->getText(), std::to_string(score));
        Sprite* cup = spriteShowing("home-cup.png");
        ASSERT_NE(cup, nullptr);
        EXPECT_GE(left(cup), 0.f);
        EXPECT_LE(right(best), frameLoop()->getVisibleSize().width);
        EXPECT_NEAR(left(best) - right(cup), 20.f, 1e-3);
        TearDown();
        SetUp();
    }
}

// Only the record's presence counts, and it outlives the process: the first tap of an
// install starts the tutorial and writes the time, every later one starts the game.
TEST_F(MenuSceneTest, FirstPlayStartsTheTutorialOnceAcrossLaunches) {
    ASSERT_TRUE(launch());
    ASSERT_FALSE(firstPlayStored());
    press("play");
    // Only the first sound is compared, as the scene that follows may start others.
    EXPECT_EQ(takeSounds().front(), "click");
    EXPECT_TRUE(tutorialRunning()) << runningClass();
    EXPECT_EQ(InfoUtils::getInstance()->stringForKey(MenuScene::kFirstPlayRecord, MenuScene::kFirstPlayKey),
              "1700000000");

    // The next run resumes the game it finds.
    std::vector<int> board(37, 0);
    board[18] = 3;
    // Written before the relaunch, which drops everything in memory, so the board and score
    // checked below were read back from the store.
    storeGame(board, 40);
    ASSERT_TRUE(relaunch());
    ASSERT_NE(home(), nullptr);
    press("play");
    ASSERT_NE(game(), nullptr);
    EXPECT_EQ(game()->boardNumbers()[18], 3);
    EXPECT_EQ(game()->getScore(), 40u);

    // Any value will do, even one that is no time at all.
    ASSERT_TRUE(InfoUtils::getInstance()->setValueForKey(MenuScene::kFirstPlayRecord, MenuScene::kFirstPlayKey,
                                                         Value("not a time")));
    ASSERT_TRUE(relaunch());
    press("play");
    EXPECT_NE(game(), nullptr);
}

TEST_F(MenuSceneTest, AFailedFirstPlayWriteStillStartsTheTutorialAndTheNextTapAgain) {
    ASSERT_TRUE(launch());
    // Writes fail as on a full disk from here until the 0 below. The launch is already over, so
    // only what the tap writes is affected.
    FileUtils::setWriteFailureForTesting(ENOSPC);
    press("play");
    FileUtils::setWriteFailureForTesting(0);
    EXPECT_TRUE(tutorialRunning()) << runningClass();
    ASSERT_TRUE(relaunch());
    // Asked after the relaunch, so the answer comes from the disk and not from a value the failed
    // write may have left in memory.
    EXPECT_FALSE(firstPlayStored());
    press("play");
    EXPECT_TRUE(tutorialRunning()) << runningClass();
    EXPECT_TRUE(firstPlayStored());
}

TEST_F(MenuSceneTest, SettingsOpensItsWindowOverTheHomeScene) {
    ASSERT_TRUE(launch());
    press("settings");
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"click"});
    EXPECT_EQ(windows(), std::vector<std::string>{"SettingLayer"});
    ASSERT_NE(button("close"), nullptr);
    // The close button is two levels down inside the window, so its third parent is the scene.
    EXPECT_EQ(button("close")->getParent()->getParent()->getParent(), home()) << "a child of the home scene";
    // Beneath the window the row takes no touch.
    press("share");
    EXPECT_EQ(windows(), std::vector<std::string>{"SettingLayer"});
    press("close");
    EXPECT_TRUE(windows().empty());
}

TEST_F(MenuSceneTest, ShareTextFillsTheOnePlaceholderWithTheName) {
    ASSERT_TRUE(launch());
    const std::string text = MenuScene::shareText();
    EXPECT_NE(text.find("Vexel"), std::string::npos) << text;
    // A leftover percent sign would mean that a placeholder was not filled, or that the text has
    // more than one.
    EXPECT_EQ(text.find('%'), std::string::npos) << text;
    // Rate and share only reach the platform (no Java side here): a click, no window.
    press("rate");
    press("share");
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"click", "click"}));
    EXPECT_TRUE(windows().empty());
    EXPECT_NE(home(), nullptr);
}

TEST_F(MenuSceneTest, AHomeSceneLeftAloneGoesStill) {
    ASSERT_TRUE(launch());
    // Two frames let the launch settle. After that a redraw request could only come from something
    // still changing on the scene.
    step(2);
    EXPECT_FALSE(frameLoop()->needsRedraw()) << "nothing moves on the home scene";
}
