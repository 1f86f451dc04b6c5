// Tall-screen test, top margins and the banner strip, from the frame loop's frame size.

#include <gtest/gtest.h>

#include "engine/FrameLoop.h"
#include "services/AdUtils.h"
#include "services/CommonUtils.h"

namespace {

// Feeds the margin and banner helpers through the frame loop singleton, the one input these tests
// change. A test sets a frame size with frame(), and for the banner also a design resolution and
// content scale, then reads the static helpers. The singleton outlives a test, so TearDown resets
// it to keep one test's size or scale from reaching the next.
class Geometry : public ::testing::Test {
protected:
    void TearDown() override { engine::FrameLoop::getInstance()->reset(); }
    static void frame(float w, float h) { engine::FrameLoop::getInstance()->setFrameSize(engine::Size(w, h)); }
};

TEST_F(Geometry, TallScreensGetTheTopMargin) {
    struct Case {
        float w, h;
        bool tall;
    };
    const Case cases[] = {
        {1080, 2340, true},   // about 0.4615
        {1080, 1920, false},  // 0.5625
        {720, 1280, false},
        {1100, 2000, false},  // exactly 0.55
        {1099, 2000, true},   // just below
        {1800, 1000, false},  // exactly 1.8
        {1801, 1000, true},   // just above
        {2340, 1080, true},
        {0, 1920, false},     // no frame yet: nothing to make room for
        {1080, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        frame(c.w, c.h);
        EXPECT_EQ(CommonUtils::designiPhoneX(), c.tall);
        const float margin = c.tall ? 90.f : 0.f;
        EXPECT_EQ(CommonUtils::designMarginTopCompact(), margin);
        EXPECT_EQ(CommonUtils::designMarginTop(), margin);
        EXPECT_EQ(CommonUtils::designMarginBottom(), 0.f);
    }
}

TEST_F(Geometry, BannerHeightScalesWithThePixelsPerFramePixel) {
    engine::FrameLoop* d = engine::FrameLoop::getInstance();
    frame(1080, 1920);
    d->setDesignResolutionSize(768, 1366);
    d->setContentScaleFactor(2.f);
    // Visible width 1366 * 1080 / 1920 = 768.375 points, 1536.75 pixels.
    const float win = d->getVisibleSize().width;
    EXPECT_FLOAT_EQ(win, 768.375f);
    // At scale 2 this is 100 * 1536.75 / 1080, about 142.3; at scale 1 below it halves to about
    // 71.1.
    EXPECT_FLOAT_EQ(AdUtils::bannerHeight(), 100.f * (win * 2.f / 1080.f));
    d->setContentScaleFactor(1.f);
    EXPECT_FLOAT_EQ(AdUtils::bannerHeight(), 100.f * (win / 1080.f));
    // With no frame width the formula would come to 0 / 0, so the helper has to answer exactly 0
    // instead of NaN.
    frame(0, 1920);
    EXPECT_EQ(AdUtils::bannerHeight(), 0.f);
}

}  // namespace
