// Toasts: the bar's size, the callback's one run, what the dismissing tap reaches, and a
// toast replacing another.

#include <climits>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/Button.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/NineSliceSprite.h"
#include "engine/Scene.h"
#include "screens/Toast.h"
#include "services/CommonUtils.h"

using namespace engine;

namespace {

class ToastTest : public ScreensFixture {
protected:
    // Looks among the scene's direct children. Two toasts at once fail the test, but the first is
    // still returned, since a fatal assertion cannot be used in a function with a result. No toast
    // gives nullptr, which the tests read as "gone".
    Toast* onlyToast() {
        std::vector<Toast*> toasts = childrenOfType<Toast>(scene);
        EXPECT_LE(toasts.size(), 1u);
        return toasts.empty() ? nullptr : toasts[0];
    }
    bool touchInProgress() { return frameLoop()->getEventDispatcher()->hasTouchInProgress(); }
};

const std::string kLong =
    "A text far too long for one line of the bar, so that it has to wrap onto the next one";

}  // namespace

TEST_F(ToastTest, TheBarFitsItsTextWithThirtyAroundAndLongTextsWrap) {
    struct Case {
        const char* name;
        Size frame;
        std::string text;
        float wrapAt;  // 0: one line
    };
    // On the phone frame the visible height is 1366, so the width is 1366 * 1080 / 1920 = 768.375,
    // and the text wraps at 648.375. The wide screen uses the fixed 738 instead of its own width
    // less 120.
    const Case cases[] = {
        {"short: the smallest bar", Size(1080, 1920), "OK", 0},
        {"long on a phone: screen width - 120", Size(1080, 1920), kLong, 1366.f * 1080 / 1920 - 120},
        {"long on a wide screen: 738", Size(1800, 1000), kLong, 738},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameLoop()->setFrameSize(c.frame);
        const Size screen = frameLoop()->getVisibleSize();
        CommonUtils::showMsg(c.text, 2.f, nullptr);
        Toast* toast = onlyToast();
        ASSERT_NE(toast, nullptr);
        // The highest order there is, so no sibling can be placed above a toast.
        EXPECT_EQ(toast->getLocalZOrder(), INT_MAX);
        EXPECT_EQ(toast->getContentSize(), screen);

        NineSliceSprite* bar = toast->getBar();
        Label* label = toast->getLabel();
        EXPECT_EQ(bar->getName(), "MyTipsMsgSprite");
        EXPECT_EQ(bar->getParent(), toast);
        EXPECT_EQ(bar->getCapInsets(), Rect(13, 13, 2.5f, 2.5f));
        EXPECT_EQ(bar->getPosition(), Vec2(screen.width / 2, screen.height / 2));
        EXPECT_EQ(label->getParent(), bar);
        EXPECT_EQ(label->getText(), c.text);
        EXPECT_EQ(label->getFontSize(), 32);
        EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::LEFT);
        EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::TOP);
        // The label is a child of the bar, so its position is in the bar's own coordinates: half
        // the bar's size, not half the screen's.
        EXPECT_EQ(label->getPosition(), Vec2(bar->getContentSize().width / 2, bar->getContentSize().height / 2));

        const Size text = label->getContentSize();
        if (c.wrapAt == 0) {
            EXPECT_EQ(label->getDimensions(), Size::ZERO);
            // The smallest bar in both directions, used in place of the text's size plus 60.
            EXPECT_EQ(bar->getContentSize(), Size(99, 99));
        } else {
            EXPECT_NEAR(label->getDimensions().width, c.wrapAt, 0.01);
            EXPECT_NEAR(text.width, c.wrapAt, 0.01);
            EXPECT_GT(text.height, 2 * 32.f) << "more than one line";
            // Thirty on each side: a text 648.375 wide gives a bar 708.375 wide.
            EXPECT_EQ(bar->getContentSize(), Size(text.width + 60, text.height + 60));
        }
        // No frame runs in this loop, so the 2 seconds never pass. Taken out by hand, the toast is
        // not there for the next case to replace.
        toast->removeFromParent();
    }
}

TEST_F(ToastTest, TheCallbackRunsOnceWhenTheTimeIsUp) {
    int runs = 0;
    CommonUtils::showMsg("Later", 1.5f, [&] { ++runs; });
    // 1.5 seconds are 90 frames at 60 a second. 89 frames stop just short, and the 2 below go just
    // past, with one to spare for rounding.
    step(89);
    EXPECT_EQ(runs, 0);
    ASSERT_NE(onlyToast(), nullptr);
    step(2);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(onlyToast(), nullptr);
    tapAt(Vec2(384, 683));
    advance(3.f);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(probe.began, 1) << "with the toast gone, taps reach the screen again";
}

