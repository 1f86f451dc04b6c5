// The hint's veil as the SDL back end draws it off screen: the screen darkened to 20% of
// itself except inside the cell-shaped window over the target.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "engine/sdl/SdlWindow.h"
#include "services/CommonUtils.h"
#include "services/InfoUtils.h"

using namespace engine;

namespace {

constexpr int kWidth = 768, kHeight = 1366;

class HintVeilSdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        offscreen_ = SdlOffscreen::open(kWidth, kHeight, &error);
        ASSERT_NE(offscreen_, nullptr) << "no off-screen SDL drawing here: " << error;
        char pattern[] = "/tmp/vexel-veil-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir_ = pattern;
        FrameLoop* d = FrameLoop::getInstance();
        d->reset();
        d->setFrameSize(Size(kWidth, kHeight));
        d->setDesignResolutionSize(kWidth, kHeight);
        d->setContentScaleFactor(1.f);
        d->setRenderBackend(offscreen_->backend());
        FileUtils* files = FileUtils::getInstance();
        const char* assets = std::getenv("VEXEL_ASSETS");
        files->setResourceRoot(assets ? assets : VEXEL_SOURCE_DIR "/assets/data");
        files->setSearchPaths({"res", "hd"});
        files->setWritableDirectory(dataDir_);
        SettingsStore::destroyInstance();
        InfoUtils::destroyInstance();
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addAtlas("texture.plist"));
        GameApp::connectLayers();
    }
    void TearDown() override {
        FrameLoop::getInstance()->reset();
        SpriteFrameCache::destroyInstance();
        FrameLoop::getInstance()->setRenderBackend(nullptr);
        InfoUtils::destroyInstance();
        SettingsStore::destroyInstance();
        offscreen_.reset();
        std::string rm = "rm -rf '" + dataDir_ + "'";
        (void)std::system(rm.c_str());
    }

    // The grey level at design point (x, y), y up.
    int at(int x, int y) const { return frame_[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 4]; }

    void draw() {
        FrameLoop::getInstance()->drawScene();
        int w = 0, h = 0;
        ASSERT_TRUE(offscreen_->backend()->readFrame(frame_, w, h));
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
    }

    std::unique_ptr<SdlOffscreen> offscreen_;
    std::string dataDir_;
    std::vector<uint8_t> frame_;
};

}  // namespace

TEST_F(HintVeilSdlTest, DarkensAllButACellShapedWindowOverTheTarget) {
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Color4B(255, 255, 255, 255)));
    FrameLoop::getInstance()->runScene(scene);
    // The finger hangs below and to the right of the target; the points looked at lie
    // above and to the left.
    ASSERT_TRUE(CommonUtils::showCourseTap("Veil", Rect(300, 700, 108, 121), nullptr));
    draw();

    const int veiled = 255 - 204;  // black at 204 over white
    EXPECT_NEAR(at(100, 100), veiled, 3);
    EXPECT_NEAR(at(700, 1300), veiled, 3);
    // Inside the cell: clear.
    EXPECT_NEAR(at(290, 710), 255, 3);
    EXPECT_NEAR(at(262, 700), 255, 3);   // near the left edge, which is upright
    EXPECT_NEAR(at(300, 755), 255, 3);   // near the top point
    // In the target's square but outside the hexagon: the corners are veiled.
    EXPECT_NEAR(at(250, 756), veiled, 3);
    EXPECT_NEAR(at(352, 756), veiled, 3);
    // Just outside the left edge.
    EXPECT_NEAR(at(240, 700), veiled, 3);
}
