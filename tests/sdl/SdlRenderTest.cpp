// The SDL back end drawing real scenes off screen (EGL, no X server); pixels are read
// back from the PNG that a screenshot writes.
#include <SDL.h>
#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VEXEL_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VEXEL_SANITIZER_ALLOCATOR 1
#endif
#endif
#ifdef VEXEL_SANITIZER_ALLOCATOR
// The sanitizers' allocator takes malloc's place, and with it what malloc would report.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "engine/AutoreleasePool.h"
#include "engine/ClippingNode.h"
#include "engine/FrameLoop.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/ParticleSystem.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "engine/sdl/SdlTargetRelease.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/sdl/TtfTextService.h"

using namespace engine;

namespace {

constexpr int kSide = 200;
// Built twice: on the default renderer (desktop OpenGL) and on OpenGL ES 2, a phone's.
#ifndef VEXEL_TEST_RENDERER
#define VEXEL_TEST_RENDERER ""
#endif

struct Rgb {
    int r, g, b;
};

class SdlRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        s_offscreen = SdlOffscreen::open(kSide, kSide, &error, VEXEL_TEST_RENDERER).release();
        ASSERT_NE(s_offscreen, nullptr) << error;
        s_text = new TtfTextService();
    }
    static void TearDownTestSuite() {
        FrameLoop::getInstance()->reset();
        delete s_text;
        delete s_offscreen;
    }

    void SetUp() override {
        ASSERT_NE(s_offscreen, nullptr);
        dir_ = std::filesystem::temp_directory_path() /
               ("vexel-sdl-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        FrameLoop* d = FrameLoop::getInstance();
        d->reset();
        d->setFrameSize(Size(kSide, kSide));
        d->setDesignResolutionSize(kSide, kSide);
        d->setContentScaleFactor(1.f);
        d->setClearColor(Color4B(0, 0, 0, 255));
        d->setRenderBackend(s_offscreen->backend());
        TextService::setCurrent(s_text);
        scene_ = Scene::create();
        d->runScene(scene_);
    }
    void TearDown() override {
        FrameLoop::getInstance()->reset();
        TextService::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A PNG of w x h whose pixel colour `at(x, y)` gives (rows top first).
    template <class F>
    std::string writePng(const std::string& name, int w, int h, F at) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Color4B c = at(x, y);
                uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        std::string path = (dir_ / name).string();
        EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0);
        SDL_FreeSurface(s);
        return path;
    }
    // A white disc of radius 14 in a 40 x 40 picture, clear around it.
    std::string writeDisc(const std::string& name) {
        return writePng(name, 40, 40, [](int x, int y) {
            float dx = x + 0.5f - 20, dy = y + 0.5f - 20;
            return Color4B(255, 255, 255, dx * dx + dy * dy < 14 * 14 ? 255 : 0);
        });
    }
    Texture* solidTexture(const std::string& key, const Color4B& c, int w = 8, int h = 8) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
        return FrameLoop::getInstance()->getTextureCache()->addTextureFromPixels(key, w, h, px.data());
    }

    // Draws the scene whole, takes a screenshot and loads it back.
    void shoot() {
        s_offscreen->backend()->drawWholeNextFrame();
        shootOverLastFrame();
    }
    // The same, drawn over the last frame where the back end finds it can.
    void shootOverLastFrame() {
        FrameLoop::getInstance()->drawScene();
        std::string path = (dir_ / "shot.png").string();
        std::string error;
        ASSERT_TRUE(s_offscreen->backend()->writeFramePng(path, &error)) << error;
        SDL_Surface* loaded = IMG_Load(path.c_str());
        ASSERT_NE(loaded, nullptr);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_EQ(rgba->w, kSide);
        ASSERT_EQ(rgba->h, kSide);
        shot_.assign(static_cast<size_t>(kSide) * kSide * 4, 0);
        for (int y = 0; y < kSide; ++y)
            std::memcpy(shot_.data() + y * kSide * 4, static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, kSide * 4);
        SDL_FreeSurface(rgba);
    }
    // The pixel under design point (x, y), y up.
    Rgb at(float x, float y) const {
        int col = static_cast<int>(x), row = kSide - 1 - static_cast<int>(y);
        const uint8_t* p = shot_.data() + (static_cast<size_t>(row) * kSide + col) * 4;
        return Rgb{p[0], p[1], p[2]};
    }

    static SdlOffscreen* s_offscreen;
    static TtfTextService* s_text;
    std::filesystem::path dir_;
    Scene* scene_ = nullptr;
    std::vector<uint8_t> shot_;
};

SdlOffscreen* SdlRenderTest::s_offscreen = nullptr;
TtfTextService* SdlRenderTest::s_text = nullptr;

