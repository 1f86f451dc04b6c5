/*
 * Steps an Animate action through known times and checks which frame the sprite shows, what it
 * shows after the end or a stop, and how AnimationCache holds animations by name. The fixture cuts
 * six frames from one sheet texture, and shown() turns the sprite's current frame back into an
 * index, so expectations read as frame numbers. Time moves only through stepBy, which also drains
 * the autorelease pool; whatever a test reuses after a step therefore needs an owner.
 */
#include "NodeTestSupport.h"

#include <cmath>

#include "engine/IntervalAction.h"
#include "engine/Sprite.h"

using namespace nodetest;

class AnimateTest : public NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        loadSheet();
        Texture* sheet = SpriteFrameCache::getInstance()->findFrame("plain")->getTexture();
        for (int i = 0; i < 6; ++i) {
            frames.push_back(SpriteFrame::createWithTexture(sheet, Rect(i * 8.f, 0, 8, 8)));
            held.emplace_back(frames.back());  // steps drain the autorelease pool
        }
        // The sprite starts on a frame outside the six, so shown() gives -1 until an animation has
        // run.
        sprite = Sprite::createWithFrameName("plain");
        scene->addChild(sprite);
    }

    // Compares pointers, not rectangles: an equal frame made elsewhere would count as -1.
    int shown() const {
        for (size_t i = 0; i < frames.size(); ++i)
            if (sprite->getFrame() == frames[i]) return static_cast<int>(i);
        return -1;
    }

    std::vector<SpriteFrame*> frames;
    std::vector<RefPtr<SpriteFrame>> held;
    Sprite* sprite = nullptr;
};

TEST_F(AnimateTest, FrameFollowsElapsedTimeExactlyUnderStepping) {
    RefPtr<Animation> anim(Animation::createWithFrames(frames, 1 / 24.f));
    EXPECT_FLOAT_EQ(anim->getDuration(), 0.25f);
    sprite->runAction(Animate::create(anim.get()));
    // Frame k from k/24 s on; 1/60 s steps land exactly on the boundaries at 5, 10 steps.
    for (int k = 1; k <= 20; ++k) {
        stepBy(1 / 60.f);
        // At k = 4 this is 1.6, so frame 1; at k = 5 it is 2, so frame 2. The 1e-9 keeps a product
        // just under a whole number from dropping a frame, and the min holds frame 5 from the end
        // at k = 15.
        const int expected = std::min(5, static_cast<int>(std::floor(k * 24 / 60.0 + 1e-9)));
        EXPECT_EQ(shown(), expected) << "after step " << k;
    }
    EXPECT_EQ(sprite->getRunningActionCount(), 0u);

    // One long step shows the last frame; loops replay the frames.
    sprite->runAction(Animate::create(anim.get()));
    stepBy(10.f);
    EXPECT_EQ(shown(), 5);
    anim->setLoops(2);
    sprite->runAction(Animate::create(anim.get()));
    // Stops half a frame into the second loop, away from any boundary; 0.125 s more is three
    // frames, so 3.5 gives frame 3.
    stepBy(0.25f + 1 / 48.f);
    EXPECT_EQ(shown(), 0);
    stepBy(0.125f);
    EXPECT_EQ(shown(), 3);
    stepBy(1.f);
    EXPECT_EQ(shown(), 5);

    // Inside a sequence the animation starts when reached.
    anim->setLoops(1);
    sprite->runAction(Sequence::create(Wait::create(0.5f), Animate::create(anim.get()), nullptr));
    stepBy(0.4f);
    EXPECT_EQ(shown(), 5);  // not yet started: still the last frame from before
    // Ends the wait with 1/48 s left over, which goes to the animation; the next 1/24 s then
    // reaches 1.5 frames, so frame 1.
    stepBy(0.1f + 1 / 48.f);
    EXPECT_EQ(shown(), 0);
    stepBy(1 / 24.f);
    EXPECT_EQ(shown(), 1);
}

TEST_F(AnimateTest, RestoresTheOriginalFrameWhenAsked) {
    SpriteFrame* original = sprite->getFrame();
    RefPtr<Animation> anim(Animation::createWithFrames(frames, 0.1f));
    anim->setRestoreOriginalFrame(true);
    sprite->runAction(Animate::create(anim.get()));
    stepBy(0.35f);
    EXPECT_EQ(shown(), 3);
    // 0.65 s in all, past the 0.6 s that six frames of 0.1 s last.
    stepBy(0.3f);
    EXPECT_EQ(sprite->getFrame(), original);  // after the end

    Action* a = sprite->runAction(Animate::create(anim.get()));
    stepBy(0.15f);
    EXPECT_EQ(shown(), 1);
    sprite->stopAction(a);
    EXPECT_EQ(sprite->getFrame(), original);  // stopped midway

    // A node that is not a sprite is left alone.
    Node* plain = Node::create();
    scene->addChild(plain);
    plain->runAction(Animate::create(anim.get()));
    stepBy(1.f);
    EXPECT_EQ(plain->getRunningActionCount(), 0u);

    EXPECT_EQ(Animate::create(nullptr), nullptr);
    EXPECT_EQ(Animate::create(Animation::create()), nullptr);
    RefPtr<Animation> named(Animation::create());
    EXPECT_FALSE(named->addFrameByName("missing.png"));
    EXPECT_TRUE(named->addFrameByName("turned"));
    EXPECT_EQ(named->getFrames().size(), 1u);
}

TEST_F(AnimateTest, CacheKeepsAnimationsByName) {
    AnimationCache* cache = AnimationCache::getInstance();
    Animation* a = Animation::createWithFrames(frames, 1 / 24.f);
    cache->addAnimation(a, "game-change_6_0.041667_0");
    EXPECT_EQ(cache->getAnimation("game-change_6_0.041667_0"), a);
    EXPECT_EQ(cache->getAnimation("game-change_6_0.041667_1"), nullptr);

    Animate* running = Animate::create(cache->getAnimation("game-change_6_0.041667_0"));
    sprite->runAction(running);
    stepBy(1.f / 60.f);
    // Drops the references left by the create calls, so after the removal below only the running
    // action keeps the animation alive.
    AutoreleasePool::getInstance().drain();
    // Removal from the cache does not pull the animation from under a running action.
    cache->removeAnimation("game-change_6_0.041667_0");
    EXPECT_EQ(cache->getAnimation("game-change_6_0.041667_0"), nullptr);
    stepBy(1.f);
    EXPECT_EQ(shown(), 5);

    Animation* b = Animation::createWithFrames({frames[0]}, 0.5f);
    cache->addAnimation(b, "x");
    // Six frames against one: the size shows that the later animation replaced the earlier one
    // under the same name.
    cache->addAnimation(Animation::createWithFrames(frames, 0.5f), "x");
    EXPECT_NE(cache->getAnimation("x"), b);
    EXPECT_EQ(cache->getAnimation("x")->getFrames().size(), 6u);
}
