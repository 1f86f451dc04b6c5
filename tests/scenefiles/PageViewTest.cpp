// The paging view through the real touch dispatch: drags and flicks turn pages,
// short drags snap back, the edges hold, touch switched off passes touches on,
// and the view clips its pages to its rectangle.

#include <gtest/gtest.h>

#include <vector>

#include "SceneFilesSupport.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/PageView.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

constexpr float kW = 573.f, kH = 530.f, kX = 22.5f, kY = 195.f;

}  // namespace

class PageViewTest : public SceneFilesFixture {
protected:
    void SetUp() override {
        SceneFilesFixture::SetUp();
        scene = runScene(Scene::create());
        // Something under the view that reports the touches it gets.
        Layer* under = Layer::create();
        auto* l = TouchListener::create();
        l->onTouchBegan = [this](Touch*, Event*) {
            ++touchesBelow;
            return false;
        };
        frameLoop()->getEventDispatcher()->addNodeListener(l, under);
        scene->addChild(under);
        view = PageView::create();
        view->setContentSize(Size(kW, kH));
        view->setPosition(kX, kY);
        for (int i = 0; i < 3; ++i) {
            Node* page = ColorLayer::create(Color4B(static_cast<uint8_t>(i + 1), 0, 0, 255), kW, kH);
            view->addPage(page);
        }
        view->setPageTurnCallback([this](PageView* v, PageView::EventType) { events.push_back(v->getCurrentPageIndex()); });
        scene->addChild(view);
    }
    // A drag along y = 400 from x0 to x1 in `moves` moves with a frame after each.
    void drag(float x0, float x1, int moves) {
        touchDown(x0, 400.f);
        for (int i = 1; i <= moves; ++i) {
            touchMove(x0 + (x1 - x0) * i / moves, 400.f);
            step(1);
        }
        touchUp(x1, 400.f);
    }
    float pagesX() const { return view->getPage(0)->convertToWorldSpace(Vec2::ZERO).x - kX; }

    Scene* scene = nullptr;
    PageView* view = nullptr;
    std::vector<int> events;
    int touchesBelow = 0;
};

TEST_F(PageViewTest, DragsPastTheThresholdTurnOnePageAndSnap) {
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    EXPECT_EQ(view->getPageCount(), 3u);
    // 300 units over 30 frames (600 units/s: no flick) is past a quarter width.
    drag(500.f, 200.f, 30);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(events, (std::vector<int>{1}));
    EXPECT_TRUE(view->isScrolling());
    advance(0.3f);
    EXPECT_FALSE(view->isScrolling());
    EXPECT_FLOAT_EQ(pagesX(), -kW);

    // Slow and short: back where it was, no event.
    drag(300.f, 200.f, 30);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    advance(0.3f);
    EXPECT_FLOAT_EQ(pagesX(), -kW);

    // Rightwards turns back; the first page's left edge holds.
    drag(100.f, 500.f, 30);
    advance(0.3f);
    drag(100.f, 500.f, 30);
    advance(0.3f);
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(pagesX(), 0.f);
    EXPECT_EQ(events, (std::vector<int>{1, 0}));
    EXPECT_EQ(touchesBelow, 0);
}

TEST_F(PageViewTest, AFlickTurnsAPageThatAShortSlowDragWouldNot) {
    const struct {
        const char* what;
        float dx;
        int moves;
        int page;
    } cases[] = {
        {"slow short drag", -60.f, 30, 0},   // 120 units/s
        {"flick", -60.f, 2, 1},              // 1800 units/s
        {"tap", 0.f, 1, 0},
        {"wobble", -4.f, 3, 0},
    };
    for (const auto& c : cases) {
        view->setCurrentPageIndex(0);
        events.clear();
        drag(400.f, 400.f + c.dx, c.moves);
        EXPECT_EQ(view->getCurrentPageIndex(), c.page) << c.what;
        EXPECT_EQ(events.size(), c.page == 0 ? 0u : 1u) << c.what;
        advance(0.3f);
        EXPECT_FLOAT_EQ(pagesX(), -kW * c.page) << c.what;
    }
}

TEST_F(PageViewTest, ScrollToPageSlidesThereInItsTime) {
    view->scrollToPage(2);
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
    EXPECT_EQ(events, (std::vector<int>{2}));
    step(17);
    EXPECT_TRUE(view->isScrolling());
    EXPECT_GT(pagesX(), -2 * kW);
    step(1);  // 0.3 s
    EXPECT_FALSE(view->isScrolling());
    EXPECT_FLOAT_EQ(pagesX(), -2 * kW);
    // Out of range is clamped; the page already shown raises no event.
    view->scrollToPage(9);
    view->setCurrentPageIndex(-3);
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    EXPECT_FLOAT_EQ(pagesX(), 0.f);
    EXPECT_EQ(events, (std::vector<int>{2, 0}));
}

TEST_F(PageViewTest, TouchOffHiddenOrOutsideLeavesTouchesToWhatIsBelow) {
    view->setCurrentPageIndex(1);
    view->setTouchEnabled(false);
    drag(500.f, 100.f, 10);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(touchesBelow, 1);

    view->setTouchEnabled(true);
    view->setVisible(false);
    drag(500.f, 100.f, 10);
    EXPECT_EQ(touchesBelow, 2);
    view->setVisible(true);
    drag(500.f, 100.f, 10);
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
    // Below the view's rectangle.
    touchDown(300.f, kY - 20.f);
    touchUp(300.f, kY - 20.f);
    EXPECT_EQ(touchesBelow, 3);

    // Switched off in mid-drag: the pages go back to the current one.
    advance(0.3f);
    touchDown(100.f, 400.f);
    touchMove(400.f, 400.f);
    step(1);
    EXPECT_GT(pagesX(), -2 * kW);
    view->setTouchEnabled(false);
    touchUp(400.f, 400.f);
    advance(0.3f);
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
    EXPECT_FLOAT_EQ(pagesX(), -2 * kW);
}

TEST_F(PageViewTest, PagesAreClippedToTheViewsRectangle) {
    step(1);
    frameLoop()->drawScene();
    const auto& cmds = backend()->lastFrameCommands();
    std::vector<CommandType> kinds;
    for (const DrawCommand& c : cmds) kinds.push_back(c.type);
    using T = CommandType;
    EXPECT_EQ(kinds, (std::vector<T>{T::ClipBegin, T::Quad, T::ClipContent, T::Quad, T::Quad, T::Quad, T::ClipEnd}));
    ASSERT_EQ(cmds.size(), 7u);
    EXPECT_FALSE(cmds[0].inverted);
    EXPECT_EQ(cmds[1].vertices[0].position, Vec2(kX, kY));
    EXPECT_EQ(cmds[1].vertices[2].position, Vec2(kX + kW, kY + kH));
    // Page 2 lies one width to the right, outside the stencil.
    EXPECT_EQ(cmds[4].vertices[0].position, Vec2(kX + kW, kY));
}

TEST_F(PageViewTest, APageTurnHandlerMayRemoveTheView) {
    view->setPageTurnCallback([this](PageView* v, PageView::EventType) {
        events.push_back(v->getCurrentPageIndex());
        v->removeFromParent();
    });
    drag(500.f, 100.f, 10);
    EXPECT_EQ(events, (std::vector<int>{1}));
    EXPECT_EQ(scene->getChildCount(), 1u);
    step(30);
}
