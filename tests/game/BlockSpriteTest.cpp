// Tiles: their looks per number, growth, the 8's glow and explosion, the hammer mark.

#include <cstdio>

#include "GameFixture.h"
#include "board/BlockSprite.h"
#include "board/rules/Random.h"
#include "engine/ClippingNode.h"
#include "engine/Ref.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {

SpriteFrame* frame(const char* format, int n) {
    char name[40];
    std::snprintf(name, sizeof name, format, n);
    return SpriteFrameCache::getInstance()->findFrame(name);
}

// Everything a tile shows, compared between two tiles.
void expectSameLook(const BlockSprite* a, const BlockSprite* b) {
    EXPECT_EQ(a->getNum(), b->getNum());
    EXPECT_EQ(a->getColor(), b->getColor());
    EXPECT_EQ(a->getExtSprite()->getColor(), b->getExtSprite()->getColor());
    EXPECT_EQ(a->getNumSprite()->getFrame(), b->getNumSprite()->getFrame());
    EXPECT_EQ(a->getNumSprite()->getContentSize(), b->getNumSprite()->getContentSize());
    EXPECT_EQ(a->getNumSprite()->isVisible(), b->getNumSprite()->isVisible());
    EXPECT_FLOAT_EQ(a->getNumSprite()->getScale(), b->getNumSprite()->getScale());
    EXPECT_EQ(a->getNumSprite()->getChildCount(), b->getNumSprite()->getChildCount());
    EXPECT_EQ(a->getChildCount(), b->getChildCount());
}

// The same, for the whole subtree: the glow's turn, each flash's scale and visibility.
void expectSameTree(const Node* a, const Node* b) {
    ASSERT_EQ(a->getChildCount(), b->getChildCount());
    EXPECT_EQ(a->isVisible(), b->isVisible());
    EXPECT_EQ(a->getPosition(), b->getPosition());
    EXPECT_FLOAT_EQ(a->getScaleX(), b->getScaleX());
    EXPECT_FLOAT_EQ(a->getScaleY(), b->getScaleY());
    EXPECT_FLOAT_EQ(a->getRotation(), b->getRotation());
    EXPECT_EQ(a->getOpacity(), b->getOpacity());
    EXPECT_EQ(a->getRunningActionCount(), b->getRunningActionCount());
    const auto* sa = dynamic_cast<const Sprite*>(a);
    const auto* sb = dynamic_cast<const Sprite*>(b);
    ASSERT_EQ(sa == nullptr, sb == nullptr);
    if (sa) {
        EXPECT_EQ(sa->getFrame(), sb->getFrame());
    }
    for (size_t i = 0; i < a->getChildCount(); ++i) expectSameTree(a->getChildren()[i], b->getChildren()[i]);
}

}  // namespace

class BlockSpriteTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        scene = Scene::create();
        runScene(scene);
    }
    // A tile on the running scene, kept alive by the test even after it removes itself.
    BlockSprite* tileOnScene(int n) {
        BlockSprite* tile = BlockSprite::createWithNum(n);
        held = tile;
        scene->addChild(tile);
        return tile;
    }
    Scene* scene = nullptr;
    RefPtr<BlockSprite> held;
};

TEST_F(BlockSpriteTest, NumbersAreClampedAndShowTheirColourAndPicture) {
    struct Case { int asked, num; Color3B colour; };
    const Case cases[] = {
        {-3, 1, {126, 60, 150}}, {0, 1, {126, 60, 150}}, {1, 1, {126, 60, 150}}, {2, 2, {239, 116, 39}},
        {3, 3, {232, 76, 87}},   {4, 4, {23, 168, 215}}, {5, 5, {0, 188, 166}},  {6, 6, {239, 196, 39}},
        {7, 7, {119, 198, 109}}, {8, 8, {255, 255, 255}}, {12, 8, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        BlockSprite* tile = BlockSprite::createWithNum(c.asked);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->getNum(), c.num);
        EXPECT_EQ(tile->getColor(), c.colour);
        EXPECT_EQ(tile->getExtSprite()->getColor(), c.colour);
        EXPECT_FALSE(tile->getExtSprite()->isVisible());
        EXPECT_EQ(tile->getExtSprite()->getLocalZOrder(), -1);
        EXPECT_EQ(tile->getNumSprite()->getFrame(), frame("game-square-%d.png", c.num));
        EXPECT_EQ(tile->getNumSprite()->getLocalZOrder(), 1);
        EXPECT_EQ(tile->getHammerMark()->getOpacity(), 0);
        EXPECT_EQ(tile->getHammerMark()->getLocalZOrder(), 9);
        // Only an 8 carries the glow on its number: the light clipped to the mask, the shade above.
        ASSERT_EQ(tile->getNumSprite()->getChildCount(), c.num == 8 ? 2u : 0u);
        if (c.num == 8) {
            auto* clip = dynamic_cast<ClippingNode*>(tile->getNumSprite()->getChildren()[0]);
            ASSERT_NE(clip, nullptr);
            EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.01f);
            EXPECT_EQ(static_cast<Sprite*>(clip->getStencil())->getFrame(),
                      SpriteFrameCache::getInstance()->findFrame("game-square-8-mask.png"));
            ASSERT_EQ(clip->getChildCount(), 1u);
            EXPECT_EQ(static_cast<Sprite*>(clip->getChildren()[0])->getFrame(),
                      SpriteFrameCache::getInstance()->findFrame("game-square-8-light.png"));
            EXPECT_EQ(static_cast<Sprite*>(tile->getNumSprite()->getChildren()[1])->getFrame(),
                      SpriteFrameCache::getInstance()->findFrame("game-square-8-shade.png"));
        }
        // The square's colour is its own: the number picture is not tinted with it.
        EXPECT_EQ(tile->getNumSprite()->getDisplayedColor(), Color3B::WHITE);
    }
    EXPECT_EQ(BlockSprite::getBGColor(0), Color3B::WHITE);
    EXPECT_EQ(BlockSprite::getBGColor(9), Color3B::WHITE);
}

