// Clipping nodes and render textures as the draw commands the back ends execute.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneFilesSupport.h"
#include "engine/ClippingNode.h"
#include "engine/HeadlessBackend.h"
#include "engine/IntervalAction.h"
#include "engine/Layer.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;

namespace {

// A 10 x 10 quad whose red channel names it.
ColorLayer* mark(uint8_t id) { return ColorLayer::create(Color4B(id, 0, 0, 255), 10.f, 10.f); }

// "Q<red>" for quads, the command kind for the rest.
std::vector<std::string> trace(const std::vector<DrawCommand>& cmds) {
    // Only the first vertex's red channel is read, so `mark(2)` appears as "Q2" and an untinted
    // sprite, whose vertices are white, as "Q255". Flattening the frame into strings lets a test
    // compare the whole order of commands in one expectation.
    std::vector<std::string> out;
    for (const DrawCommand& c : cmds) {
        switch (c.type) {
            case CommandType::Quad: out.push_back("Q" + std::to_string(c.vertices[0].color.r)); break;
            case CommandType::ClipBegin: out.push_back("clip"); break;
            case CommandType::ClipContent: out.push_back("content"); break;
            case CommandType::ClipEnd: out.push_back("end"); break;
            case CommandType::TargetBegin: out.push_back("target"); break;
            case CommandType::TargetEnd: out.push_back("targetEnd"); break;
        }
    }
    return out;
}

// The result points into `cmds`, so the caller has to keep that vector alive while using it;
// passing a temporary such as `frame()` directly would leave a dangling pointer. Gives nullptr
// when no command has the type.
const DrawCommand* first(const std::vector<DrawCommand>& cmds, CommandType type) {
    for (const DrawCommand& c : cmds)
        if (c.type == type) return &c;
    return nullptr;
}

using Trace = std::vector<std::string>;

}  // namespace

class ClipRenderTest : public SceneFilesFixture {
protected:
    Scene* scene = nullptr;
    void SetUp() override {
        SceneFilesFixture::SetUp();
        scene = runScene(Scene::create());
    }
    // Draws without stepping, so no action or timer advances between a test's changes and what it
    // reads. The commands are returned by value, which keeps an earlier frame intact when a later
    // one is drawn.
    std::vector<DrawCommand> frame() {
        frameLoop()->drawScene();
        return backend()->lastFrameCommands();
    }
};

TEST_F(ClipRenderTest, ClipWrapsStencilThenContentWithItsSettings) {
    // The last number is the threshold after clamping to 0..1: 3 becomes 1 and -1 becomes 0, while
    // values already in range pass through unchanged.
    const struct {
        bool inverted;
        float threshold, expected;
    } cases[] = {{false, 1.f, 1.f}, {true, 0.01f, 0.01f}, {true, 0.99f, 0.99f}, {false, 3.f, 1.f}, {false, -1.f, 0.f}};
    for (const auto& c : cases) {
        // Every case starts from an empty scene; otherwise the previous clip group would still be
        // in the trace and the fixed indices below would be off.
        scene->removeAllChildren();
        scene->addChild(mark(10));
        ClippingNode* clip = ClippingNode::create(mark(1));
        clip->setInverted(c.inverted);
        clip->setAlphaThreshold(c.threshold);
        clip->setPosition(100.f, 50.f);
        clip->setOpacity(100);
        clip->addChild(mark(2));
        clip->addChild(mark(3));
        scene->addChild(clip);
        scene->addChild(mark(11));
        const auto cmds = frame();
        // Quads 10 and 11 are siblings added before and after the clip. They show that the group
        // keeps its place in the tree order and that nothing outside it slips between its begin
        // and end.
        EXPECT_EQ(trace(cmds), (Trace{"Q10", "clip", "Q1", "content", "Q2", "Q3", "end", "Q11"}));
        const DrawCommand* begin = first(cmds, CommandType::ClipBegin);
        ASSERT_NE(begin, nullptr);
        EXPECT_EQ(begin->inverted, c.inverted);
        EXPECT_FLOAT_EQ(begin->alphaThreshold, c.expected);
        EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), c.expected);
        // The stencil sits in the clipping node's space and takes none of its fading.
        EXPECT_EQ(cmds[2].vertices[0].position, Vec2(100.f, 50.f));
        // By the trace above, index 2 is the stencil quad and index 4 the first child. The clip's
        // opacity of 100 reaches the child (255 * 100 / 255 = 100) but leaves the stencil at 255.
        EXPECT_EQ(cmds[2].vertices[0].color.a, 255);
        EXPECT_EQ(cmds[4].vertices[0].color.a, 100);
    }
}