// Bytes the process's allocator has handed out and not had back (software GL keeps a
// texture's pixels there).
size_t bytesInUse() {
#ifdef VEXEL_SANITIZER_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

MATCHER_P3(IsRgb, r, g, b, "") {
    const int tol = 3;
    *result_listener << "is (" << arg.r << ", " << arg.g << ", " << arg.b << ")";
    return std::abs(arg.r - r) <= tol && std::abs(arg.g - g) <= tol && std::abs(arg.b - b) <= tol;
}

TEST_F(SdlRenderTest, SpritesFromFileAndTintedRotatedSpriteLandWhereTheTreeSaysWithSeparateBatchesPerTexture) {
    // Top half green, bottom half red, and a blue right edge: orientation shows.
    std::string file = writePng("quarters.png", 40, 40, [](int x, int y) {
        if (x >= 30) return Color4B(0, 0, 255, 255);
        return y < 20 ? Color4B(0, 255, 0, 255) : Color4B(255, 0, 0, 255);
    });
    Sprite* plain = Sprite::create(file);
    ASSERT_NE(plain, nullptr);
    plain->setPosition(Vec2(50, 150));  // covers 30..70 x 130..170
    scene_->addChild(plain);

    Texture* white = solidTexture("white", Color4B(255, 255, 255, 255));
    Sprite* tinted = Sprite::createWithTexture(white);
    tinted->setScale(60.f / 8.f);  // 60 x 60 around (130, 60)
    tinted->setPosition(Vec2(130, 60));
    tinted->setRotation(45.f);
    tinted->setColor(Color3B(255, 128, 0));
    scene_->addChild(tinted);

    // Half-transparent through a cascading parent: 50% of white over black.
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    Sprite* faded = Sprite::createWithTexture(white);
    faded->setPosition(Vec2(160, 160));
    faded->setScale(2.f);
    parent->addChild(faded);
    scene_->addChild(parent);

    shoot();
    EXPECT_THAT(at(45, 165), IsRgb(0, 255, 0));   // upper left: the image's top rows
    EXPECT_THAT(at(45, 135), IsRgb(255, 0, 0));   // lower left
    EXPECT_THAT(at(67, 135), IsRgb(0, 0, 255));   // right edge column
    EXPECT_THAT(at(75, 150), IsRgb(0, 0, 0));     // beside it

    EXPECT_THAT(at(130, 60), IsRgb(255, 128, 0));
    // A 45 degree turn reaches out along the axes and leaves the square's corners empty.
    EXPECT_THAT(at(130, 60 + 38), IsRgb(255, 128, 0));
    EXPECT_THAT(at(130 + 38, 60), IsRgb(255, 128, 0));
    EXPECT_THAT(at(130 + 27, 60 + 27), IsRgb(0, 0, 0));
    EXPECT_THAT(at(160, 160), IsRgb(128, 128, 128));

    // The white texture serves two sprites, but the file sprite separates nothing:
    // file, white (tinted), white (faded) is two runs.
    EXPECT_EQ(s_offscreen->backend()->drawCallsLastFrame(), 2);
}

TEST_F(SdlRenderTest, ATextureStretchedSmoothBlendsNeighbourTexelsAndNearestKeepsThemApart) {
    // Two texels, black then white, stretched over 160 points: smooth sampling ramps
    // between them, nearest shows a hard edge in the middle.
    const uint8_t px[] = {0, 0, 0, 255, 255, 255, 255, 255};
    Texture* two = FrameLoop::getInstance()->getTextureCache()->addTextureFromPixels("two", 2, 1, px);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->getFilter(), Texture::Filter::Smooth);
    Sprite* sprite = Sprite::createWithTexture(two);
    sprite->setScale(80.f, 40.f);  // 20..180 x 80..120
    sprite->setPosition(Vec2(100, 100));
    scene_->addChild(sprite);

    shoot();
    const Rgb smooth = at(90, 100);
    EXPECT_GT(smooth.r, 60);
    EXPECT_LT(smooth.r, 200);

    two->setFilter(Texture::Filter::Nearest);
    shoot();
    EXPECT_THAT(at(90, 100), IsRgb(0, 0, 0));
    EXPECT_THAT(at(110, 100), IsRgb(255, 255, 255));

    two->setFilter(Texture::Filter::Smooth);
    shoot();
    EXPECT_THAT(at(90, 100), IsRgb(smooth.r, smooth.g, smooth.b));
}

TEST_F(SdlRenderTest, APictureExpectedWhileItDecodesDrawsAsOneMadeOnTheSpotAndTheWaitChangesNoPixel) {
    // A picture with colour in every corner, the first texel included, drawn whole and
    // translucent over a white backdrop.
    std::vector<uint8_t> px(40 * 40 * 4);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            uint8_t* p = &px[(static_cast<size_t>(y) * 40 + x) * 4];
            p[0] = static_cast<uint8_t>(x * 6), p[1] = static_cast<uint8_t>(y * 6), p[2] = 200, p[3] = 180;
        }
    ColorLayer* backdrop = ColorLayer::create(Color4B(255, 255, 255, 255));
    scene_->addChild(backdrop);
    TextureCache* cache = FrameLoop::getInstance()->getTextureCache();
    Texture* onTheSpot = cache->addTextureFromPixels("spot", 40, 40, px.data());
    Sprite* sprite = Sprite::createWithTexture(onTheSpot);
    sprite->setScale(4.f);  // 20..180 on both axes, its first texel at the frame's corner region
    sprite->setPosition(Vec2(100, 100));
    scene_->addChild(sprite);
    shoot();
    const std::vector<uint8_t> expected = shot_;

    // The wait between two frames: the same frame over it is the frame as it was.
    s_offscreen->backend()->expectPicture(40, 40);
    shootOverLastFrame();
    EXPECT_TRUE(shot_ == expected) << "what the wait drew shows";

    // The picture when it comes takes the room made for it, and draws the same.
    s_offscreen->backend()->expectPicture(40, 40);
    Texture* ahead = cache->addTextureFromPixels("ahead", 40, 40, px.data());
    sprite->setTexture(ahead);
    shoot();
    EXPECT_TRUE(shot_ == expected) << "the texture made ahead";

    // Room for a picture that never comes goes with the next frame; the next picture of
    // that size is made as ever.
    s_offscreen->backend()->expectPicture(40, 40);
    shoot();
    Texture* later = cache->addTextureFromPixels("later", 40, 40, px.data());
    sprite->setTexture(later);
    shoot();
    EXPECT_TRUE(shot_ == expected) << "a texture made after the room went";
}

TEST_F(SdlRenderTest, QuadsJoinAnEarlierRunOfTheirTextureAndBlendUnlessAQuadBetweenOverlaps) {
    Texture* a = solidTexture("a", Color4B(255, 0, 0, 255));
    Texture* b = solidTexture("b", Color4B(0, 0, 255, 255));
    struct Case {
        const char* name;
        std::vector<int> textures;  // 0: a, 1: b, 2: a with additive blend
        float step;                 // between the 8-point sprites: 4 overlaps each with the next
        int calls;
    };
    for (const Case& c : {Case{"one texture", {0, 0, 0, 0, 0, 0}, 20, 1}, Case{"alternating apart", {0, 1, 0, 1}, 20, 2},
                          Case{"alternating overlapping", {0, 1, 0, 1}, 4, 4},
                          Case{"blend apart", {0, 0, 2, 2, 0}, 20, 2},
                          Case{"blend overlapping", {0, 0, 2, 2, 0}, 4, 3}}) {
        scene_->removeAllChildren();
        for (size_t i = 0; i < c.textures.size(); ++i) {
            Sprite* s = Sprite::createWithTexture(c.textures[i] == 1 ? b : a);
            if (c.textures[i] == 2) s->setBlendMode(BlendMode::Additive);
            s->setPosition(Vec2(10.f + c.step * i, 100));
            scene_->addChild(s);
        }
        shoot();
        EXPECT_EQ(s_offscreen->backend()->drawCallsLastFrame(), c.calls) << c.name;
        // Each sprite's left part, where an overlapping earlier one lies beneath it.
        for (size_t i = 0; i < c.textures.size(); ++i)
            EXPECT_THAT(at(10.f + c.step * i - 3, 100), IsRgb(c.textures[i] == 1 ? 0 : 255, 0, c.textures[i] == 1 ? 255 : 0))
                << c.name << " sprite " << i;
    }
}

