// The 8 tile's introduction: the tap on every 8, the hint over the first 8 of a run and
// of an installation, and the window both open.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "board/BlockSprite.h"
#include "engine/IntervalAction.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Timeline.h"
#include "pieces/MaxTileIntro.h"
#include "screens/Hint.h"
#include "screens/MaxIntroLayer.h"
#include "services/InfoUtils.h"
#include "services/LocalLanguage.h"

using namespace engine;

namespace {

// Puts tiles straight on the running scene and hands them to MaxTileIntro with a callback that
// counts its calls, so a test can tell a tap that opened the window from one that was refused.
class MaxTileIntroTest : public ScreensFixture {
protected:
    BlockSprite* tileAt(int num, float x, float y) {
        BlockSprite* tile = BlockSprite::createWithNum(num);
        tile->setPosition(x, y);
        scene->addChild(tile);
        return tile;
    }
    // What the scene does with "open": the window on the scene.
    std::function<void()> opener() {
        return [this] {
            // Counted before the window is made, so the count follows the calls and not the
            // windows on screen.
            ++opened;
            if (Node* w = MaxIntroLayer::create()) scene->addChild(w);
        };
    }
    void closeWindows() {
        // Walks a collected list of pointers, so taking windows off the scene does not disturb the
        // loop.
        for (MaxIntroLayer* w : childrenOfType<MaxIntroLayer>(scene)) w->removeFromParent();
    }
    int opened = 0;
};

}  // namespace

TEST_F(MaxTileIntroTest, TheFirstEightOfARunGetsTheHintAndEveryEightTheTap) {
    BlockSprite* seven = tileAt(7, 100, 400);
    BlockSprite* first = tileAt(8, 300, 400);
    BlockSprite* second = tileAt(8, 500, 400);

    MaxTileIntro::introduce(seven, seven->getNum(), opener());
    EXPECT_FALSE(MaxTileIntro::hintTried());
    tapOn(seven);
    EXPECT_EQ(opened, 0) << "only 8s are tappable";

    MaxTileIntro::introduce(first, first->getNum(), opener());
    EXPECT_TRUE(MaxTileIntro::hintTried());
    std::vector<Hint*> hints = childrenOfType<Hint>(scene);
    ASSERT_EQ(hints.size(), 1u);
    // Centred on the tile, as wide as its larger side.
    const Vec2 c = centreOf(first);
    const float side = std::max(first->getContentSize().width, first->getContentSize().height);
    EXPECT_EQ(hints[0]->getTapSquare(), Rect(c.x - side / 2, c.y - side / 2, side, side));

    MaxTileIntro::introduce(second, second->getNum(), opener());
    EXPECT_EQ(childrenOfType<Hint>(scene).size(), 1u) << "one hint per run";
    tapOn(second);
    EXPECT_EQ(opened, 0) << "the hint keeps every other tap";

    // Tapping through the hint opens the window once and records the hint.
    tapOn(first);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(childrenOfType<Hint>(scene).empty());
    EXPECT_EQ(childrenOfType<MaxIntroLayer>(scene).size(), 1u);
    EXPECT_TRUE(InfoUtils::getInstance()->valueForKey("Base", MaxTileIntro::kHintKey).asBool());

    closeWindows();
    tapOn(second);
    closeWindows();
    tapOn(first);
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(probe.began, 1) << "only the tap on the 7 went past the tiles";
}

