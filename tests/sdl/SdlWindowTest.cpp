// The window's frame loop fed with SDL events: touches in design points, one at a
// time, the back key, and the lifecycle. The events are queued before the loop runs;
// the quit at their end closes it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ClippingNode.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FrameLoop.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/Touch.h"
#include "engine/sdl/SdlWindow.h"

using namespace engine;

namespace {

class SdlWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No X server needed: queued events reach the loop the same way.
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowConfig config;
        config.frameWidth = 200;
        config.frameHeight = 400;
        config.scale = 0.5f;  // a 100 x 200 window
        config.quitAfterFrames = 600;  // a safety net; the queued quit ends it first
        std::string error;
        window_ = SdlWindow::open(config, &error);
        ASSERT_NE(window_, nullptr) << error;
        FrameLoop* d = FrameLoop::getInstance();
        d->reset();
        d->setFrameSize(Size(200, 400));
        d->setDesignResolutionSize(100, 200);  // design points are half the frame's pixels
        d->setRenderBackend(window_->backend());
        d->runScene(Scene::create());

        auto* touches = TouchListener::create();
        auto record = [this](const char* phase) {
            return [this, phase](Touch* t, Event*) {
                log_ << phase << "(" << t->getLocation().x << "," << t->getLocation().y << ") ";
            };
        };
        touches->onTouchBegan = [this](Touch* t, Event*) {
            log_ << "began(" << t->getLocation().x << "," << t->getLocation().y << ") ";
            return true;
        };
        touches->onTouchMoved = record("moved");
        touches->onTouchEnded = record("ended");
        touches->onTouchCancelled = record("cancelled");
        d->getEventDispatcher()->addFixedPriorityListener(touches, 1);
        auto* keys = KeyListener::create();
        keys->onKeyPressed = [this](KeyCode k, Event*) { log_ << (k == KeyCode::BACK ? "back" : "key") << "-down "; };
        keys->onKeyReleased = [this](KeyCode k, Event*) { log_ << (k == KeyCode::BACK ? "back" : "key") << "-up "; };
        d->getEventDispatcher()->addFixedPriorityListener(keys, 1);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        FrameLoop::getInstance()->reset();
        window_.reset();
    }

    // The running scene over a blue backdrop.
    static Scene* blueScene() {
        Scene* scene = FrameLoop::getInstance()->getRunningScene();
        if (scene) scene->addChild(ColorLayer::create(Color4B(0, 0, 255, 255)));
        return scene;
    }
    // A 20x20 white picture, opaque where `opaque(x, y)` holds and clear elsewhere.
    static Texture* stencil20(const std::string& name, const std::function<bool(int, int)>& opaque) {
        std::vector<uint8_t> px(20 * 20 * 4, 255);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) px[(y * 20 + x) * 4 + 3] = opaque(x, y) ? 255 : 0;
        return FrameLoop::getInstance()->getTextureCache()->addTextureFromPixels(name, 20, 20, px.data());
    }

    void run() {
        WindowHooks hooks;
        hooks.enterBackground = [this] { log_ << "BACKGROUND "; };
        hooks.enterForeground = [this] { log_ << "FOREGROUND "; };
        window_->run(hooks);
    }

    static void mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x, e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x, e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    static void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x, e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    static void key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        SDL_PushEvent(&e);
    }
    static void windowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = id;
        SDL_PushEvent(&e);
    }
    static void quit() {
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }

    std::unique_ptr<SdlWindow> window_;
    std::ostringstream log_;
};