TEST_F(SdlRenderTest, LabelOutlineLiesBeneathTheFillAndAroundIt) {
    scene_->addChild(ColorLayer::create(Color4B(0, 0, 255, 255)));
    Label* label = Label::create("I", "", 80);
    ASSERT_NE(label, nullptr);
    label->setTextColor(Color4B(255, 255, 255, 255));
    label->setOutline(Color4B(0, 0, 0, 255), 4.f);
    label->setPosition(Vec2(100, 100));
    scene_->addChild(label);
    shoot();

    // Out from the stroke's middle along its row: fill, then outline, then background.
    float y = 100.f;
    EXPECT_THAT(at(100, y), IsRgb(255, 255, 255));
    int firstDark = -1, firstBlue = -1;
    for (int x = 100; x < 160; ++x) {
        Rgb p = at(static_cast<float>(x), y);
        if (firstDark < 0 && p.r < 20 && p.g < 20 && p.b < 20) firstDark = x;
        if (firstBlue < 0 && p.r < 20 && p.g < 20 && p.b > 235) firstBlue = x;
    }
    ASSERT_GT(firstDark, 100);
    ASSERT_GT(firstBlue, firstDark);
    EXPECT_GE(firstBlue - firstDark, 3);  // about the outline's width
    EXPECT_LE(firstBlue - firstDark, 7);
}

TEST_F(SdlRenderTest, ClippingNodeShowsContentOnlyInsideItsStencil) {
    scene_->addChild(ColorLayer::create(Color4B(0, 0, 255, 255)));
    ColorLayer* stencil = ColorLayer::create(Color4B(255, 255, 255, 255), 40, 40);
    stencil->setPosition(Vec2(80, 80));
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(ColorLayer::create(Color4B(255, 0, 0, 255), 200, 100));  // lower half
    scene_->addChild(clip);
    shoot();
    EXPECT_THAT(at(90, 90), IsRgb(255, 0, 0));    // stencil and content
    EXPECT_THAT(at(90, 110), IsRgb(0, 0, 255));   // stencil, no content
    EXPECT_THAT(at(30, 50), IsRgb(0, 0, 255));    // content, no stencil
    EXPECT_THAT(at(130, 90), IsRgb(0, 0, 255));
}

TEST_F(SdlRenderTest, InvertedVeilPunchesAHoleWhereTheStencilIs) {
    scene_->addChild(ColorLayer::create(Color4B(200, 200, 0, 255)));
    ColorLayer* hole = ColorLayer::create(Color4B(255, 255, 255, 255), 50, 50);
    hole->setPosition(Vec2(75, 75));
    ClippingNode* veil = ClippingNode::create(hole);
    veil->setInverted(true);
    veil->addChild(ColorLayer::create(Color4B(0, 0, 0, 128)));
    scene_->addChild(veil);
    shoot();
    EXPECT_THAT(at(100, 100), IsRgb(200, 200, 0));  // the hole shows the scene untouched
    EXPECT_THAT(at(20, 20), IsRgb(100, 100, 0));    // the veil darkens the rest by half
    EXPECT_THAT(at(130, 100), IsRgb(100, 100, 0));
}

TEST_F(SdlRenderTest, ThresholdClipsOnTheFrameBatchTogetherAndBlendTheirContentExactly) {
    scene_->addChild(ColorLayer::create(Color4B(0, 0, 255, 255)));
    std::string disc = writeDisc("disc.png");
    Texture* light = solidTexture("light", Color4B(255, 0, 0, 128), 60, 60);
    struct Clip {
        float x;
        BlendMode blend;
    };
    for (const Clip& c : {Clip{50, BlendMode::Normal}, Clip{150, BlendMode::Normal}, Clip{100, BlendMode::Additive}}) {
        Sprite* stencil = Sprite::create(disc);
        ASSERT_NE(stencil, nullptr);
        stencil->setPosition(Vec2(c.x, c.x == 100 ? 150 : 60));
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(0.01f);
        Sprite* content = Sprite::createWithTexture(light);
        content->setPosition(stencil->getPosition());
        content->setRotation(30);
        content->setBlendMode(c.blend);
        clip->addChild(content);
        scene_->addChild(clip);
    }
    // A plain quad over the first clip's corner, beyond its disc but on its content.
    ColorLayer* over = ColorLayer::create(Color4B(0, 255, 0, 255), 6, 6);
    over->setPosition(Vec2(28, 38));
    scene_->addChild(over);
    shoot();
    shoot();  // the thresholded copy exists now
    EXPECT_THAT(at(50, 60), IsRgb(128, 0, 127));    // half red over blue, inside the disc
    EXPECT_THAT(at(150, 68), IsRgb(128, 0, 127));
    EXPECT_THAT(at(100, 150), IsRgb(128, 0, 255));  // added: half red plus the blue
    EXPECT_THAT(at(50, 77), IsRgb(0, 0, 255));      // inside the content, beyond the disc
    EXPECT_THAT(at(34, 60), IsRgb(0, 0, 255));
    EXPECT_THAT(at(30, 40), IsRgb(0, 255, 0));
    EXPECT_THAT(at(10, 10), IsRgb(0, 0, 255));
    // The plain quad (the background is the frame's clear); stencils, alpha scaling,
    // then the normal and the additive content: all three clips share their passes.
    EXPECT_EQ(s_offscreen->backend()->drawCallsLastFrame(), 5);
}