TEST_F(MaxTileIntroTest, OnceRecordedTheHintIsNotShownAgainEvenInAFreshRun) {
    ASSERT_TRUE(InfoUtils::getInstance()->setValueForKey("Base", MaxTileIntro::kHintKey, Value(true)));
    InfoUtils::destroyInstance();  // a new process reads it from disk
    BlockSprite* eight = tileAt(8, 300, 400);
    MaxTileIntro::introduce(eight, eight->getNum(), opener());
    EXPECT_TRUE(MaxTileIntro::hintTried()) << "the attempt counts even when nothing shows";
    EXPECT_TRUE(childrenOfType<Hint>(scene).empty());
    tapOn(eight);
    EXPECT_EQ(opened, 1);

    // Without the record, a run that already tried shows no hint either.
    ASSERT_TRUE(InfoUtils::getInstance()->setValueForKey("Base", MaxTileIntro::kHintKey, Value()));
    MaxTileIntro::introduce(tileAt(8, 500, 400), 8, opener());
    EXPECT_TRUE(childrenOfType<Hint>(scene).empty());
}

// Prepared for a player who has seen the hint, the introduction finds that out when the
// move starts: it shows none, counts as tried, and the 8 still opens its window.
TEST_F(MaxTileIntroTest, APreparedIntroductionOfASeenHintShowsNone) {
    MaxTileIntro::resetHintTriedForTesting();
    ASSERT_TRUE(InfoUtils::getInstance()->setValueForKey("Base", MaxTileIntro::kHintKey, Value(true)));
    BlockSprite* tile = tileAt(7, 300, 400);
    MaxTileIntro::Prepared ready = MaxTileIntro::prepare(tile, opener(), true);
    EXPECT_EQ(ready.hint, nullptr);
    ASSERT_TRUE(tile->addOne());
    MaxTileIntro::introduce(tile, 8, opener(), ready);
    EXPECT_TRUE(MaxTileIntro::hintTried());
    step();
    EXPECT_TRUE(childrenOfType<Hint>(scene).empty());
    advance(1.f);
    tapOn(tile);
    EXPECT_EQ(opened, 1);
}

TEST_F(MaxTileIntroTest, ATapThatStartsWhileTheTileAnimatesOrEndsOffItOpensNothing) {
    MaxTileIntro::resetHintTriedForTesting();
    ASSERT_TRUE(InfoUtils::getInstance()->setValueForKey("Base", MaxTileIntro::kHintKey, Value(true)));
    BlockSprite* eight = tileAt(8, 300, 400);
    MaxTileIntro::introduce(eight, eight->getNum(), opener());
    eight->runAction(ScaleTo::create(0.25f, 1.f));
    step();
    tapOn(eight);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(probe.began, 1) << "refused, the touch goes on to what lies beneath";
    advance(0.5f);
    const Vec2 c = centreOf(eight);
    touchDown(c.x, c.y);
    touchUp(c.x + 200, c.y);
    EXPECT_EQ(opened, 0);
    tapOn(eight);
    EXPECT_EQ(opened, 1);

    // The window it opens.
    auto windows = childrenOfType<MaxIntroLayer>(scene);
    ASSERT_EQ(windows.size(), 1u);
    Node* window = windows[0]->getWindow();
    EXPECT_EQ(window->getContentSize(), Size(618, 600));
    std::vector<Label*> labels = childrenOfType<Label>(window);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->getText(), LocalLanguage::getInstance()->localizedString("Bomb"));
    Label* text = labels[1];
    EXPECT_EQ(text->getText(), LocalLanguage::getInstance()->localizedString("BombIntro"));
    EXPECT_EQ(text->getFontSize(), 40);
    EXPECT_EQ(text->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(text->getPositionX(), 309);
    EXPECT_FLOAT_EQ(text->getBoundingBox().getMaxY(), 600 - 165);
    Node* demo = window->getChildByName("root");
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->getPosition(), Vec2(309, 180));
    Timeline* timeline = windows[0]->getTimeline();
    ASSERT_NE(timeline, nullptr);
    advance(6.f);  // past its 64 frames
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_TRUE(timeline->isLooping());
    EXPECT_EQ(timeline->getStartFrame(), 0);
}