TEST_F(BlockSpriteTest, GrowingASevenPopsInAGlowingEight) {
    BlockSprite* tile = tileOnScene(7);
    ASSERT_TRUE(tile->addOne());
    EXPECT_EQ(tile->getNum(), 8);
    EXPECT_EQ(tile->getExtSprite()->getColor(), Color3B::WHITE);  // at once
    EXPECT_EQ(tile->getNumSprite()->getFrame(), frame("game-square-%d.png", 8));
    EXPECT_FALSE(tile->getNumSprite()->isVisible());
    EXPECT_FLOAT_EQ(tile->getNumSprite()->getScale(), 0.1f);

    step(6);  // 0.1 s: the number is still hidden, the square on its way to white
    EXPECT_FALSE(tile->getNumSprite()->isVisible());
    EXPECT_NE(tile->getColor(), Color3B::WHITE);
    EXPECT_EQ(tile->getNumSprite()->getChildCount(), 0u);

    step(2);  // 0.133 s: shown, growing
    EXPECT_TRUE(tile->getNumSprite()->isVisible());
    EXPECT_LT(tile->getNumSprite()->getScale(), 1.f);

    step(8);  // 0.267 s: popped in, tinted, glowing
    EXPECT_FLOAT_EQ(tile->getNumSprite()->getScale(), 1.f);
    EXPECT_EQ(tile->getColor(), Color3B::WHITE);
    EXPECT_EQ(tile->getNumSprite()->getChildCount(), 2u);
}

// A tray tile is made before its number is drawn: renumbered, it must be the tile that
// createWithNum would have made.
TEST_F(BlockSpriteTest, RenumberedTileIsTheTileMadeWithThatNumber) {
    for (int n : {0, 1, 2, 5, 7, 8, 12}) {
        SCOPED_TRACE(n);
        BlockSprite* made = BlockSprite::createWithNum(n);
        BlockSprite* renumbered = BlockSprite::createWithNum(1);
        ASSERT_TRUE(renumbered->setNum(n));
        expectSameLook(renumbered, made);
    }
    // An 8 already carries its glow: it is not renumbered.
    BlockSprite* eight = BlockSprite::createWithNum(8);
    EXPECT_FALSE(eight->setNum(3));
    EXPECT_EQ(eight->getNum(), 8);
}

// Growth made ahead (as a move does when it starts) must look, frame by frame, like growth
// made on the spot, also when the same tile grows twice and into the glowing 8.
TEST_F(BlockSpriteTest, PreparedGrowthLooksLikeGrowthMadeOnTheSpot) {
    BlockSprite* plain = BlockSprite::createWithNum(5);
    BlockSprite* ready = BlockSprite::createWithNum(5);
    RefPtr<BlockSprite> keepPlain = plain, keepReady = ready;
    scene->addChild(plain);
    scene->addChild(ready);
    for (int n : {6, 7, 8}) ready->prepareGrowth(n);
    for (int grows = 0; grows < 3; ++grows) {
        ASSERT_TRUE(plain->addOne());
        ASSERT_TRUE(ready->addOne());
        for (int f = 0; f < 24; ++f) {
            SCOPED_TRACE(testing::Message() << "growth " << grows << ", frame " << f);
            expectSameLook(ready, plain);
            expectSameTree(ready, plain);
            step(1);
        }
    }
    EXPECT_EQ(ready->getNum(), 8);
    for (int f = 0; f < 12; ++f) {
        SCOPED_TRACE(testing::Message() << "glowing, frame " << f);
        expectSameTree(ready, plain);
        step(1);
    }
}