// Two pictures of discs (radius 14 in 40 x 40, clear around), drawn A, B, A': the
// second A joins the first one's run when it misses B's disc, even though their
// squares overlap; where it covers B's disc it must stay after B and show on top.
TEST_F(SdlRenderTest, AQuadBatchesPastAnotherWhoseVisibleTexelsItMisses) {
    struct Case {
        float secondA;  // x of the second A; B stands at 84
        int calls;
        Rgb between;    // the pixel halfway between B and the second A
    };
    // The black backdrop is the frame's clear, no call of its own.
    for (const Case& c : {Case{118, 2, {0, 0, 0}}, Case{100, 3, {255, 0, 0}}}) {
        SCOPED_TRACE(c.secondA);
        TearDown();
        SetUp();
        const std::string a = writeDisc("a.png"), b = writeDisc("b.png");
        scene_->addChild(ColorLayer::create(Color4B(0, 0, 0, 255)));
        const float xs[] = {50, 84, c.secondA};
        const Color3B colours[] = {Color3B(255, 0, 0), Color3B(0, 255, 0), Color3B(255, 0, 0)};
        for (int i = 0; i < 3; ++i) {
            Sprite* s = Sprite::create(i == 1 ? b : a);
            ASSERT_NE(s, nullptr);
            s->setPosition(Vec2(xs[i], 100));
            s->setColor(colours[i]);
            scene_->addChild(s);
        }
        shoot();
        EXPECT_EQ(s_offscreen->backend()->drawCallsLastFrame(), c.calls);
        EXPECT_THAT(at(50, 100), IsRgb(255, 0, 0));
        EXPECT_THAT(at((84 + c.secondA) / 2, 100), IsRgb(c.between.r, c.between.g, c.between.b));
    }
}

TEST_F(SdlRenderTest, AlphaThresholdCountsOnlyTexelsAboveIt) {
    scene_->addChild(ColorLayer::create(Color4B(0, 0, 0, 255)));
    // Alpha 0.2 on the left half of the stencil, 0.8 on the right.
    std::string file = writePng("ramp.png", 40, 40, [](int x, int) {
        return Color4B(255, 255, 255, x < 20 ? 51 : 204);
    });
    struct Case {
        float threshold;
        bool inverted;
        Rgb left, right;
        int calls;  // from a picture stencil
    };
    // The same ramp drawn into a render texture: its texels are thresholded on the GPU.
    RenderTexture* drawn = RenderTexture::create(40, 40);
    ASSERT_NE(drawn, nullptr);
    drawn->retain();
    Sprite* ramp = Sprite::create(file);
    ramp->setPosition(Vec2(20, 20));
    drawn->begin();
    drawn->visit(ramp);
    drawn->end();
    for (bool fromTarget : {false, true})
    // On the frame's alpha: clear it, write the stencil, scale by the content, then the
    // content (nothing at all when no texel passes); inverted: stencil, content, mask
    // and lay-over on layers.
    for (const Case& c : {Case{0.5f, false, {0, 0, 0}, {0, 255, 0}, 4}, Case{0.1f, false, {0, 255, 0}, {0, 255, 0}, 4},
                          Case{0.9f, false, {0, 0, 0}, {0, 0, 0}, 0}, Case{0.5f, true, {0, 255, 0}, {0, 0, 0}, 4}}) {
        SCOPED_TRACE(fromTarget ? "render-target stencil" : "picture stencil");
        scene_->removeAllChildren();
        Node* stencil = fromTarget ? static_cast<Node*>(Sprite::createWithTexture(drawn->getSprite()->getTexture()))
                                   : static_cast<Node*>(Sprite::create(file));
        ASSERT_NE(stencil, nullptr);
        stencil->setPosition(Vec2(100, 100));  // 80..120
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(c.threshold);
        clip->setInverted(c.inverted);
        clip->addChild(ColorLayer::create(Color4B(0, 255, 0, 255)));
        scene_->addChild(clip);
        shoot();
        EXPECT_THAT(at(90, 100), IsRgb(c.left.r, c.left.g, c.left.b)) << c.threshold << " " << c.inverted;
        EXPECT_THAT(at(110, 100), IsRgb(c.right.r, c.right.g, c.right.b)) << c.threshold << " " << c.inverted;
        // Outside the stencil counts as not stencil.
        Rgb outside = c.inverted ? Rgb{0, 255, 0} : Rgb{0, 0, 0};
        EXPECT_THAT(at(20, 20), IsRgb(outside.r, outside.g, outside.b)) << c.threshold << " " << c.inverted;
        if (!fromTarget) {
            // The thresholded copy is kept, not remade.
            shoot();
            EXPECT_EQ(s_offscreen->backend()->drawCallsLastFrame(), c.calls) << c.threshold << " " << c.inverted;
        }
    }
    drawn->release();
}

TEST_F(SdlRenderTest, RenderTextureShowsWhatWasDrawnIntoItBlendedOnce) {
    scene_->addChild(ColorLayer::create(Color4B(0, 0, 0, 255)));
    RenderTexture* rt = RenderTexture::create(100, 100);
    ASSERT_NE(rt, nullptr);
    ColorLayer* half = ColorLayer::create(Color4B(255, 0, 0, 128), 50, 100);  // left half, 50% red
    ColorLayer* solid = ColorLayer::create(Color4B(0, 255, 0, 255), 50, 50);
    solid->setPosition(Vec2(50, 50));  // top right quarter, opaque green
    rt->begin();
    rt->visit(half);
    rt->visit(solid);
    rt->end();
    rt->setPosition(Vec2(100, 100));  // shows over 50..150
    scene_->addChild(rt);
    shoot();
    EXPECT_THAT(at(60, 60), IsRgb(128, 0, 0));  // half red over black, not a quarter
    EXPECT_THAT(at(140, 140), IsRgb(0, 255, 0));
    EXPECT_THAT(at(140, 60), IsRgb(0, 0, 0));  // transparent part of the texture
    EXPECT_THAT(at(20, 20), IsRgb(0, 0, 0));
}