TEST_F(MaxTileIntroTest, AnEightOfASceneStillBeingBuiltGetsItsHintOnceThatSceneRuns) {
    // As a restored board does: the tiles are introduced while the new scene is made.
    Scene* next = Scene::create();
    BlockSprite* eight = BlockSprite::createWithNum(8);
    eight->setPosition(250, 650);
    next->addChild(eight);
    MaxTileIntro::introduce(eight, eight->getNum(), opener());
    EXPECT_TRUE(MaxTileIntro::hintTried());
    EXPECT_TRUE(childrenOfType<Hint>(scene).empty()) << "not on the scene being replaced";

    runScene(next);
    step();
    std::vector<Hint*> hints = childrenOfType<Hint>(next);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0]->getTapSquare().origin + Vec2(60.5f, 60.5f), centreOf(eight));
}

// A move that grows an 8 prepares its introduction when it starts: nothing shows until the
// tile is introduced, then the same hint and tap as made on the spot. A preparation made for
// another tile is not used, and one never used leaves nothing running behind.
TEST_F(MaxTileIntroTest, APreparedIntroductionShowsOnlyWhenItsTileBecomesAnEight) {
    BlockSprite* tile = tileAt(7, 300, 400);
    BlockSprite* other = tileAt(7, 500, 400);
    MaxTileIntro::Prepared ready = MaxTileIntro::prepare(tile, opener(), true);
    MaxTileIntro::Prepared unused = MaxTileIntro::prepare(other, opener(), false);
    EXPECT_EQ(unused.hint, nullptr);
    ASSERT_NE(ready.hint, nullptr);
    auto* hint = static_cast<Hint*>(ready.hint.get());
    step(10);
    EXPECT_FALSE(MaxTileIntro::hintTried());
    EXPECT_TRUE(childrenOfType<Hint>(scene).empty());
    const Vec2 fingerAtRest = hint->getFinger()->getPosition();
    tapOn(tile);
    EXPECT_EQ(opened, 0);

    // Handed the other tile's preparation, the 8 is introduced as on the spot.
    ASSERT_TRUE(other->addOne());
    MaxTileIntro::introduce(other, 8, opener(), ready);
    std::vector<Hint*> hints = childrenOfType<Hint>(scene);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_NE(hints[0], hint);
    EXPECT_EQ(hints[0]->getTapSquare().origin + Vec2(60.5f, 60.5f), centreOf(other));
    hints[0]->removeFromParent();

    MaxTileIntro::resetHintTriedForTesting();
    ASSERT_TRUE(tile->addOne());
    MaxTileIntro::introduce(tile, 8, opener(), ready);
    hints = childrenOfType<Hint>(scene);
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0], hint);
    EXPECT_EQ(hint->getTapSquare().origin + Vec2(60.5f, 60.5f), centreOf(tile));
    EXPECT_EQ(hint->getFinger()->getPosition(), fingerAtRest) << "the finger starts tapping once shown";
    step(6);
    EXPECT_NE(hint->getFinger()->getPosition(), fingerAtRest);
    advance(1.f);  // the tile's growth is over: its tap is live
    tapOn(tile);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(childrenOfType<Hint>(scene).empty());
    closeWindows();
    tapOn(tile);
    EXPECT_EQ(opened, 2);

    // Never shown, a prepared hint stops its finger when dropped.
    MaxTileIntro::resetHintTriedForTesting();
    ASSERT_TRUE(InfoUtils::getInstance()->setValueForKey("Base", MaxTileIntro::kHintKey, Value()));
    RefPtr<Node> dropped;
    {
        MaxTileIntro::Prepared never = MaxTileIntro::prepare(tileAt(7, 100, 400), opener(), true);
        dropped = never.hint;
        ASSERT_NE(dropped, nullptr);
        EXPECT_GT(static_cast<Hint*>(dropped.get())->getFinger()->getRunningActionCount(), 0u);
    }
    EXPECT_EQ(static_cast<Hint*>(dropped.get())->getFinger()->getRunningActionCount(), 0u);
    EXPECT_EQ(dropped->getParent(), nullptr);
}