TEST_F(SdlWindowTest, MouseAndFingersBecomeOneTouchAtATimeInDesignPointsWithYUp) {
    // Window point (25, 50) of 100 x 200 is frame pixel (50, 100), design (25, 150).
    mouse(SDL_MOUSEBUTTONDOWN, 25, 50);
    mouse(SDL_MOUSEMOTION, 30, 60);
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f);  // ignored while the mouse holds the touch
    mouse(SDL_MOUSEBUTTONUP, 30, 60);
    mouse(SDL_MOUSEMOTION, 40, 40);  // no button: nothing
    // SDL's mouse copies of finger events are ignored; the finger itself counts.
    finger(SDL_FINGERDOWN, 3, 0.25f, 0.75f);
    mouse(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_TOUCH_MOUSEID);
    finger(SDL_FINGERDOWN, 4, 0.9f, 0.9f);  // a second finger is ignored
    finger(SDL_FINGERMOTION, 4, 0.8f, 0.8f);
    finger(SDL_FINGERMOTION, 3, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 4, 0.8f, 0.8f);
    finger(SDL_FINGERUP, 3, 0.5f, 0.5f);
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_ESCAPE, true);  // auto-repeat is not a second press
    key(SDL_KEYUP, SDLK_ESCAPE);
    key(SDL_KEYDOWN, SDLK_AC_BACK);
    key(SDL_KEYUP, SDLK_AC_BACK);
    key(SDL_KEYDOWN, SDLK_a);  // not the back key: nothing
    quit();
    run();
    EXPECT_EQ(log_.str(),
              "began(25,150) moved(30,140) ended(30,140) "
              "began(25,50) moved(50,100) ended(50,100) "
              "back-down back-up back-down back-up "
              "BACKGROUND ");
}

TEST_F(SdlWindowTest, MinimiseAndFocusLossEnterTheBackgroundOnceAndCancelATouch) {
    mouse(SDL_MOUSEBUTTONDOWN, 50, 100);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // already in the background
    mouse(SDL_MOUSEBUTTONUP, 50, 100);      // the cancelled touch does not end again
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10);     // no touches in the background
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // still minimised: stays in the background
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    quit();
    run();
    EXPECT_EQ(log_.str(),
              "began(50,100) cancelled(50,100) BACKGROUND FOREGROUND BACKGROUND FOREGROUND BACKGROUND ");
}

TEST_F(SdlWindowTest, AThresholdClipLooksTheSameOnTheWindowAndThroughItsFrameTexture) {
    FrameLoop* d = FrameLoop::getInstance();
    Scene* scene = blueScene();
    ASSERT_NE(scene, nullptr);
    // A 20x20 stencil, opaque on its inner 10x10 only.
    Texture* mask = stencil20("window-mask", [](int x, int y) { return x >= 5 && x < 15 && y >= 5 && y < 15; });
    ASSERT_NE(mask, nullptr);
    Sprite* stencil = Sprite::createWithTexture(mask);
    stencil->setPosition(Vec2(50, 100));  // opaque over 45..55
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setAlphaThreshold(0.01f);
    clip->addChild(ColorLayer::create(Color4B(255, 0, 0, 128)));
    scene->addChild(clip);

    // The first frame clips on layers and asks for the frame texture; the second
    // clips on its alpha and is copied to the window.
    std::vector<uint8_t> frames[2];
    int width = 0, height = 0;
    for (std::vector<uint8_t>& rgba : frames) {
        d->drawScene();
        ASSERT_TRUE(window_->backend()->readFrame(rgba, width, height));
    }
    ASSERT_EQ(frames[0].size(), frames[1].size());
    auto pixel = [&](const std::vector<uint8_t>& rgba, int x, int y) {
        const uint8_t* p = rgba.data() + (static_cast<size_t>(height - 1 - y) * width + x) * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    for (const std::vector<uint8_t>& rgba : frames) {
        EXPECT_NEAR(pixel(rgba, 50, 100)[0], 128, 2);  // half red over blue inside
        EXPECT_NEAR(pixel(rgba, 50, 100)[2], 127, 2);
        EXPECT_EQ(pixel(rgba, 42, 100), (std::vector<int>{0, 0, 255, 255}));  // the clear border
        EXPECT_EQ(pixel(rgba, 10, 10), (std::vector<int>{0, 0, 255, 255}));
    }
    int differing = 0;
    for (size_t i = 0; i < frames[0].size(); ++i)
        if (std::abs(frames[0][i] - frames[1][i]) > 2) ++differing;
    EXPECT_EQ(differing, 0);
    // Stencil, alpha scaling, content, the frame's alpha made opaque again where the
    // stencil was, and the copy to the window (the background is the frame's clear).
    EXPECT_EQ(window_->backend()->drawCallsLastFrame(), 5);
}

// The window's alpha as its back buffer holds it (readWindow makes it opaque).
std::vector<uint8_t> windowAlpha() {
    SDL_Renderer* renderer = SDL_GetRenderer(SDL_GL_GetCurrentWindow());
    int w = 0, h = 0;
    if (!renderer || SDL_GetRendererOutputSize(renderer, &w, &h) != 0) return {};
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    SDL_Texture* target = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, nullptr);
    const int rc = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4);
    SDL_SetRenderTarget(renderer, target);
    if (rc != 0) return {};
    std::vector<uint8_t> alpha;
    for (size_t i = 3; i < rgba.size(); i += 4) alpha.push_back(rgba[i]);
    return alpha;
}