// Either reset puts a render target's content back exactly, whether the picture drawn
// into it lives on or was released before the reset.
TEST_F(SdlRenderTest, ARenderTargetComesBackAfterAResetWithItsPictureKeptOrReleased) {
    const struct {
        RenderLoss loss;
        bool release;
    } cases[] = {{RenderLoss::TargetsReset, false},
                 {RenderLoss::TargetsReset, true},
                 {RenderLoss::DeviceReset, false},
                 {RenderLoss::DeviceReset, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.loss == RenderLoss::DeviceReset ? "device" : "targets") << " reset, "
                                        << (c.release ? "picture released" : "picture kept"));
        scene_->removeAllChildren();
        scene_->addChild(ColorLayer::create(Color4B(0, 0, 0, 255)));
        // A picture outside the texture cache: the sprite is its only holder.
        RenderBackend* backend = s_offscreen->backend();
        std::vector<uint8_t> px(8 * 8 * 4, 0);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = px[i + 3] = 255;
        const TextureInfo info = backend->createTextureFromPixels(8, 8, px.data());
        Sprite* red = Sprite::createWithTexture(Texture::create(backend, info.handle, 8, 8, "red"));
        ASSERT_NE(red, nullptr);
        red->setScale(5.f);
        red->setPosition(Vec2(30, 30));
        ColorLayer* veil = ColorLayer::create(Color4B(0, 0, 255, 128), 100, 50);
        RenderTexture* rt = RenderTexture::create(100, 100);
        ASSERT_NE(rt, nullptr);
        rt->begin();
        rt->visit(red);
        rt->visit(veil);
        rt->end();
        rt->setPosition(Vec2(100, 100));
        scene_->addChild(rt);
        shoot();
        const std::vector<uint8_t> before = shot_;
        EXPECT_THAT(at(80, 80), IsRgb(127, 0, 128));  // red under the half blue veil
        if (c.release) AutoreleasePool::getInstance().drain();  // the sprite, and with it the picture
        ASSERT_TRUE(s_offscreen->renderLoss(c.loss));
        shoot();
        EXPECT_TRUE(shot_ == before) << "the frame after the reset differs";
    }
}

TEST_F(SdlRenderTest, ClipsNestAndRunInsideARenderTexture) {
    scene_->addChild(ColorLayer::create(Color4B(0, 0, 0, 255)));
    // Outer clip: the left half; inner clip: the bottom half. Only the lower left quarter
    // of the red content remains.
    ColorLayer* left = ColorLayer::create(Color4B(255, 255, 255, 255), 100, 200);
    ClippingNode* outer = ClippingNode::create(left);
    ColorLayer* bottom = ColorLayer::create(Color4B(255, 255, 255, 255), 200, 100);
    ClippingNode* inner = ClippingNode::create(bottom);
    inner->addChild(ColorLayer::create(Color4B(255, 0, 0, 255)));
    outer->addChild(inner);
    outer->addChild(ColorLayer::create(Color4B(0, 0, 255, 255), 200, 20));  // bottom strip, outer only
    scene_->addChild(outer);
    outer->retain();  // kept for the second drawing
    shoot();
    EXPECT_THAT(at(50, 50), IsRgb(255, 0, 0));
    EXPECT_THAT(at(150, 50), IsRgb(0, 0, 0));
    EXPECT_THAT(at(50, 150), IsRgb(0, 0, 0));
    EXPECT_THAT(at(50, 10), IsRgb(0, 0, 255));
    EXPECT_THAT(at(150, 10), IsRgb(0, 0, 0));

    // The same tree drawn into a render texture and shown at half size over white.
    scene_->removeAllChildren();
    scene_->addChild(ColorLayer::create(Color4B(255, 255, 255, 255)));
    RenderTexture* rt = RenderTexture::create(200, 200);
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(0, 0, 0, 1);
    rt->visit(outer);
    rt->end();
    outer->release();
    rt->setScale(0.5f);
    rt->setPosition(Vec2(100, 100));  // shows over 50..150
    scene_->addChild(rt);
    shoot();
    EXPECT_THAT(at(70, 70), IsRgb(255, 0, 0));
    EXPECT_THAT(at(130, 70), IsRgb(0, 0, 0));
    EXPECT_THAT(at(70, 53), IsRgb(0, 0, 255));
    EXPECT_THAT(at(20, 20), IsRgb(255, 255, 255));
}

// A small clip that needs layers (inverted) works within its own bounds, here inside
// a rectangle clip: the picture is the same, and the frame fills little more than its
// own pixels.
TEST_F(SdlRenderTest, LayerClipsFillOnlyTheirBounds) {
    scene_->addChild(ColorLayer::create(Color4B(0, 0, 0, 255)));
    // Outer: a 40 x 40 square at (20, 20); inner, inverted: a hole of 10 x 10 at
    // (30, 30) in a red veil over the whole screen.
    ClippingNode* outer = ClippingNode::create(ColorLayer::create(Color4B(255, 255, 255, 255), 40, 40));
    outer->getStencil()->setPosition(Vec2(20, 20));
    ColorLayer* hole = ColorLayer::create(Color4B(255, 255, 255, 255), 10, 10);
    hole->setPosition(Vec2(30, 30));
    ClippingNode* inner = ClippingNode::create(hole);
    inner->setInverted(true);
    inner->addChild(ColorLayer::create(Color4B(255, 0, 0, 255)));
    outer->addChild(inner);
    scene_->addChild(outer);
    shoot();
    EXPECT_THAT(at(25, 25), IsRgb(255, 0, 0));
    EXPECT_THAT(at(35, 35), IsRgb(0, 0, 0));    // the hole
    EXPECT_THAT(at(55, 55), IsRgb(255, 0, 0));
    EXPECT_THAT(at(65, 65), IsRgb(0, 0, 0));    // beyond the outer square
    EXPECT_THAT(at(150, 150), IsRgb(0, 0, 0));
    // The background (a clear) and the rest within the 40 x 40 square and its margin;
    // full-screen layers would fill about five screens more.
    EXPECT_LT(s_offscreen->backend()->pixelsFilledLastFrame(), 1.5 * kSide * kSide);
}

