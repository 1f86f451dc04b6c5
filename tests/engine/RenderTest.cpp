// Command ordering, textures through the headless back end, redraw tracking and
// the design-resolution policy.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "TestNodes.h"
#include "engine/FileUtils.h"
#include "engine/IntervalAction.h"
#include "engine/Layer.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {

// Checks what the Renderer and the frame loop produce: the order of draw commands, corner and uv
// values, texture lifetimes, which frames get drawn, and the visible size for various screens. In
// the ordering tests a quad carries its id in the red channel, and this helper reads the list back
// as those ids, with -1 for any command that is not a quad. Those tests fill a Renderer of their
// own between beginFrame and endFrame, while the texture and redraw tests go through the fixture's
// frame loop and ask its back end how many textures live and how many frames it drew.
std::vector<int> ids(const std::vector<DrawCommand>& cmds) {
    std::vector<int> out;
    for (const DrawCommand& c : cmds) out.push_back(c.type == CommandType::Quad ? c.vertices[0].color.r : -1);
    return out;
}

// The z set here stays in force after the call, so a group pushed next is opened at it unless the
// caller sets another. The id has to fit one colour channel.
void quad(Renderer& r, uint8_t id, float z) {
    r.setGlobalZ(z);
    r.addColorQuad(AffineTransform::IDENTITY, Rect(0.f, 0.f, 1.f, 1.f), Color4B(id, 0, 0, 255));
}

// A PNG signature and IHDR chunk; the rest of the file does not matter to the reader.
void writePngHeader(const std::string& path, uint32_t w, uint32_t h) {
    std::ofstream f(path, std::ios::binary);
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    f.write(reinterpret_cast<const char*>(sig), 8);
    // A PNG chunk's length counts its data alone, not the name or checksum: two sizes of 4 bytes
    // and the 5 bytes at the end make 13.
    const unsigned char len[4] = {0, 0, 0, 13};
    f.write(reinterpret_cast<const char*>(len), 4);
    f.write("IHDR", 4);
    // PNG numbers put the highest byte first, so 242 goes out as 0, 0, 0, 242 whatever the
    // machine's own byte order.
    for (uint32_t v : {w, h}) {
        const unsigned char be[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                     static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
        f.write(reinterpret_cast<const char*>(be), 4);
    }
    const unsigned char rest[5] = {8, 6, 0, 0, 0};
    f.write(reinterpret_cast<const char*>(rest), 5);
}

}  // namespace

class RenderTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The test's name is part of the path, which keeps different tests of a run out of each
        // other's files. The current test info is already set while SetUp runs.
        dir = std::filesystem::temp_directory_path() /
              ("vexel-render-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // The engine goes down first, so the files are deleted once nothing in it can be using
        // them.
        EngineFixture::TearDown();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(RenderTest, GlobalZSortsWithinGroupsAndNeverAcrossBarriers) {
    Renderer r;
    r.beginFrame();
    quad(r, 1, 2.f);
    quad(r, 2, 0.f);
    // pushGroup takes the z in force, so the whole clip sorts as one block at 1: behind 2 and 6 at
    // 0, ahead of 1 at 2.
    r.setGlobalZ(1.f);
    r.pushGroup();  // a clipping node at global z 1
    r.beginClip(true, 0.5f);
    quad(r, 3, 0.f);
    r.endStencil();
    quad(r, 4, 5.f);
    quad(r, 5, -5.f);  // sorts before 4, but stays after the stencil's end
    r.endClip();
    r.popGroup();
    quad(r, 6, 0.f);
    r.endFrame();
    // Quads of equal z keep the order they were added in, hence 2 before 6. Inside the group, z
    // only reorders between barriers: 5 at -5 goes ahead of 4, but neither past the stencil's end
    // nor out to the quads at 0.
    EXPECT_EQ(ids(r.getCommands()), (std::vector<int>{2, 6, -1, 3, -1, 5, 4, -1, 1}));
    EXPECT_EQ(r.getCommands()[2].type, CommandType::ClipBegin);
    EXPECT_TRUE(r.getCommands()[2].inverted);
    EXPECT_EQ(r.getCommands()[2].alphaThreshold, 0.5f);

    // The next frame starts empty and reuses the buffers.
    r.beginFrame();
    quad(r, 7, 0.f);
    r.endFrame();
    EXPECT_EQ(ids(r.getCommands()), (std::vector<int>{7}));
}

// Groups opened while every global z is still 0 are only noted; a z met later, even
// inside nested open groups, must order the frame exactly as if it had been known from
// the start: each group stays one block at the z it was opened with.
TEST_F(RenderTest, OrderingThatStartsInsideOpenGroupsKeepsThemWhole) {
    struct Case {
        const char* name;
        float z4, z5, z6;
        std::vector<int> expected;
    };
    // In the second case a plain sort by z would give 6, 5, 4 at the end, but each z counts only
    // inside its own group. In the third, B orders as 4, 3; A puts 5 at -1 ahead of 2 and B; the
    // top level puts 6 at -2 ahead of 1 and A. Together that is 6, 1, 5, 2, 4, 3.
    const Case cases[] = {
        {"all zero: tree order", 0.f, 0.f, 0.f, {1, 2, 3, 4, 5, 6}},
        {"ahead inside both groups", 5.f, 1.f, 0.5f, {1, 2, 3, 4, 5, 6}},
        {"behind at every level", -5.f, -1.f, -2.f, {6, 1, 5, 2, 4, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renderer r;
        r.beginFrame();
        quad(r, 1, 0.f);
        // Opened at the 0 left by quad 1, as B below is at the 0 left by quad 2. In the cases with
        // other values, the first z that is not 0 arrives at quad 4, with both groups still open.
        r.pushGroup();  // A
        quad(r, 2, 0.f);
        r.pushGroup();  // B, inside A
        quad(r, 3, 0.f);
        quad(r, 4, c.z4);
        r.setGlobalZ(0.f);
        r.popGroup();
        quad(r, 5, c.z5);
        r.setGlobalZ(0.f);
        r.popGroup();
        quad(r, 6, c.z6);
        r.endFrame();
        EXPECT_EQ(ids(r.getCommands()), c.expected);
    }
}

TEST_F(RenderTest, QuadsCarryTransformedCornersAndUv) {
    Renderer r;
    r.beginFrame();
    AffineTransform t;
    t.tx = 10.f;
    t.ty = 20.f;
    // The 4 x 2 rectangle moved by (10, 20) spans (10, 20) to (14, 22). The uv rectangle starts at
    // (0.25, 0.5) and measures 0.5 x 0.25, so u runs to 0.75 and v to 0.75.
    r.addQuad(t, Rect(0.f, 0.f, 4.f, 2.f), nullptr, Rect(0.25f, 0.5f, 0.5f, 0.25f), Color4B::WHITE, BlendMode::Additive);
    r.endFrame();
    const DrawCommand& c = r.getCommands().at(0);
    EXPECT_EQ(c.blend, BlendMode::Additive);
    EXPECT_EQ(c.vertices[0].position, Vec2(10.f, 20.f));
    EXPECT_EQ(c.vertices[2].position, Vec2(14.f, 22.f));
    // Bottom-left of the quad shows the bottom-left of the uv rectangle (rows run down).
    EXPECT_EQ(c.vertices[0].uv, Vec2(0.25f, 0.75f));
    // Vertex 2 is the corner opposite vertex 0, at the top right, and so has the smaller v.
    EXPECT_EQ(c.vertices[2].uv, Vec2(0.75f, 0.5f));
}

TEST_F(RenderTest, TexturesLoadSizesFromFilesAndLiveWhileUsed) {
    const std::string png = (dir / "tile.png").string();
    const std::string notPng = (dir / "tile.txt").string();
    writePngHeader(png, 216, 242);
    std::ofstream(notPng) << "not a picture at all, but long enough";
    // The result of readFile is not looked at; a file that cannot be read must show up as bytes
    // that readPngSize refuses.
    auto pngSize = [](const std::string& path, int& w, int& h) {
        Data bytes;
        FileUtils::readFile(path, &bytes);
        return readPngSize(bytes.data(), bytes.size(), w, h);
    };
    int w = 0, h = 0;
    EXPECT_TRUE(pngSize(png, w, h));
    EXPECT_EQ(w, 216);
    EXPECT_EQ(h, 242);
    // A wrong signature, a file that does not exist and an empty path must each be refused.
    for (const std::string& bad : {notPng, (dir / "missing.png").string(), std::string()})
        EXPECT_FALSE(pngSize(bad, w, h)) << bad;

    TextureCache* cache = frameLoop()->getTextureCache();
    // With two pixels to a point, the 216 x 242 picture measures 108 x 121 points, while the pixel
    // size stays as in the file.
    frameLoop()->setContentScaleFactor(2.f);
    Texture* t = cache->loadTexture(png);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cache->loadTexture(png), t);
    EXPECT_EQ(t->getPixelWidth(), 216);
    EXPECT_EQ(t->getContentSize(), Size(108.f, 121.f));
    // A failed load gives null and leaves no entry behind under that path.
    EXPECT_EQ(cache->loadTexture(notPng), nullptr);
    EXPECT_EQ(cache->findTexture(notPng), nullptr);

    const uint8_t pixels[2 * 2 * 4] = {};
    Texture* label = cache->addTextureFromPixels("label:1", 2, 2, pixels);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(cache->addTextureFromPixels("label:2", 0, 2, pixels), nullptr);
    // The tile counts once although it was loaded twice, and the label makes two. The unreadable
    // file and the picture of width 0 created no texture.
    EXPECT_EQ(backend()->liveTextures(), 2);

    // A texture still held survives the cache's purge; its handle goes with its last reference.
    RefPtr<Texture> held(t);
    // The label has no other holder, so its plain pointer must not be used from here on. The tile
    // lives on through held.
    cache->removeAll();
    step();
    EXPECT_EQ(backend()->liveTextures(), 1);
    EXPECT_EQ(held->getPixelHeight(), 242);
    // No step comes between this and the count: dropping the last reference frees the handle at
    // once.
    held.reset();
    EXPECT_EQ(backend()->liveTextures(), 0);
}

TEST_F(RenderTest, RedrawsOnlyWhenSomethingChanged) {
    Scene* scene = runScene(Scene::create());
    ColorLayer* q = markQuad(1);
    scene->addChild(q);
    step();
    // Taken after the first step, so that drawing the new scene is not counted against the still
    // frames that follow.
    const int drawn = backend()->framesDrawn();
    step(5);
    EXPECT_FALSE(frameLoop()->needsRedraw());
    EXPECT_EQ(backend()->framesDrawn(), drawn);

    q->setPosition(5.f, 5.f);
    EXPECT_TRUE(frameLoop()->needsRedraw());
    step();
    EXPECT_EQ(backend()->framesDrawn(), drawn + 1);

    // The move lasts six frames and each of the first three draws: 1 for the position set above
    // plus 3 makes 4. The ten frames after that run past its end, and the loop falls still again.
    q->runAction(MoveBy::create(0.1f, Vec2(1.f, 0.f)));
    step(3);
    EXPECT_EQ(backend()->framesDrawn(), drawn + 4);
    step(10);
    EXPECT_FALSE(frameLoop()->needsRedraw());

    // A touch asks for a redraw by itself, before any step and without a node having changed.
    touchDown(1.f, 1.f);
    EXPECT_TRUE(frameLoop()->needsRedraw());
    touchUp(1.f, 1.f);
    step();
    FrameLoop::markDirty();
    EXPECT_TRUE(frameLoop()->needsRedraw());
    EXPECT_EQ(backend()->lastDesignSize(), frameLoop()->getVisibleSize());
}

// Each change is made on a still screen; the next step draws exactly when the change
// shows. Actions that change nothing visible (a wait, an instant that sets what is
// already there) keep the loop stepping but draw nothing.
TEST_F(RenderTest, TheNextStepDrawsExactlyWhenAChangeShows) {
    // Each change gets a visible quad, a hidden one with a child, and a node without a parent, and
    // uses whichever it needs. draws says whether the next step has to draw.
    struct Case {
        const char* what;
        std::function<void(Node* shown, Node* hidden, Node* offTree)> change;
        bool draws;
    };
    const Case cases[] = {
        {"move a shown node", [](Node* n, Node*, Node*) { n->setPosition(3.f, 4.f); }, true},
        {"turn it", [](Node* n, Node*, Node*) { n->setRotation(10.f); }, true},
        {"scale it", [](Node* n, Node*, Node*) { n->setScale(2.f); }, true},
        {"tint it", [](Node* n, Node*, Node*) { n->setColor(Color3B(1, 2, 3)); }, true},
        {"fade it", [](Node* n, Node*, Node*) { n->setOpacity(100); }, true},
        {"hide it", [](Node* n, Node*, Node*) { n->setVisible(false); }, true},
        {"show the hidden one", [](Node*, Node* h, Node*) { h->setVisible(true); }, true},
        {"add a child", [](Node* n, Node*, Node*) { n->addChild(Node::create()); }, true},
        {"blend it additively",
         [](Node* n, Node*, Node*) { static_cast<ColorLayer*>(n)->setBlendMode(BlendMode::Additive); }, true},
        {"change the clear colour",
         [](Node*, Node*, Node*) { FrameLoop::getInstance()->setClearColor(Color4B(9, 9, 9, 255)); }, true},
        {"set what is already there", [](Node* n, Node*, Node*) {
             // Each setter receives the value the node already has, and must notice that and leave
             // the frame as it is.
             n->setPosition(n->getPosition());
             n->setOpacity(n->getOpacity());
             n->setVisible(true);
         }, false},
        {"move a hidden node's child", [](Node*, Node* h, Node*) { h->getChildren()[0]->setPosition(9.f, 9.f); }, false},
        {"move a node off the tree", [](Node*, Node*, Node* o) { o->setPosition(9.f, 9.f); }, false},
        {"run a wait", [](Node* n, Node*, Node*) { n->runAction(Wait::create(1.f)); }, false},
        {"a touch", [this](Node*, Node*, Node*) { touchDown(700.f, 700.f); touchUp(700.f, 700.f); }, true},
    };
    for (const Case& c : cases) {
        // A new scene for each case, so that moved nodes or a wait still running from the case
        // before cannot affect this one.
        Scene* scene = runScene(Scene::create());
        ColorLayer* shown = markQuad(1);
        ColorLayer* hidden = markQuad(2);
        hidden->setVisible(false);
        hidden->addChild(markQuad(3));
        RefPtr<Node> offTree(Node::create());
        scene->addChild(shown);
        scene->addChild(hidden);
        // Building the scene itself calls for drawing. These frames use that up, and the check
        // below stops the test if the loop has not come to rest.
        step(2);
        ASSERT_FALSE(frameLoop()->needsRedraw()) << c.what;
        const unsigned long long drawn = frameLoop()->getFramesDrawn();
        c.change(shown, hidden, offTree.get());
        step();
        EXPECT_EQ(frameLoop()->getFramesDrawn(), drawn + (c.draws ? 1 : 0)) << c.what;
        // Five more frames catch a redraw request that is never cleared. The wait of 1 s is still
        // running through them and must still draw nothing.
        step(5);
        EXPECT_EQ(frameLoop()->getFramesDrawn(), drawn + (c.draws ? 1 : 0)) << c.what << ": still afterwards";
    }
}

TEST_F(RenderTest, FixedHeightDesignPolicy) {
    struct Case {
        Size frame;
        // 0 sets no lower limit.
        float narrowest;
        Size visible;
    };
    // The height stays at 1366 and the width follows the frame's shape: 1366 x 1080 / 1920 =
    // 768.375. When that falls below the narrowest width, the width is held and the height grows
    // instead: 700 x 2340 / 1080 = 1516.667. The last case asks for just the width it already has,
    // so the height stays.
    const Case cases[] = {
        {{1080.f, 1920.f}, 0.f, {768.375f, 1366.f}},
        {{1080.f, 2340.f}, 0.f, {630.4615f, 1366.f}},
        {{1536.f, 2048.f}, 0.f, {1024.5f, 1366.f}},
        {{1080.f, 1920.f}, 700.f, {768.375f, 1366.f}},  // wide enough: the height stays
        {{1080.f, 2340.f}, 700.f, {700.f, 1516.667f}},  // too narrow: the width stays
        {{1080.f, 2340.f}, 630.4615f, {630.4615f, 1366.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame.width) + "x" + std::to_string(c.frame.height) + " narrowest " +
                     std::to_string(c.narrowest));
        frameLoop()->setFrameSize(c.frame);
        // The design width of 768 does not bound the result: the second case ends up with 630.
        frameLoop()->setDesignResolutionSize(768.f, 1366.f);
        frameLoop()->setNarrowestVisibleWidth(c.narrowest);
        EXPECT_NEAR(frameLoop()->getVisibleSize().width, c.visible.width, 1e-2f);
        EXPECT_NEAR(frameLoop()->getVisibleSize().height, c.visible.height, 1e-2f);
        // Frame pixels (y down) to design points (y up): the frame's corners are the world's.
        Vec2 p = frameLoop()->convertFrameToDesign(Vec2(c.frame.width, 0.f));
        EXPECT_NEAR(p.x, c.visible.width, 1e-2f);
        EXPECT_NEAR(p.y, c.visible.height, 1e-2f);
        // The frame's bottom-left pixel corner is the origin of the design space.
        p = frameLoop()->convertFrameToDesign(Vec2(0.f, c.frame.height));
        EXPECT_NEAR(p.x, 0.f, 1e-3f);
        EXPECT_NEAR(p.y, 0.f, 1e-2f);
        // A scene takes the visible size when created, so it is made after the sizes have been
        // set.
        EXPECT_EQ(Scene::create()->getContentSize(), frameLoop()->getVisibleSize());
    }
    // A reset also drops the narrowest width, which would otherwise carry over from the last case.
    frameLoop()->reset();
    EXPECT_EQ(frameLoop()->getNarrowestVisibleWidth(), 0.f);
}
