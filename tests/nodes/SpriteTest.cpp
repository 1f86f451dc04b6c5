#include "NodeTestSupport.h"

#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace nodetest;

namespace {
// A subclass that becomes a framed sprite from its own init, as game tiles do.
class FramedSprite : public Sprite {
public:
    static FramedSprite* create() { return autoreleaseIfInit(new (std::nothrow) FramedSprite(), &FramedSprite::init); }
    bool init() override {
        ++inits;
        return initWithFrameName("plain");
    }
    int inits = 0;
};
}  // namespace

class SpriteTest : public NodeTest {};

TEST_F(SpriteTest, CreationFromFramesAndFiles) {
    loadSheet();
    EXPECT_EQ(Sprite::createWithFrameName("missing.png"), nullptr);
    EXPECT_EQ(Sprite::create("missing.png"), nullptr);
    EXPECT_EQ(Sprite::createWithFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);

    Sprite* s = Sprite::createWithFrameName("turned");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(12, 20));
    EXPECT_EQ(s->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // A missing name leaves the picture as it was; a known one replaces it and the size.
    SpriteFrame* turned = s->getFrame();
    EXPECT_FALSE(s->setFrame("missing.png"));
    EXPECT_EQ(s->getFrame(), turned);
    EXPECT_TRUE(s->setFrame("plain"));
    EXPECT_EQ(s->getContentSize(), Size(20, 12));
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::getInstance()->findFrame("plain")));
    EXPECT_FALSE(s->isFrameDisplayed(turned));

    FramedSprite* framed = FramedSprite::create();
    ASSERT_NE(framed, nullptr);
    EXPECT_EQ(framed->inits, 1);
    EXPECT_EQ(framed->getContentSize(), Size(20, 12));

    // A picture file: its whole size, divided by the content scale factor.
    FrameLoop::getInstance()->setContentScaleFactor(2.f);
    Sprite* file = Sprite::create("sheet.png");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getContentSize(), Size(32, 16));
    Sprite* part = Sprite::createWithTexture(file->getTexture(), Rect(1, 2, 5, 6));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->getContentSize(), Size(5, 6));
    EXPECT_EQ(part->getFrame()->getRectInPixels(), Rect(2, 4, 10, 12));

    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize(), Size::ZERO);
    scene->addChild(empty);
    EXPECT_TRUE(frameQuads().empty());
}

TEST_F(SpriteTest, DrawsOneQuadWithTheFramesUvAndDisplayedColour) {
    loadSheet();
    Node* parent = Node::create();
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 128));
    scene->addChild(parent);
    Sprite* s = Sprite::createWithFrameName("plain");
    s->setPosition(100, 50);
    s->setColor(Color3B(128, 255, 255));
    s->setOpacity(255);
    parent->addChild(s);

    std::vector<DrawCommand> quads = frameQuads();
    ASSERT_EQ(quads.size(), 1u);
    const DrawCommand& q = quads[0];
    EXPECT_EQ(q.texture, s->getTexture());
    EXPECT_EQ(q.blend, BlendMode::Normal);
    // Centred on its position: 20 x 12 around (100, 50).
    EXPECT_TRUE(near(q.vertices[0].position, Vec2(90, 44)));
    EXPECT_TRUE(near(q.vertices[2].position, Vec2(110, 56)));
    // Region 10,2 20x12 of 64x32, image rows top-down.
    EXPECT_TRUE(near(q.vertices[0].uv, Vec2(10 / 64.f, 14 / 32.f)));
    EXPECT_TRUE(near(q.vertices[1].uv, Vec2(30 / 64.f, 14 / 32.f)));
    EXPECT_TRUE(near(q.vertices[2].uv, Vec2(30 / 64.f, 2 / 32.f)));
    EXPECT_TRUE(near(q.vertices[3].uv, Vec2(10 / 64.f, 2 / 32.f)));
    // Colour and opacity cascade from the parent.
    for (const Vertex& v : q.vertices) {
        EXPECT_EQ(v.color, Color4B(128, 0, 128, 128));
    }

    s->setBlendMode(BlendMode::Additive);
    quads = frameQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].blend, BlendMode::Additive);

    parent->setVisible(false);
    EXPECT_TRUE(frameQuads().empty());
}

TEST_F(SpriteTest, RotatedAndTrimmedFramesDrawUpright) {
    loadSheet();
    Sprite* turned = Sprite::createWithFrameName("turned");
    turned->setAnchorPoint(Vec2::ZERO);
    scene->addChild(turned);
    std::vector<DrawCommand> quads = frameQuads();
    ASSERT_EQ(quads.size(), 1u);
    const Vertex* v = quads[0].vertices;
    // The upright 12 x 20 quad...
    EXPECT_TRUE(near(v[0].position, Vec2(0, 0)));
    EXPECT_TRUE(near(v[2].position, Vec2(12, 20)));
    // ...samples the stored 20 x 12 region at 34,2 turned back: the upright bottom-left
    // is the stored top-left, the upright top-left the stored top-right.
    EXPECT_TRUE(near(v[0].uv, Vec2(34 / 64.f, 2 / 32.f)));
    EXPECT_TRUE(near(v[1].uv, Vec2(34 / 64.f, 14 / 32.f)));
    EXPECT_TRUE(near(v[2].uv, Vec2(54 / 64.f, 14 / 32.f)));
    EXPECT_TRUE(near(v[3].uv, Vec2(54 / 64.f, 2 / 32.f)));

    // A trimmed frame keeps the original size; its quad sits where the offset says.
    turned->removeFromParent();
    Sprite* trimmed = Sprite::createWithFrameName("trimmed");
    trimmed->setAnchorPoint(Vec2::ZERO);
    scene->addChild(trimmed);
    EXPECT_EQ(trimmed->getContentSize(), Size(24, 14));
    quads = frameQuads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_TRUE(near(quads[0].vertices[0].position, Vec2(6, 1)));
    EXPECT_TRUE(near(quads[0].vertices[2].position, Vec2(22, 11)));
}