// What a move makes ahead for the other ways a tile shows an 8 must look, frame by frame,
// like what is made on the spot: a tray tile renumbered to 8 with a glow handed to it, and
// an explosion (its burning picture, flashes and shrinking) prepared when the move starts.
TEST_F(BlockSpriteTest, PreparedGlowAndExplosionLookLikeOnesMadeOnTheSpot) {
    BlockSprite* plain = tileOnScene(1);
    RefPtr<BlockSprite> keepPlain = plain;
    BlockSprite* ready = tileOnScene(1);
    RefPtr<BlockSprite> keepReady = ready;
    ready->giveGlow(BlockSprite::makeGlow());
    EXPECT_TRUE(ready->hasGlowReady());
    step(3);  // the glow's turn counts from when it is shown, not from when it was made
    ASSERT_TRUE(plain->setNum(8));
    ASSERT_TRUE(ready->setNum(8));
    EXPECT_FALSE(ready->hasGlowReady());
    for (int f = 0; f < 12; ++f) {
        SCOPED_TRACE(testing::Message() << "renumbered, frame " << f);
        expectSameTree(ready, plain);
        step(1);
    }

    ready->prepareExplosion();
    step(3);
    plain->showBurningEight();
    ready->showBurningEight();
    expectSameTree(ready, plain);
    EXPECT_FALSE(plain->addOne());
    EXPECT_FALSE(ready->addOne());
    for (int f = 0; plain->getParent() || ready->getParent(); ++f) {
        SCOPED_TRACE(testing::Message() << "exploding, frame " << f);
        ASSERT_LT(f, 60);
        EXPECT_EQ(ready->getParent(), plain->getParent());
        expectSameTree(ready, plain);
        step(1);
    }
}

TEST_F(BlockSpriteTest, AnEightExplodesWithThreeFlashesAndLeaves) {
    BlockSprite* tile = tileOnScene(8);
    takeSounds();
    EXPECT_FALSE(tile->addOne());
    EXPECT_EQ(tile->getNum(), 8);
    EXPECT_EQ(tile->getOpacity(), 0);
    EXPECT_FALSE(tile->getExtSprite()->isVisible());
    EXPECT_EQ(tile->getNumSprite()->getChildCount(), 0u);
    EXPECT_EQ(tile->getNumSprite()->getFrame(),
              SpriteFrameCache::getInstance()->findFrame("game-square-8-color.png"));
    EXPECT_FLOAT_EQ(tile->getNumSprite()->getScale(), 1.2f);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"bomb"});

    // Three flashes besides the connector, number and mark, each shown in turn.
    ASSERT_EQ(tile->getChildCount(), 6u);
    step(1);
    int shown = 0;
    for (Node* child : tile->getChildren())
        if (child != tile->getExtSprite() && child != tile->getNumSprite() && child != tile->getHammerMark() && child->isVisible())
            ++shown;
    EXPECT_EQ(shown, 1);  // the first flash has no wait

    advance(0.6f);  // 36 frames: the tile shrinks but is still there
    EXPECT_EQ(tile->getParent(), scene);
    EXPECT_LT(tile->getScale(), 1.f);
    step(2);  // 0.633 s
    EXPECT_EQ(tile->getParent(), nullptr);
}

TEST_F(BlockSpriteTest, BreakModeMarkBlinksAndStopsAtOnce) {
    BlockSprite* tile = tileOnScene(3);
    tile->inBreakMode(true);
    advance(0.25f);
    EXPECT_GT(tile->getHammerMark()->getOpacity(), 0);
    tile->inBreakMode(false);
    EXPECT_EQ(tile->getHammerMark()->getOpacity(), 0);
    advance(1.f);
    EXPECT_EQ(tile->getHammerMark()->getOpacity(), 0);
}

TEST_F(BlockSpriteTest, RandomNumBelowTwoLeavesTheEngineAlone) {
    BlockSprite::seedSharedEngine();
    const uint64_t before = rules::sharedEngine().state();
    EXPECT_EQ(BlockSprite::randomNum(1), 1);
    EXPECT_EQ(BlockSprite::randomNum(0), 1);
    EXPECT_EQ(rules::sharedEngine().state(), before);
    // The first random-source value of the run went to the tiles.
    EXPECT_EQ(before, 12345u);
    const int n = BlockSprite::randomNum(8);
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 8);
    EXPECT_NE(rules::sharedEngine().state(), before);
}