// Two threshold clips far apart, each with a light that turns 7.5 degrees a frame.
std::vector<Sprite*> twoTurningLights(Scene* scene) {
    FrameLoop* d = FrameLoop::getInstance();
    std::vector<uint8_t> discPx(20 * 20 * 4, 255);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            discPx[(y * 20 + x) * 4 + 3] = (x - 10) * (x - 10) + (y - 10) * (y - 10) < 64 ? 255 : 0;
    Texture* disc = d->getTextureCache()->addTextureFromPixels("window-disc", 20, 20, discPx.data());
    std::vector<uint8_t> bar(16 * 4 * 4, 0);
    for (size_t i = 0; i < bar.size(); i += 4) bar[i] = 255, bar[i + 1] = static_cast<uint8_t>(i), bar[i + 3] = 200;
    Texture* light = d->getTextureCache()->addTextureFromPixels("window-bar", 16, 4, bar.data());
    std::vector<Sprite*> lights;
    if (!disc || !light) return lights;
    for (Vec2 at : {Vec2(20, 40), Vec2(70, 150)}) {
        Sprite* stencil = Sprite::createWithTexture(disc);
        stencil->setPosition(at);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(0.01f);
        Sprite* content = Sprite::createWithTexture(light);
        content->setPosition(at);
        content->setScale(1.5f);
        clip->addChild(content);
        scene->addChild(clip);
        lights.push_back(content);
    }
    return lights;
}

// A window that does not keep its pixels (a phone's) is given each frame whole: a
// frame drawn over the kept one shows on it exactly as the same frame drawn whole, and
// the clips' stencils in the kept frame's alpha never reach the window's.
TEST_F(SdlWindowTest, AWindowThatLosesItsPixelsIsGivenEachFrameWholeAndOpaque) {
    FrameLoop* d = FrameLoop::getInstance();
    Scene* scene = blueScene();
    ASSERT_NE(scene, nullptr);
    const std::vector<Sprite*> lights = twoTurningLights(scene);
    ASSERT_EQ(lights.size(), 2u);
    window_->backend()->assumeWindowLosesPixels();
    std::vector<uint8_t> over, whole;
    int w = 0, h = 0;
    for (int i = 0; i < 8; ++i) {
        for (Sprite* s : lights) s->setRotation(s->getRotation() + 7.5f);
        d->drawScene();
        const bool overKept = window_->backend()->lastFrameDrawnOverKept();
        ASSERT_TRUE(window_->backend()->readWindow(over, w, h));
        const std::vector<uint8_t> alpha = windowAlpha();
        ASSERT_EQ(alpha.size(), static_cast<size_t>(w) * h);
        EXPECT_EQ(std::count(alpha.begin(), alpha.end(), 255), static_cast<long>(alpha.size())) << "frame " << i;
        // Upright, as the kept frame holds it.
        std::vector<uint8_t> kept;
        int kw = 0, kh = 0;
        ASSERT_TRUE(window_->backend()->readFrame(kept, kw, kh));
        ASSERT_EQ(kept, over) << "frame " << i;
        window_->backend()->drawWholeNextFrame();
        d->drawScene();
        ASSERT_TRUE(window_->backend()->readWindow(whole, w, h));
        ASSERT_EQ(over, whole) << "frame " << i;
        const std::vector<uint8_t> wholeAlpha = windowAlpha();
        EXPECT_EQ(std::count(wholeAlpha.begin(), wholeAlpha.end(), 255), static_cast<long>(wholeAlpha.size()))
            << "frame " << i;
        if (i >= 2) {
            EXPECT_TRUE(overKept) << "frame " << i;
        }
    }
    EXPECT_FALSE(window_->backend()->copiesChangedPartsOnly());
}