// A clip by one plain rectangle (a paging view's) needs no scissor: what crosses its
// edge, a threshold clip (a glowing 8's light) as well as a picture, is cut to it, and
// the threshold clips inside still share their passes on the frame.
TEST_F(SdlRenderTest, ARectangleClipCutsWhatCrossesItsEdgeAndTheClipsInsideStillBatch) {
    scene_->addChild(ColorLayer::create(Color4B(0, 0, 255, 255)));
    std::string disc = writeDisc("disc.png");
    Texture* light = solidTexture("light", Color4B(255, 0, 0, 128), 60, 60);
    ClippingNode* page = ClippingNode::create(ColorLayer::create(Color4B(255, 255, 255, 255), 100, 200));
    for (float x : {30.f, 70.f, 100.f, 150.f}) {  // inside, inside, across x = 100, beyond
        Sprite* stencil = Sprite::create(disc);
        ASSERT_NE(stencil, nullptr);
        stencil->setPosition(Vec2(x, x == 100.f ? 140.f : 60.f));
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(0.01f);
        Sprite* content = Sprite::createWithTexture(light);
        content->setPosition(stencil->getPosition());
        content->setRotation(x == 100.f ? 30.f : 0.f);
        clip->addChild(content);
        page->addChild(clip);
    }
    // The same picture drawn plainly inside the page and beyond it: one pass for both.
    Sprite* inside = Sprite::createWithTexture(light);
    inside->setPosition(Vec2(40, 170));
    page->addChild(inside);
    scene_->addChild(page);
    Sprite* beside = Sprite::createWithTexture(light);
    beside->setPosition(Vec2(160, 170));
    scene_->addChild(beside);
    shoot();
    shoot();  // the thresholded copy exists now
    EXPECT_THAT(at(30, 60), IsRgb(128, 0, 127));
    EXPECT_THAT(at(70, 60), IsRgb(128, 0, 127));
    EXPECT_THAT(at(98, 60), IsRgb(0, 0, 255));    // between the discs, inside the page
    EXPECT_THAT(at(150, 60), IsRgb(0, 0, 255));   // beyond the page
    EXPECT_THAT(at(95, 140), IsRgb(128, 0, 127)); // the disc across the edge: inside it
    EXPECT_THAT(at(99, 140), IsRgb(128, 0, 127));
    EXPECT_THAT(at(100, 140), IsRgb(0, 0, 255));  // ... and beyond it
    EXPECT_THAT(at(105, 140), IsRgb(0, 0, 255));
    EXPECT_THAT(at(160, 170), IsRgb(128, 0, 127));
    // Stencils, alpha scaling and content for all of them, and the plain pictures; no
    // layer, no copy, no scissor.
    EXPECT_EQ(s_offscreen->backend()->drawCallsLastFrame(), 4);
    EXPECT_LT(s_offscreen->backend()->pixelsFilledLastFrame(), 1.4 * kSide * kSide);
}

TEST_F(SdlRenderTest, AdditiveParticlesAddUpInOneBatch) {
    scene_->addChild(ColorLayer::create(Color4B(0, 0, 100, 255)));
    ParticleConfig config;
    config.textureFileName = writePng("dot.png", 8, 8, [](int, int) { return Color4B(255, 255, 255, 255); });
    config.maxParticles = 40;
    config.emissionRate = 2000.f;
    config.lifespan = 100.f;
    config.startSize = 20.f;
    config.sourcePositionVariance = Vec2(30.f, 0.f);
    for (float* c : {config.startColor, config.finishColor}) c[0] = 0.25f, c[1] = 0.f, c[2] = 0.f, c[3] = 1.f;
    config.blendAdditive = true;
    ParticleSystem* particles = ParticleSystem::createWithConfig(config);
    ASSERT_NE(particles, nullptr);
    particles->setPosition(Vec2(100, 100));
    scene_->addChild(particles);
    for (int i = 0; i < 10; ++i) FrameLoop::getInstance()->step(1.f / 60.f);
    ASSERT_EQ(particles->getParticleCount(), 40);
    shoot();
    // Forty quarter-red dots spread over 60 units pile up to full red in the middle;
    // the blue beneath stays.
    EXPECT_THAT(at(100, 100), IsRgb(255, 0, 100));
    EXPECT_THAT(at(100, 130), IsRgb(0, 0, 100));
    // The blue backdrop is the frame's clear: the particles are the only call.
    EXPECT_EQ(s_offscreen->backend()->drawCallsLastFrame(), 1);
}

}  // namespace