TEST_F(ToastTest, ATapAnywhereWithACallbackRunsItOnceAndReachesNothingElse) {
    int runs = 0, presses = 0;
    Button* beneath = Button::create();
    beneath->setPreferredSize(Size(200, 100));
    beneath->setPosition(384, 683);
    beneath->setTouchUpInsideCallback([&](Ref*, Button::EventType) { ++presses; });
    scene->addChild(beneath);

    CommonUtils::showMsg("Share instead?", 1.5f, [&] { ++runs; });
    touchDown(384, 683);
    // A frame between down and up gives the button beneath a chance to show itself pressed, had
    // the touch got through.
    step();
    EXPECT_FALSE(beneath->isHighlighted());
    touchUp(384, 683);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(onlyToast(), nullptr) << "gone within the tap";
    // Twice the toast's 1.5 seconds, so a timer still running would have fired a second time.
    advance(3.f);
    EXPECT_EQ(runs, 1) << "its timer went with it";
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(probe.began, 0);
}

TEST_F(ToastTest, WithoutACallbackTheDismissingTapBeginsATouchBeneathThatNothingIsLeftHolding) {
    int presses = 0;
    Button* beneath = Button::create();
    beneath->setPreferredSize(Size(200, 100));
    beneath->setPosition(384, 300);
    beneath->setTouchUpInsideCallback([&](Ref*, Button::EventType) { ++presses; });
    scene->addChild(beneath);

    // On empty screen: the floor beneath hears the touch begin, then end as cancelled.
    CommonUtils::showMsg("No video", 1.f, nullptr);
    touchDown(100, 1000);
    EXPECT_EQ(probe.began, 0) << "while the toast is up, it has the touch";
    // The toast goes on the release, and only then is the touch begun beneath and cancelled at
    // once. Began and cancelled both become 1 while ended stays 0, so nothing there takes it for a
    // finished tap.
    touchUp(100, 1000);
    EXPECT_EQ(onlyToast(), nullptr);
    EXPECT_EQ(probe.began, 1);
    EXPECT_EQ(probe.cancelled, 1);
    EXPECT_EQ(probe.ended, 0);
    // A touch begun beneath but never closed would stay with the dispatcher after the finger is
    // up.
    EXPECT_FALSE(touchInProgress());

    // On a button: it is pressed and let go again, without firing and without staying down.
    CommonUtils::showMsg("No video", 1.f, nullptr);
    tapAt(Vec2(384, 300));
    EXPECT_EQ(onlyToast(), nullptr);
    EXPECT_FALSE(beneath->isHighlighted());
    EXPECT_FALSE(touchInProgress());
    step();
    EXPECT_EQ(presses, 0);
    // And it takes the next tap as usual.
    tapAt(Vec2(384, 300));
    EXPECT_EQ(presses, 1);
}

TEST_F(ToastTest, ANewToastReplacesTheOldOneAndRunsItsPendingCallbackOnceBeforeItsOwn) {
    std::vector<std::string> runs;
    CommonUtils::showMsg("first", 3.f, [&] { runs.push_back("first"); });
    // The first toast is still far from its 3 seconds, so its callback is pending when the second
    // replaces it.
    step(10);
    CommonUtils::showMsg("second", 1.f, [&] { runs.push_back("second"); });
    Toast* toast = onlyToast();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->getLabel()->getText(), "second");
    EXPECT_TRUE(runs.empty()) << "nothing runs at the replacement";
    // The second toast's time, not the first's. The callback taken over runs at this moment too,
    // in the order in which the toasts were shown.
    advance(1.f);
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "second"}));
    // Goes beyond the 3 seconds of the first toast, counted from its own start.
    advance(5.f);
    EXPECT_EQ(runs.size(), 2u) << "the first toast's own timer is gone";

    // A replacement without a callback carries the old one: the tap that dismisses it runs
    // that and is not passed on.
    runs.clear();
    CommonUtils::showMsg("third", 3.f, [&] { runs.push_back("third"); });
    CommonUtils::showMsg("fourth", 3.f, nullptr);
    // The third toast's callback now passes through two replacements, neither with one of its own,
    // and must not be lost or doubled on the way.
    CommonUtils::showMsg("fifth", 3.f, nullptr);
    tapAt(Vec2(384, 683));
    EXPECT_EQ(runs, std::vector<std::string>{"third"});
    EXPECT_EQ(probe.began, 0);
    // Longer than the 3 seconds given to each of the three, so a timer left behind would show.
    advance(5.f);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_EQ(onlyToast(), nullptr);
}

TEST_F(ToastTest, TheBackKeyPassesAToast) {
    CommonUtils::showMsg("No video", 1.f, nullptr);
    key(KeyCode::BACK);
    EXPECT_EQ(probe.keyReleases, 1);
    // No frame has run since the toast was shown, so only the key could have removed it.
    EXPECT_NE(onlyToast(), nullptr);
}

TEST_F(ToastTest, AToastGoesWithItsSceneWithoutItsCallback) {
    int runs = 0;
    CommonUtils::showMsg("Later", 1.f, [&] { ++runs; });
    // The old scene is replaced and the toast goes with it. The fixture's scene pointer is not
    // updated, so nothing after this line may look for toasts through it.
    runScene(Scene::create());
    advance(2.f);
    EXPECT_EQ(runs, 0);
}
