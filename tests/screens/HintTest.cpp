// One-time hints: shown once per key, taken only on the target's square, stored for good,
// and in the meantime nothing else hears a touch or a key release.

#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "screens/Hint.h"
#include "services/CommonUtils.h"
#include "services/InfoUtils.h"

using namespace engine;

namespace {

class HintTest : public ScreensFixture {
protected:
    // More than one hint is recorded as a failure, but the test goes on with the first. Null means
    // that no hint is up.
    Hint* onlyHint() {
        std::vector<Hint*> hints = childrenOfType<Hint>(scene);
        EXPECT_LE(hints.size(), 1u);
        return hints.empty() ? nullptr : hints[0];
    }
    static Value stored(const std::string& key) { return InfoUtils::getInstance()->valueForKey("Base", key); }
};

}  // namespace

TEST_F(HintTest, AStoredKeyShowsNothingAndNeverCallsBack) {
    // A text is stored here, not true: the presence of a value is what marks a hint as seen, not
    // its content.
    ASSERT_TRUE(InfoUtils::getInstance()->setValueForKey("Base", "Seen", Value(std::string("anything"))));
    int runs = 0;
    EXPECT_FALSE(CommonUtils::showCourseTap("Seen", Rect(300, 500, 80, 80), [&] { ++runs; }));
    EXPECT_EQ(onlyHint(), nullptr);
    // Taps where the target would be. The probe below hears it, so no unseen layer was left in the
    // way.
    tapAt(Vec2(300, 500));
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(probe.began, 1);
}

TEST_F(HintTest, OnlyATapEndingInTheSquareOfTheTargetsLargerSideTakesIt) {
    // Target 80 x 40 around (300, 500): the square is 260..340 x 460..540.
    struct Case {
        Vec2 at;
        bool takes;
    };
    // The side is the larger of 80 and 40, so the square reaches 40 from the centre each way. Both
    // its lowest and its highest corner still count, while one point further out, such as 541 or
    // 259, does not.
    const Case cases[] = {
        {{300, 500}, true},  {{300, 535}, true},   // above the 80 x 40 box, still in the square
        {{260, 460}, true},  {{340, 540}, true},   // its corners
        {{300, 541}, false}, {{300, 459}, false}, {{259, 500}, false}, {{341, 500}, false},
        {{50, 50}, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        // A new key per case, Hint0 to Hint8. A taken hint stores its key, so a shared one would
        // keep the next hint from showing.
        const std::string key = "Hint" + std::to_string(n++);
        int runs = 0;
        // The origin of the Rect passed in is the centre of the target, not its corner. The tap
        // square read back below has its origin in the corner: 300 - 40 = 260 and 500 - 40 = 460.
        ASSERT_TRUE(CommonUtils::showCourseTap(key, Rect(300, 500, 80, 40), [&] { ++runs; }));
        Hint* hint = onlyHint();
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->getLocalZOrder(), 999);
        EXPECT_EQ(hint->getTapSquare(), Rect(260, 460, 80, 80));

        tapAt(c.at);
        EXPECT_EQ(runs, c.takes ? 1 : 0);
        EXPECT_EQ(onlyHint() == nullptr, c.takes);
        if (c.takes) EXPECT_TRUE(stored(key).asBool());
        else EXPECT_TRUE(stored(key).isNull());
        // A hint that was not taken stays up and has to go by hand, or the next case would find
        // two of them.
        if (!c.takes) hint->removeFromParent();
    }
    EXPECT_EQ(probe.began, 0) << "no tap, taken or not, went past a hint";
}

TEST_F(HintTest, TappedThroughItIsStoredForGoodButASceneChangeForgetsIt) {
    const std::string key = "A14D67AE-ECB3-4DEB-84F5-45649AC7CCB3";
    int runs = 0;
    ASSERT_TRUE(CommonUtils::showCourseTap(key, Rect(200, 300, 108, 121), [&] { ++runs; }));
    tapAt(Vec2(200, 300));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(CommonUtils::showCourseTap(key, Rect(200, 300, 108, 121), [&] { ++runs; }));

    // The next start reads it from the record on disk.
    InfoUtils::destroyInstance();
    // The instance was just destroyed, so this call makes a new one, which can know the key only
    // from what was saved.
    EXPECT_TRUE(stored(key).asBool());
    EXPECT_FALSE(CommonUtils::showCourseTap(key, Rect(200, 300, 108, 121), nullptr));

    // Gone with its scene before a tap: nothing stored, so it comes back.
    ASSERT_TRUE(CommonUtils::showCourseTap("Other", Rect(200, 300, 50, 50), nullptr));
    // The fixture's scene pointer has to follow the change, because onlyHint searches the children
    // of that scene.
    scene = Scene::create();
    runScene(scene);
    EXPECT_TRUE(stored("Other").isNull());
    EXPECT_TRUE(CommonUtils::showCourseTap("Other", Rect(200, 300, 50, 50), nullptr));
    EXPECT_NE(onlyHint(), nullptr);
}