TEST_F(ClipRenderTest, ClipGroupSortsAsOneAndKeepsItsContentInside) {
    ColorLayer* above = mark(11);
    // `above` is added first, so in plain tree order it would be drawn first. Only its global z of
    // 1 against the clip's 0 can put Q11 last.
    above->setGlobalZOrder(1.f);
    scene->addChild(above);
    ClippingNode* clip = ClippingNode::create(mark(1));
    ColorLayer* high = mark(2);
    high->setGlobalZOrder(5.f);
    clip->addChild(high);
    clip->addChild(mark(3));
    scene->addChild(clip);
    // The group draws at the clip's global z (0), below `above`; z 5 stays inside it,
    // ordered within the content only.
    EXPECT_EQ(trace(frame()), (Trace{"clip", "Q1", "content", "Q3", "Q2", "end", "Q11"}));

    // No stencil: the children draw plainly (z 5 now above everything); hidden: nothing.
    clip->setStencil(nullptr);
    // With no group to hold it, the child's z of 5 competes with the whole scene, and the order is
    // by global z: 0, 1, 5.
    EXPECT_EQ(trace(frame()), (Trace{"Q3", "Q11", "Q2"}));
    // The stencil goes back in before hiding, so the next trace shows that a complete clip group
    // leaves no begin, content or end command behind when it is invisible.
    clip->setStencil(mark(1));
    clip->setVisible(false);
    EXPECT_EQ(trace(frame()), (Trace{"Q11"}));
}

TEST_F(ClipRenderTest, StencilRunsItsActionsOnlyWhileTheClipIsOnStage) {
    ColorLayer* stencil = mark(1);
    // The reference keeps the clip, and through it the stencil, alive both before it joins the
    // scene and after `removeFromParent`.
    RefPtr<ClippingNode> clip(ClippingNode::create(stencil));
    // The move is queued while the stencil is off stage, so the 30 steps that follow must not use
    // up any of its one second.
    stencil->runAction(MoveBy::create(1.f, Vec2(60.f, 0.f)));
    step(30);
    EXPECT_FLOAT_EQ(stencil->getPositionX(), 0.f);
    scene->addChild(clip.get());
    EXPECT_TRUE(stencil->isRunning());
    // Half of a one-second move over 60 units gives 30. Had the off-stage steps counted, the
    // stencil would already be at 60.
    advance(0.5f);
    EXPECT_NEAR(stencil->getPositionX(), 30.f, 1e-3);
    clip->removeFromParent();
    EXPECT_FALSE(stencil->isRunning());
    // A stencil swapped in while on stage starts running at once.
    scene->addChild(clip.get());
    ColorLayer* other = mark(4);
    clip->setStencil(other);
    EXPECT_TRUE(other->isRunning());
    EXPECT_FALSE(stencil->isRunning());
}

TEST_F(ClipRenderTest, RenderTextureSizeFollowsTheContentScale) {
    // Sizes passed to `create` are in points. At a scale of 2 the texture has 600 x 400 pixels for
    // 300 x 200 points, while the node and its sprite keep reporting points.
    frameLoop()->setContentScaleFactor(2.f);
    RenderTexture* rt = RenderTexture::create(300, 200);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getTexture()->getPixelWidth(), 600);
    EXPECT_EQ(rt->getTexture()->getPixelHeight(), 400);
    EXPECT_EQ(rt->getSprite()->getContentSize(), Size(300.f, 200.f));
    EXPECT_EQ(rt->getContentSize(), Size(300.f, 200.f));
    for (auto wh : {std::pair{0, 10}, std::pair{10, -1}, std::pair{100000, 10}})
        EXPECT_EQ(RenderTexture::create(wh.first, wh.second), nullptr) << wh.first << "x" << wh.second;
}