// A window that keeps its pixels between presents (this one, off screen or on a
// virtual display) is found out, and then frames drawn over the kept one are drawn in
// one pass and copied onto it only where they changed: it shows each of them exactly
// as the same frame drawn whole.
TEST_F(SdlWindowTest, AWindowThatKeepsItsPixelsGetsOnlyTheChangedPartsAndShowsEveryFrame) {
    FrameLoop* d = FrameLoop::getInstance();
    Scene* scene = blueScene();
    ASSERT_NE(scene, nullptr);
    const std::vector<Sprite*> lights = twoTurningLights(scene);  // two parts far apart
    ASSERT_EQ(lights.size(), 2u);
    std::vector<uint8_t> over, whole;
    int w = 0, h = 0;
    for (int i = 0; i < 12; ++i) {
        for (Sprite* s : lights) s->setRotation(s->getRotation() + 7.5f);
        d->drawScene();
        ASSERT_TRUE(window_->backend()->readWindow(over, w, h));
        const double filled = window_->backend()->pixelsFilledLastFrame();
        const int calls = window_->backend()->drawCallsLastFrame();
        window_->backend()->drawWholeNextFrame();
        d->drawScene();
        ASSERT_TRUE(window_->backend()->readWindow(whole, w, h));
        ASSERT_EQ(over, whole) << "frame " << i;
        if (i < 6) continue;  // the window is found out by then
        ASSERT_TRUE(window_->backend()->copiesChangedPartsOnly())
            << "this window was expected to keep its pixels between presents";
        // The parts alone were drawn and copied, in no more calls than the whole frame.
        EXPECT_LT(filled, 0.5 * w * h) << i;
        EXPECT_LE(calls, window_->backend()->drawCallsLastFrame()) << i;
    }
    // Something else drew on the window (as a desktop may when it covers or resizes it)
    // and the window says it was exposed: the next frame shows the whole frame again,
    // even with nothing changed in it.
    SDL_Renderer* renderer = SDL_GetRenderer(SDL_GL_GetCurrentWindow());
    ASSERT_NE(renderer, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_SetRenderDrawColor(renderer, 255, 255, 255, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    windowEvent(SDL_WINDOWEVENT_EXPOSED);
    WindowHooks hooks;
    hooks.firstFrameShown = [] { quit(); };
    window_->run(hooks);
    ASSERT_TRUE(window_->backend()->readWindow(over, w, h));
    ASSERT_EQ(over, whole) << "an exposed window kept what was drawn over it";
}

TEST_F(SdlWindowTest, AFrameCountClosesTheWindowThroughTheBackgroundAfterDrawingOnce) {
    FrameLoop::getInstance()->setRenderBackend(nullptr);
    window_.reset();
    WindowConfig config;
    config.frameWidth = 200;
    config.frameHeight = 400;
    config.scale = 0.5f;
    config.quitAfterFrames = 3;
    std::string error;
    window_ = SdlWindow::open(config, &error);
    ASSERT_NE(window_, nullptr) << error;
    FrameLoop::getInstance()->setRenderBackend(window_->backend());
    run();
    EXPECT_EQ(log_.str(), "BACKGROUND ");
    // Nothing changed after the first frame, so only it was drawn.
    EXPECT_EQ(window_->backend()->framesDrawn(), 1);
    EXPECT_EQ(FrameLoop::getInstance()->getFrameCount(), 3u);
}

}  // namespace