TEST_F(HintTest, WhileUpItKeepsEveryTouchAndKeyReleaseAndAnEmptyCallbackIsFine) {
    ASSERT_TRUE(CommonUtils::showCourseTap("Quiet", Rect(300, 500, 60, 60), nullptr));
    touchDown(300, 500);  // begins on the target...
    touchUp(600, 900);    // ...but ends elsewhere: not taken
    tapAt(Vec2(600, 900));
    // The probe counts the press but not the release: a hint holds back key releases and lets
    // presses through.
    key(KeyCode::BACK);
    EXPECT_EQ(probe.began, 0);
    EXPECT_EQ(probe.keyReleases, 0);
    EXPECT_EQ(probe.keyPresses, 1);
    ASSERT_NE(onlyHint(), nullptr);
    // The earlier touches left the hint usable. A complete tap on the target still takes it and
    // stores the key, with no callback to run.
    tapAt(Vec2(300, 500));
    EXPECT_EQ(onlyHint(), nullptr);
    EXPECT_TRUE(stored("Quiet").asBool());
}

TEST_F(HintTest, TheVeilIsDrawnOnceSmoothAndTheFingerTapsAtTheTargetForEver) {
    const Vec2 target(300, 500);
    ASSERT_TRUE(CommonUtils::showCourseTap("Look", Rect(target, Size(108, 121)), nullptr));
    Hint* hint = onlyHint();
    ASSERT_NE(hint, nullptr);
    const Size screen = frameLoop()->getVisibleSize();

    RenderTexture* veil = hint->getVeil();
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->getParent(), hint);
    // 204 of 255 is 80 per cent, so the scene stays faintly visible behind the veil.
    EXPECT_EQ(veil->getOpacity(), 204);
    EXPECT_EQ(veil->getTexture()->getFilter(), Texture::Filter::Smooth);
    // The veil may be wider than the screen by less than one point, but not narrower, so no strip
    // at the edge stays uncovered.
    EXPECT_GE(veil->getContentSize().width, screen.width);
    EXPECT_LT(veil->getContentSize().width, screen.width + 1);
    EXPECT_EQ(veil->getContentSize().height, screen.height);
    EXPECT_EQ(veil->getBoundingBox().origin, Vec2::ZERO) << "texture points on screen points";

    Sprite* finger = hint->getFinger();
    ASSERT_TRUE(shows(finger, "course-finger.png"));
    // The parent stands on the target, so the finger's own positions are offsets from it and (0,
    // 0) means touching it.
    EXPECT_EQ(finger->getParent()->getPosition(), target);
    // The anchor is a point near the upper left of the picture. That point lands on the target,
    // and scaling leaves it in place.
    EXPECT_EQ(finger->getAnchorPoint(), Vec2(0.141f, 0.887f));
    struct Pose {
        float seconds;
        Vec2 at;
        float scale;
    };
    // Rests at (25, -25) at 1.2, presses to the target at 1.0 in half a second, and back.
    float elapsed = 0;
    // One cycle lasts a second. At 0.25 s the finger is halfway in both offset and scale: 12.5 and
    // 1.1. At 10.5 s it has done ten cycles and a half, so it is on the target again, which shows
    // that the movement repeats without drifting.
    for (const Pose& p : {Pose{0, {25, -25}, 1.2f}, Pose{0.25f, {12.5f, -12.5f}, 1.1f}, Pose{0.5f, {0, 0}, 1.f},
                          Pose{1.f, {25, -25}, 1.2f}, Pose{10.5f, {0, 0}, 1.f}}) {
        SCOPED_TRACE(p.seconds);
        // The times in the table count from the start, while advance takes a duration, so just the
        // difference is run: 0.25, 0.25, 0.5 and 9.5 s.
        if (p.seconds > elapsed) advance(p.seconds - elapsed);
        elapsed = p.seconds;
        EXPECT_NEAR(finger->getPositionX(), p.at.x, 0.05);
        EXPECT_NEAR(finger->getPositionY(), p.at.y, 0.05);
        EXPECT_NEAR(finger->getScale(), p.scale, 0.005);
    }
    EXPECT_EQ(veil->getDrawCount(), 1) << "rendered once, shown ever since";
}
