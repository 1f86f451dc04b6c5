// Cached frame animations: the cache key, sharing, and the frame orders.

#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/Animation.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "services/CommonUtils.h"

using namespace engine;

namespace {

class FrameAnimationTest : public ScreensFixture {
protected:
    // Gives null for a null action as well as for one that is not an Animate, so a test asserts on
    // the result before using it.
    static Animation* animationOf(Action* action) {
        auto* animate = dynamic_cast<Animate*>(action);
        return animate ? animate->getAnimation() : nullptr;
    }
    // The frame numbers an animation of `name` shows, in order (0 for a frame not of it).
    static std::vector<int> frameNumbers(const Animation* animation, const std::string& name) {
        // Works backwards from frame to number by comparing pointers with what the cache returns
        // for name_1.png to name_9.png. This relies on the animation holding the cache's own frame
        // objects. A frame numbered above 9 would come out as 0.
        std::vector<int> out;
        for (SpriteFrame* frame : animation->getFrames()) {
            int n = 0;
            for (int i = 1; i <= 9 && n == 0; ++i)
                if (frame == SpriteFrameCache::getInstance()->findFrame(name + "_" + std::to_string(i) + ".png"))
                    n = i;
            out.push_back(n);
        }
        return out;
    }
};

}  // namespace

TEST_F(FrameAnimationTest, OneCacheEntryPerSetOfArgumentsUnderItsKey) {
    std::string key;
    Action* a = CommonUtils::createFSAnimate("game-change", 6, 1.f / 24.f, false, &key);
    // The key joins name, frame count, delay with six decimals and the reverse flag as 0 or 1. A
    // delay of 1/24 is 0.0416666..., written 0.041667.
    EXPECT_EQ(key, "game-change_6_0.041667_0");
    Action* b = CommonUtils::createFSAnimate("game-change", 6, 1.f / 24.f, false, nullptr);
    ASSERT_NE(animationOf(a), nullptr);
    EXPECT_NE(a, b) << "a new action each time";
    EXPECT_EQ(animationOf(a), animationOf(b)) << "over one cached animation";
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation(key), animationOf(a));
    EXPECT_FLOAT_EQ(animationOf(a)->getFrameDelay(), 1.f / 24.f);

    struct Case {
        const char* name;
        int count;
        float delay;
        bool reverse;
        const char* key;
    };
    // Each case changes one argument of the first call: the delay, the count, the reverse flag,
    // then the name. So a key that left one of them out would fail here.
    for (const Case& c : {Case{"game-change", 6, 1.f / 12.f, false, "game-change_6_0.083333_0"},
                          Case{"game-change", 5, 1.f / 24.f, false, "game-change_5_0.041667_0"},
                          Case{"game-change", 6, 1.f / 24.f, true, "game-change_6_0.041667_1"},
                          Case{"game-mix", 6, 1.f / 24.f, false, "game-mix_6_0.041667_0"}}) {
        SCOPED_TRACE(c.key);
        std::string k;
        Action* other = CommonUtils::createFSAnimate(c.name, c.count, c.delay, c.reverse, &k);
        EXPECT_EQ(k, c.key);
        EXPECT_NE(animationOf(other), animationOf(a));
        EXPECT_EQ(AnimationCache::getInstance()->getAnimation(k), animationOf(other));
    }
    // The first call made one entry, its repeat none, and the four cases one each.
    EXPECT_EQ(AnimationCache::getInstance()->size(), 5u);
}

TEST_F(FrameAnimationTest, ReverseAddsThePingPongWithoutDoublingTheEnds) {
    struct Case {
        int count;
        bool reverse;
        std::vector<int> frames;
    };
    // Reversing appends the inner frames backwards and leaves out both ends, since a repeated run
    // would otherwise show the first and last picture twice in a row. Six frames become 6 + 4 =
    // 10. With two frames or one there is nothing between the ends, so the order stays as it was.
    for (const Case& c : {Case{6, true, {1, 2, 3, 4, 5, 6, 5, 4, 3, 2}}, Case{6, false, {1, 2, 3, 4, 5, 6}},
                          Case{3, true, {1, 2, 3, 2}}, Case{2, true, {1, 2}}, Case{1, true, {1}}}) {
        SCOPED_TRACE(testing::Message() << c.count << (c.reverse ? " reversed" : ""));
        Animation* animation = animationOf(CommonUtils::createFSAnimate("game-mix", c.count, 0.05f, c.reverse, nullptr));
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(frameNumbers(animation, "game-mix"), c.frames);
    }
}

TEST_F(FrameAnimationTest, RemovingTheEntryLeavesRunningActionsAlone) {
    std::string key;
    Sprite* sprite = Sprite::createOrEmpty("game-change_1.png");
    scene->addChild(sprite);
    sprite->runAction(CommonUtils::createFSAnimate("game-change", 6, 1.f / 24.f, false, &key));
    // Lets the animation get under way, so that its cache entry is removed in the middle of the
    // run.
    step(3);
    CommonUtils::removeFSAnimate(key);
    EXPECT_EQ(AnimationCache::getInstance()->getAnimation(key), nullptr);
    // Six frames at 24 per second take 0.25 s, so half a second is enough to reach the end. The
    // last picture then stays on the sprite.
    advance(0.5f);
    EXPECT_TRUE(shows(sprite, "game-change_6.png"));
    EXPECT_EQ(sprite->getRunningActionCount(), 0u);
    // Asked again, it is built anew.
    CommonUtils::createFSAnimate("game-change", 6, 1.f / 24.f, false, nullptr);
    // The same arguments give the same key, so the string filled in by the first call still finds
    // the new entry.
    EXPECT_NE(AnimationCache::getInstance()->getAnimation(key), nullptr);
}
