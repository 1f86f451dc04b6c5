#include "NodeTestSupport.h"

#include "engine/NineSliceSprite.h"

using namespace nodetest;

namespace {

Rect bounds(const DrawCommand& q) {
    return Rect(q.vertices[0].position, Size(q.vertices[2].position.x - q.vertices[0].position.x,
                                             q.vertices[2].position.y - q.vertices[0].position.y));
}

bool nearRect(const Rect& a, const Rect& b) {
    return near(a.origin, b.origin) && near(Vec2(a.size.width, a.size.height), Vec2(b.size.width, b.size.height));
}

}  // namespace

class NineSliceTest : public NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        loadSheet();
        Texture* sheet = SpriteFrameCache::getInstance()->findFrame("plain")->getTexture();
        SpriteFrameCache::getInstance()->addFrame(SpriteFrame::createWithTexture(sheet, Rect(0, 0, 30, 30)),
                                                        "panel");
    }
};

TEST_F(NineSliceTest, SlicesStretchCentreAndEdgesOnly) {
    EXPECT_EQ(NineSliceSprite::createWithFrameName("missing.png", Rect(1, 1, 1, 1)), nullptr);
    // Insets from the top-left: left 10, top 5, right 10, bottom 10.
    NineSliceSprite* s = NineSliceSprite::createWithFrameName("panel", Rect(10, 5, 10, 15));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(30, 30));
    s->setPreferredSize(Size(100, 60));
    s->setAnchorPoint(Vec2::ZERO);
    s->setOpacity(200);
    scene->addChild(s);

    std::vector<DrawCommand> q = frameQuads();
    ASSERT_EQ(q.size(), 9u);
    const Rect expected[9] = {
        Rect(0, 0, 10, 10),  Rect(10, 0, 80, 10),  Rect(90, 0, 10, 10),
        Rect(0, 10, 10, 45), Rect(10, 10, 80, 45), Rect(90, 10, 10, 45),
        Rect(0, 55, 10, 5),  Rect(10, 55, 80, 5),  Rect(90, 55, 10, 5),
    };
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(nearRect(bounds(q[i]), expected[i])) << i;
        EXPECT_EQ(q[i].vertices[0].color, Color4B(255, 255, 255, 200)) << i;
    }
    // Texture coordinates follow the source slices (picture rows run top-down).
    EXPECT_TRUE(near(q[0].vertices[0].uv, Vec2(0, 30 / 32.f)));
    EXPECT_TRUE(near(q[0].vertices[2].uv, Vec2(10 / 64.f, 20 / 32.f)));
    EXPECT_TRUE(near(q[4].vertices[0].uv, Vec2(10 / 64.f, 20 / 32.f)));
    EXPECT_TRUE(near(q[4].vertices[2].uv, Vec2(20 / 64.f, 5 / 32.f)));
    EXPECT_TRUE(near(q[8].vertices[2].uv, Vec2(30 / 64.f, 0)));

    // Narrower than both caps: they shrink alike and the centre column vanishes.
    s->setContentSize(Size(10, 60));
    q = frameQuads();
    ASSERT_EQ(q.size(), 6u);
    EXPECT_TRUE(nearRect(bounds(q[0]), Rect(0, 0, 5, 10)));
    EXPECT_TRUE(nearRect(bounds(q[1]), Rect(5, 0, 5, 10)));

    // Simple rendering: the whole picture as one quad over the size.
    s->setRenderingType(NineSliceSprite::RenderingType::SIMPLE);
    s->setPreferredSize(Size(100, 60));
    q = frameQuads();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_TRUE(nearRect(bounds(q[0]), Rect(0, 0, 100, 60)));
    EXPECT_TRUE(near(q[0].vertices[0].uv, Vec2(0, 30 / 32.f)));
    EXPECT_TRUE(near(q[0].vertices[2].uv, Vec2(30 / 64.f, 0)));

    // No insets: the centre third stretches. The size set earlier is kept across a new frame.
    s->setRenderingType(NineSliceSprite::RenderingType::SLICE);
    s->setFrame(SpriteFrameCache::getInstance()->findFrame("panel"));
    EXPECT_EQ(s->getContentSize(), Size(100, 60));
    s->setPreferredSize(Size(60, 60));
    q = frameQuads();
    ASSERT_EQ(q.size(), 9u);
    EXPECT_TRUE(nearRect(bounds(q[4]), Rect(10, 10, 40, 40)));
}

TEST_F(NineSliceTest, RotatedAndTrimmedFramesSliceCorrectly) {
    // "turned": upright 12 x 20, stored turned at 34,2. Insets leave 4 on every side.
    NineSliceSprite* r = NineSliceSprite::createWithFrameName("turned", Rect(4, 4, 4, 12));
    ASSERT_NE(r, nullptr);
    r->setAnchorPoint(Vec2::ZERO);
    scene->addChild(r);
    std::vector<DrawCommand> q = frameQuads();
    ASSERT_EQ(q.size(), 9u);
    Vec2 corners[4];
    r->getFrame()->getCornerUVs(corners);
    EXPECT_TRUE(near(q[0].vertices[0].uv, corners[0]));
    EXPECT_TRUE(near(q[8].vertices[2].uv, corners[2]));
    // Upright (4, 4) is 4/20 along the stored width and 4/12 down the stored height.
    EXPECT_TRUE(near(q[4].vertices[0].uv, Vec2(38 / 64.f, 6 / 32.f)));
    r->removeFromParent();

    // "trimmed": 16 x 10 of pixels inside a 24 x 14 original at (6, 1); at natural size
    // the slices cover exactly the trimmed area.
    NineSliceSprite* t = NineSliceSprite::createWithFrameName("trimmed");
    ASSERT_NE(t, nullptr);
    t->setAnchorPoint(Vec2::ZERO);
    scene->addChild(t);
    q = frameQuads();
    ASSERT_EQ(q.size(), 9u);
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f, area = 0.f;
    for (const DrawCommand& c : q) {
        const Rect b = bounds(c);
        minX = std::min(minX, b.getMinX());
        minY = std::min(minY, b.getMinY());
        maxX = std::max(maxX, b.getMaxX());
        maxY = std::max(maxY, b.getMaxY());
        area += b.size.width * b.size.height;
    }
    EXPECT_NEAR(minX, 6, 1e-4);
    EXPECT_NEAR(minY, 1, 1e-4);
    EXPECT_NEAR(maxX, 22, 1e-4);
    EXPECT_NEAR(maxY, 11, 1e-4);
    EXPECT_NEAR(area, 160, 1e-3);  // no overlaps, no gaps
}