// A frame that differs from the last in a few quads is drawn again only around them;
// the picture is the whole frame's, pixel for pixel, whatever path each clip takes: a
// threshold clip on the frame (a glowing 8's light), an inverted one through layers,
// threshold clips inside a rectangle clip, and a sprite above them, over a turned and
// stretched picture whose texels all differ (cut where a part ends, it must sample
// alike). However many parts change, they take no more draw calls than the whole frame.
TEST_F(SdlRenderTest, AFrameDrawnOverTheLastIsTheWholeFramePixelForPixel) {
    scene_->addChild(ColorLayer::create(Color4B(0, 0, 90, 255)));
    std::string disc = writeDisc("disc.png");
    Sprite* ground = Sprite::create(writePng("ground.png", 37, 29, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 7 + y * 3), static_cast<uint8_t>(y * 9), static_cast<uint8_t>(x * y),
                       static_cast<uint8_t>(120 + (x + y) % 100));
    }));
    ASSERT_NE(ground, nullptr);
    ground->setPosition(Vec2(95, 85));
    ground->setRotation(33.f);
    ground->setScale(4.3f);
    scene_->addChild(ground);
    Texture* light = solidTexture("light", Color4B(255, 60, 0, 140), 50, 12);
    auto lit = [&](Node* parent, float x, float y, bool inverted, float threshold) {
        Sprite* stencil = Sprite::create(disc);
        stencil->setPosition(Vec2(x, y));
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(threshold);
        clip->setInverted(inverted);
        Sprite* content = Sprite::createWithTexture(light);
        content->setPosition(Vec2(x, y));
        clip->addChild(content);
        parent->addChild(clip);
        return content;
    };
    ASSERT_NE(Sprite::create(disc), nullptr);
    Sprite* onFrame = lit(scene_, 40, 40, false, 0.01f);
    Sprite* inverted = lit(scene_, 150, 45, true, 0.5f);
    ClippingNode* page = ClippingNode::create(ColorLayer::create(Color4B(255, 255, 255, 255), 120, 90));
    page->setPosition(Vec2(40, 100));
    Sprite* inPage = lit(page, 30, 40, false, 0.01f);  // in the page's space
    lit(page, 80, 50, false, 0.01f);
    scene_->addChild(page);
    Sprite* above = Sprite::createWithTexture(solidTexture("above", Color4B(0, 255, 0, 120), 20, 20));
    above->setPosition(Vec2(52, 50));
    scene_->addChild(above, 5);
    Sprite* corner = Sprite::createWithTexture(solidTexture("corner", Color4B(255, 255, 0, 200), 16, 16));
    corner->setPosition(Vec2(180, 180));
    scene_->addChild(corner, 5);
    shoot();

    // Each change, and the share of the frame the parts it redraws may span at most.
    struct Change {
        std::function<void()> make;
        float share;
    };
    const std::vector<Change> changes = {
        {[&] { onFrame->setRotation(onFrame->getRotation() + 2.5f); }, 0.25f},
        {[&] { onFrame->setRotation(onFrame->getRotation() + 2.5f); }, 0.25f},
        {[&] { inPage->setRotation(17.5f); }, 0.25f},
        {[&] { inverted->setRotation(40.f); }, 0.25f},
        {[&] { above->setPosition(Vec2(60, 58)); }, 0.25f},
        {[&] { above->setColor(Color3B(255, 0, 255)); }, 0.25f},
        {[&] { inPage->setPosition(Vec2(110, 30)); }, 0.25f},  // partly beyond the page now
        {[&] {  // two parts far apart
            onFrame->setRotation(5.f);
            inverted->setRotation(80.f);
        }, 0.25f},
        {[&] {  // four: the lights on the frame, through layers and in the page, and a corner
            onFrame->setRotation(12.5f);
            inverted->setRotation(95.f);
            inPage->setRotation(30.f);
            corner->setRotation(45.f);
        }, 0.8f},
        {[&] { corner->setPosition(Vec2(176, 186)); }, 0.25f},  // over the turned picture, by the corner
        {[&] { corner->setPosition(Vec2(100, 60)); }, 0.45f},  // two parts: where it was and is
        {[&] {  // two parts, both far from the frame's top left corner
            corner->setRotation(30.f);
            inverted->setRotation(130.f);
        }, 0.45f},
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i].make();
        shootOverLastFrame();
        const int* redrawn = s_offscreen->backend()->redrawnLastFrame();
        EXPECT_GT(redrawn[2], 0) << i;  // drawn over the last frame, not whole
        EXPECT_LT(redrawn[2] * redrawn[3], changes[i].share * kSide * kSide) << i;
        const int partCalls = s_offscreen->backend()->drawCallsLastFrame();
        const std::vector<uint8_t> over = shot_;
        shoot();
        ASSERT_EQ(over, shot_) << "change " << i;
        EXPECT_LE(partCalls, s_offscreen->backend()->drawCallsLastFrame()) << i;
    }
    // The same frame again changes nothing and draws nothing.
    shootOverLastFrame();
    EXPECT_EQ(s_offscreen->backend()->drawCallsLastFrame(), 0);
    const std::vector<uint8_t> same = shot_;
    shoot();
    EXPECT_EQ(same, shot_);
    // A new picture since the last frame: drawn whole (a released picture's handle may
    // come back for another).
    solidTexture("fresh", Color4B(1, 2, 3, 255));
    onFrame->setRotation(0.f);
    shootOverLastFrame();
    EXPECT_EQ(s_offscreen->backend()->redrawnLastFrame()[2], 0);
}

// A score's new text of the same size is written into the label's picture: the frame drawn
// over the last one shows it as the whole frame does, and a device reset brings back the
// text each picture shows: the label's, and an older one a sprite still holds, before and
// after the label is gone.
TEST_F(SdlRenderTest, ALabelsNewTextIsDrawnOverTheLastFrameAndComesBackAfterAReset) {
    scene_->addChild(ColorLayer::create(Color4B(0, 0, 90, 255)));
    Label* score = Label::create("1234", "", 40);
    ASSERT_NE(score, nullptr);
    score->setPosition(Vec2(100, 150));
    scene_->addChild(score);
    Sprite* still = Sprite::createWithTexture(solidTexture("still", Color4B(0, 255, 0, 255), 20, 20));
    still->setPosition(Vec2(30, 30));
    scene_->addChild(still);
    shoot();
    const std::vector<uint8_t> first = shot_;
    AutoreleasePool::getInstance().drain();  // as a frame's end does

    score->setText("5678");
    shootOverLastFrame();
    EXPECT_GT(s_offscreen->backend()->redrawnLastFrame()[2], 0);  // a new picture would draw it whole
    EXPECT_NE(shot_, first);
    const std::vector<uint8_t> over = shot_;
    shoot();
    ASSERT_EQ(over, shot_);

    RefPtr<Texture> held = score->getTexture();
    ASSERT_TRUE(held);
    Sprite* copy = Sprite::createWithTexture(held.get());
    copy->setPosition(Vec2(100, 60));
    scene_->addChild(copy);
    score->setText("9012");  // the held picture keeps showing "5678"
    shoot();
    const std::vector<uint8_t> before = shot_;
    ASSERT_TRUE(s_offscreen->renderLoss(RenderLoss::DeviceReset));
    shoot();
    EXPECT_TRUE(shot_ == before) << "the label's picture differs after a reset";

    // Without its label, the held picture keeps its text; the label's place shows the backdrop.
    score->removeFromParent();
    AutoreleasePool::getInstance().drain();
    ASSERT_TRUE(s_offscreen->renderLoss(RenderLoss::DeviceReset));
    shoot();
    EXPECT_THAT(at(100, 150), IsRgb(0, 0, 90));
    for (int y = 40; y < 80; ++y)
        for (int x = 60; x < 140; ++x) {
            const size_t i = (static_cast<size_t>(kSide - 1 - y) * kSide + x) * 4;
            ASSERT_TRUE(std::equal(shot_.begin() + i, shot_.begin() + i + 3, before.begin() + i))
                << "the held picture differs at (" << x << ", " << y << ")";
        }
}