TEST_F(ClipRenderTest, HoleVeilIsDrawnOnceIntoTheTextureAndShownThroughItsSprite) {
    // A fresh back end records exactly what is sent to it.
    HeadlessBackend own;
    // `own` is a local, so the frame loop has to be detached from it at the end of the test.
    frameLoop()->setRenderBackend(&own);
    const Size win = frameLoop()->getVisibleSize();
    const int w = static_cast<int>(win.width), h = static_cast<int>(win.height);
    // Textures may already be alive on this back end, so the later checks compare against this
    // count instead of zero.
    const int livingBefore = own.liveTextures();
    {
        RenderTexture* rt = RenderTexture::create(w, h);
        ASSERT_NE(rt, nullptr);
        EXPECT_EQ(own.liveTextures(), livingBefore + 1);

        // This layer never joins the scene; it reaches the back end solely through `rt->visit`.
        Layer* offscreen = Layer::create();
        Sprite* hole = Sprite::createWithFrameName("red.png");
        // The position is the sprite's centre. The picture is 8 units wide and high, so its first
        // corner lies at (200 - 4, 300 - 4) = (196, 296), which is checked below.
        hole->setPosition(200.f, 300.f);
        ClippingNode* clip = ClippingNode::create(hole);
        clip->setInverted(true);
        clip->setAlphaThreshold(0.99f);
        clip->addChild(ColorLayer::create(Color4B(7, 0, 0, 255)));
        offscreen->addChild(clip);

        // If this call had any effect, the trace after `end` would hold a second clip group.
        rt->visit(offscreen);  // not drawing: ignored
        rt->begin();
        rt->visit(offscreen);
        // Between `begin` and `end` commands are only collected; the back end sees them in one go
        // when `end` is called.
        EXPECT_TRUE(own.lastFrameCommands().empty());
        rt->end();
        const auto& sent = own.lastFrameCommands();
        // Q255 is the untinted hole sprite acting as stencil and Q7 the veil it cuts into.
        EXPECT_EQ(trace(sent), (Trace{"target", "clip", "Q255", "content", "Q7", "end", "targetEnd"}));
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front().texture, rt->getTexture());
        EXPECT_TRUE(sent.front().clear);
        EXPECT_EQ(sent.front().clearColor, Color4B(0, 0, 0, 0));
        // Target coordinates: the hole's centre where it sits on the screen.
        EXPECT_EQ(sent[2].vertices[0].position, Vec2(196.f, 296.f));
        EXPECT_EQ(rt->getDrawCount(), 1);

        rt->getSprite()->setOpacity(216);
        rt->setPosition(win.width / 2, win.height / 2);
        scene->addChild(rt);
        for (int i = 0; i < 3; ++i) {
            rt->setRotation(static_cast<float>(i));  // a change, so every frame draws
            step(1);
            const auto& cmds = own.lastFrameCommands();
            // A single command means the frame shows the finished texture as one quad. Neither the
            // veil nor the clip is drawn again, which is why the draw count still reads 1 after
            // the loop.
            ASSERT_EQ(cmds.size(), 1u);
            EXPECT_EQ(cmds[0].texture, rt->getTexture());
            EXPECT_EQ(cmds[0].vertices[0].color.a, 216);
        }
        // Back to no rotation, so that the quad's corners can be compared with plain screen
        // coordinates.
        rt->setRotation(0.f);
        step(1);
        // Centred on the screen (the texture is whole points, the screen need not be).
        const Vec2 corner((win.width - w) / 2, (win.height - h) / 2);
        EXPECT_EQ(own.lastFrameCommands()[0].vertices[0].position, corner);
        EXPECT_EQ(own.lastFrameCommands()[0].vertices[2].position, corner + Vec2(w, h));
        EXPECT_EQ(rt->getDrawCount(), 1);

        rt->clear(1.f, 0.f, 0.f, 0.5f);
        // Clearing needs no `begin`/`end` around it: it sends a target pass of its own, added
        // after the Q255 of the frame already drawn.
        EXPECT_EQ(trace(own.lastFrameCommands()), (Trace{"Q255", "target", "targetEnd"}));
        // 0.5 * 255 is 127.5, which rounds up to 128.
        EXPECT_EQ(own.lastFrameCommands()[1].clearColor, Color4B(255, 0, 0, 128));
        scene->removeAllChildren();
    }
    // The texture is counted only after one more step, once the scene has let go of the render
    // texture.
    step(1);
    EXPECT_EQ(own.liveTextures(), livingBefore);
    frameLoop()->setRenderBackend(nullptr);
}