// A counting score's picture prepared for a longer text shows that text exactly as a
// picture made for it would, over the last frame and whole, and after a device reset;
// one prepared before a reset and used after it too.
TEST_F(SdlRenderTest, APreparedLabelPictureShowsItsTextAsANewOneWould) {
    scene_->addChild(ColorLayer::create(Color4B(0, 0, 90, 255)));
    auto shotOf = [&](const char* text) {
        Label* fresh = Label::create(text, "", 40);
        fresh->setPosition(Vec2(100, 150));
        scene_->addChild(fresh);
        shoot();
        fresh->removeFromParent();
        return shot_;
    };
    const std::vector<uint8_t> thousand = shotOf("1000"), tenThousand = shotOf("10000");
    Label* score = Label::create("999", "", 40);
    score->setPosition(Vec2(100, 150));
    scene_->addChild(score);
    shoot();
    score->prepareText("1000");
    score->prepareText("10000");
    AutoreleasePool::getInstance().drain();  // as a frame's end does

    score->setText("1000");
    shootOverLastFrame();
    EXPECT_TRUE(shot_ == thousand) << "drawn over the last frame";
    shoot();
    EXPECT_TRUE(shot_ == thousand) << "drawn whole";
    ASSERT_TRUE(s_offscreen->renderLoss(RenderLoss::DeviceReset));
    shoot();
    EXPECT_TRUE(shot_ == thousand) << "after a reset";
    score->setText("10000");
    shoot();
    EXPECT_TRUE(shot_ == tenThousand) << "prepared before the reset";
}

// A rectangle clip whose content lies inside it, but for a picture across its edge and
// one wholly beyond, clips without a scissor: the picture across is cut to it, the one
// beyond is left out, and everything batches with what lies outside the clip.
TEST_F(SdlRenderTest, ARectangleClipThatCutsLittleBatchesWithWhatIsAroundIt) {
    scene_->addChild(ColorLayer::create(Color4B(0, 0, 255, 255)));
    Texture* red = solidTexture("red", Color4B(255, 0, 0, 255), 20, 20);
    Sprite* outside = Sprite::createWithTexture(red);
    outside->setPosition(Vec2(170, 170));
    scene_->addChild(outside);
    ClippingNode* page = ClippingNode::create(ColorLayer::create(Color4B(255, 255, 255, 255), 100, 100));
    page->setPosition(Vec2(20, 20));
    for (Vec2 at : {Vec2(50, 50), Vec2(100, 30), Vec2(-60, 50)}) {  // inside, across x = 100, beyond
        Sprite* s = Sprite::createWithTexture(red);
        s->setPosition(at);
        page->addChild(s);
    }
    scene_->addChild(page);
    Sprite* above = Sprite::createWithTexture(red);
    above->setPosition(Vec2(170, 30));
    scene_->addChild(above);
    shoot();
    EXPECT_THAT(at(70, 70), IsRgb(255, 0, 0));    // inside
    EXPECT_THAT(at(112, 50), IsRgb(255, 0, 0));   // the picture across, inside the page
    EXPECT_THAT(at(125, 50), IsRgb(0, 0, 255));   // ... and beyond it
    EXPECT_THAT(at(10, 70), IsRgb(0, 0, 255));    // the one beyond is not drawn
    EXPECT_THAT(at(170, 170), IsRgb(255, 0, 0));  // around the clip
    EXPECT_THAT(at(170, 30), IsRgb(255, 0, 0));
    EXPECT_EQ(s_offscreen->backend()->drawCallsLastFrame(), 1);
}

// A render texture of a size no other target has, drawn into and shown, then let go
// of: its pixels go with it (SDL's framebuffer of that size would otherwise hold them
// for the renderer's whole life).
TEST_F(SdlRenderTest, ARenderTextureLetGoOfTakesItsPixelsWithIt) {
    scene_->addChild(ColorLayer::create(Color4B(0, 0, 0, 255)));
    // Each frame samples a picture too: the driver holds the last one sampled until the next.
    scene_->addChild(Sprite::createWithTexture(solidTexture("red", Color4B(255, 0, 0, 255))));
    shoot();
    const size_t before = bytesInUse();
    const size_t pixels = 1500u * 1100u * 4u;
    RenderTexture* rt = RenderTexture::create(1500, 1100);
    ASSERT_NE(rt, nullptr);
    rt->begin();
    rt->visit(ColorLayer::create(Color4B(255, 0, 0, 255), 100, 100));
    rt->end();
    rt->setScale(0.1f);
    scene_->addChild(rt);
    shoot();
    EXPECT_GT(bytesInUse(), before + pixels * 9 / 10) << "the renderer keeps a target's pixels elsewhere";
    scene_->removeChild(rt);
    AutoreleasePool::getInstance().drain();
    shoot();
    EXPECT_LT(bytesInUse(), before + pixels / 4);  // what remains: the drawing states the target needed
}

// Letting go of a target leaves the renderer drawing where it drew before, with the
// same viewport and clip rectangle; when the target let go of was the one drawn into,
// the window is.
TEST_F(SdlRenderTest, LettingGoOfATargetLeavesTheRenderersTargetViewportAndClip) {
    SDL_Renderer* r = SDL_GetRenderer(s_offscreen->window());
    ASSERT_NE(r, nullptr);
    SDL_Texture* const window = nullptr;
    enum Current { Other, Itself, Window };
    for (Current current : {Other, Itself, Window}) {
        SCOPED_TRACE(current == Other ? "another target" : current == Itself ? "the target itself" : "the window");
        SDL_Texture* other = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 64, 48);
        SDL_Texture* gone = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, 30, 20);
        ASSERT_TRUE(other && gone);
        ASSERT_EQ(SDL_SetRenderTarget(r, gone), 0);
        SDL_RenderClear(r);
        SDL_SetRenderTarget(r, current == Other ? other : current == Itself ? gone : window);
        const SDL_Rect view{4, 5, 40, 30}, clip{1, 2, 10, 11};
        SDL_RenderSetViewport(r, &view);
        SDL_RenderSetClipRect(r, &clip);
        destroyTargetTexture(r, gone);
        EXPECT_EQ(SDL_GetRenderTarget(r), current == Other ? other : window);
        if (current != Itself) {
            SDL_Rect v, c;
            SDL_RenderGetViewport(r, &v);
            SDL_RenderGetClipRect(r, &c);
            EXPECT_TRUE(SDL_RenderIsClipEnabled(r));
            EXPECT_TRUE(v.x == view.x && v.y == view.y && v.w == view.w && v.h == view.h);
            EXPECT_TRUE(c.x == clip.x && c.y == clip.y && c.w == clip.w && c.h == clip.h);
        }
        SDL_SetRenderTarget(r, window);
        SDL_RenderSetViewport(r, nullptr);
        SDL_RenderSetClipRect(r, nullptr);
        destroyTargetTexture(r, other);
    }
}
