// The help pages in their two modes, and what each page holds.

#include <algorithm>
#include <string>
#include <vector>

#include "ScreensFixture.h"
#include "engine/Button.h"
#include "engine/Label.h"
#include "engine/NineSliceSprite.h"
#include "engine/PageView.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "screens/HelpLayer.h"
#include "services/LocalLanguage.h"

using namespace engine;

namespace {

class HelpLayerTest : public ScreensFixture {
protected:
    // A startPage of -1 opens the window for browsing, while 0 or 1 fixes it on that page. It has
    // to be set before addChild, because entering the scene builds the pages from it. Gives null
    // if the layer could not be created.
    HelpLayer* open(int startPage) {
        HelpLayer* help = HelpLayer::create();
        if (!help) return nullptr;
        // As the openers do: after creation, before the window enters.
        help->startPage = startPage;
        scene->addChild(help);
        return help;
    }

    // A horizontal swipe across the page view, then frames until its snap has ended.
    void swipe(HelpLayer* help, float dx) {
        // The start point is read once, before the pages move. The finger then travels in six
        // equal parts with a frame after each, so a dx of -300 moves it 50 to the left per frame.
        // It lifts where the last move ended.
        const Vec2 from = centreOf(help->getPageView());
        touchDown(from.x, from.y);
        for (int i = 1; i <= 6; ++i) {
            touchMove(from.x + dx * i / 6.f, from.y);
            step();
        }
        touchUp(from.x + dx, from.y);
        advance(1.f);
    }

    // Which dot shows the current-page picture: -1 for none, -2 for several.
    static int highlightedDot(const HelpLayer* help) {
        // The first lit dot replaces -1 with its index. A second one turns that into -2, and
        // further ones leave it there, because lit is no longer -1.
        int lit = -1;
        for (size_t i = 0; i < help->getDots().size(); ++i)
            if (shows(help->getDots()[i], "window-help-point2.png")) lit = lit == -1 ? static_cast<int>(i) : -2;
        return lit;
    }

    static std::string text(const char* key) { return LocalLanguage::getInstance()->localizedString(key); }

    // Position, scale, opacity and visibility of every node under root.
    static std::vector<float> pose(const Node* root) {
        // Writes six numbers for a node, then those of its children in order, going down
        // recursively. Two poses can be compared number by number only while the tree keeps the
        // same nodes in the same order.
        std::vector<float> out{root->getPositionX(), root->getPositionY(), root->getScaleX(), root->getScaleY(),
                               static_cast<float>(root->getOpacity()), root->isVisible() ? 1.f : 0.f};
        for (const Node* child : root->getChildren()) {
            std::vector<float> more = pose(child);
            out.insert(out.end(), more.begin(), more.end());
        }
        return out;
    }
    static void expectSamePose(const std::vector<float>& now, const std::vector<float>& then) {
        // The sizes must agree before the loop, which indexes both lists by the length of the
        // first. A failed ASSERT leaves just this helper, so the calling test goes on.
        ASSERT_EQ(now.size(), then.size());
        for (size_t i = 0; i < now.size(); ++i) EXPECT_NEAR(now[i], then[i], 0.05f) << i;
    }
    // Both demonstrations last 72 frames at 24 per second.
    static constexpr float kDemoSeconds = 3.f;
};

}  // namespace

TEST_F(HelpLayerTest, BrowsingSwipesBetweenBothPagesAndTheDotsFollow) {
    HelpLayer* help = open(-1);
    ASSERT_NE(help, nullptr);
    PageView* pages = help->getPageView();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(help->getWindow()->getContentSize(), Size(618, 880));
    EXPECT_EQ(pages->getContentSize(), Size(573, 530));
    // Centred across the window: (618 - 573) / 2 = 22.5.
    EXPECT_EQ(pages->getPosition(), Vec2(22.5f, 195));
    EXPECT_EQ(pages->getPageCount(), 2u);
    EXPECT_TRUE(pages->isTouchEnabled());
    EXPECT_EQ(help->getWindow()->getChildByName("ok"), nullptr);

    ASSERT_EQ(help->getDots().size(), 2u);
    const float dotWidth = help->getDots()[0]->getContentSize().width;
    // The dots sit edge to edge around 309, the middle of the 618 wide window, so their centres
    // lie half a dot to either side.
    EXPECT_EQ(help->getDots()[0]->getPosition(), Vec2(309 - dotWidth / 2, 110));
    EXPECT_EQ(help->getDots()[1]->getPosition(), Vec2(309 + dotWidth / 2, 110));

    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(highlightedDot(help), 0);
    // A negative dx drags the content to the left and brings in the next page.
    swipe(help, -300);
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    EXPECT_EQ(highlightedDot(help), 1);
    swipe(help, -300);  // no third page
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);
    // One swipe back is enough to reach the first page, so the swipe past the end left no extra
    // page to undo.
    swipe(help, 300);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
    EXPECT_EQ(highlightedDot(help), 0);
    EXPECT_EQ(probe.began, 0) << "the swipes stayed in the window";
}

TEST_F(HelpLayerTest, EachPageShowsItsToolItsTextsAndItsLoopingDemonstration) {
    struct Page {
        const char* picture;
        const char* explanation;
        const char* cost;
    };
    // Listed in page order. Both pages share the same cost text.
    const Page expected[] = {{"window-help-recycle.png", "DeleteIntro", "CastIntro"},
                             {"window-help-hammer.png", "HammerIntro", "CastIntro"}};
    HelpLayer* help = open(-1);
    ASSERT_NE(help, nullptr);
    // Also puts a demonstration that started on entering 1 s into its second 3 s round. One that
    // did not repeat would have come to rest by now and would fail the check for movement below.
    advance(4.f);  // longer than either demonstration
    Node* demos[2] = {};
    std::vector<float> before[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        Node* page = help->getPageView()->getPage(i);
        ASSERT_NE(page, nullptr);
        const Size size = page->getContentSize();
        EXPECT_EQ(size, Size(573, 530));

        auto* picture = findFirst<Sprite>(page);
        ASSERT_TRUE(shows(picture, expected[i].picture));
        EXPECT_EQ(picture->getPositionX(), size.width / 2);
        // The picture's top edge touches the top of the page. The explanation follows 15 below the
        // picture, and the cost text stands on the bottom edge.
        EXPECT_FLOAT_EQ(picture->getBoundingBox().getMaxY(), size.height);

        // The labels are told apart by their order alone: explanation first, cost second.
        std::vector<Label*> labels = childrenOfType<Label>(page);
        ASSERT_EQ(labels.size(), 2u);
        Label* explanation = labels[0];
        Label* cost = labels[1];
        EXPECT_EQ(explanation->getText(), text(expected[i].explanation));
        EXPECT_EQ(explanation->getFontSize(), 32);
        EXPECT_EQ(explanation->getHorizontalAlignment(), TextHAlignment::CENTER);
        EXPECT_FLOAT_EQ(picture->getBoundingBox().getMinY() - explanation->getBoundingBox().getMaxY(), 15.f);
        EXPECT_EQ(cost->getText(), text(expected[i].cost));
        EXPECT_EQ(cost->getFontSize(), 24);
        EXPECT_EQ(cost->getPositionX(), size.width / 2);
        EXPECT_FLOAT_EQ(cost->getBoundingBox().getMinY(), 0.f);

        // The scene file's root; its animation was past its end and keeps repeating.
        Node* demo = nullptr;
        for (Node* child : page->getChildren())
            if (child->getName() == "root") demo = child;
        ASSERT_NE(demo, nullptr);
        EXPECT_EQ(demo->getPosition(), Vec2(size.width / 2, 150));
        demos[i] = demo;
        // No frame runs between the two pages, so both poses belong to the same moment.
        before[i] = pose(demo);
    }
    advance(kDemoSeconds / 2);
    // Half a round later, 2.5 s into the loop instead of 1 s, the pose has to differ.
    for (int i = 0; i < 2; ++i) EXPECT_NE(pose(demos[i]), before[i]) << "page " << i << " still moves";
    // The other half completes one full round of 3 s, back at 1 s into the loop, so the poses
    // match again within the tolerance.
    advance(kDemoSeconds / 2);
    for (int i = 0; i < 2; ++i) expectSamePose(pose(demos[i]), before[i]);
}

TEST_F(HelpLayerTest, FixedOnAToolsPageItCannotBeSweptAndItsOkCloses) {
    for (int page : {0, 1}) {
        SCOPED_TRACE(page);
        // The OK button takes the layer out of the scene. Without this reference it could be
        // destroyed before its parent is read at the end of the pass.
        RefPtr<HelpLayer> help(open(page));  // held, to be looked at once closed
        ASSERT_NE(help.get(), nullptr);
        PageView* pages = help->getPageView();
        EXPECT_EQ(pages->getCurrentPageIndex(), page);
        EXPECT_FALSE(pages->isTouchEnabled());
        // Swipes towards the page that does exist, left from page 0 and right from page 1. The
        // other direction would prove nothing, as there is no page to go to.
        swipe(help.get(), page == 0 ? -300 : 300);
        EXPECT_EQ(pages->getCurrentPageIndex(), page) << "no swiping";
        EXPECT_EQ(probe.began, 0) << "the window still keeps the touch";

        auto* ok = dynamic_cast<Button*>(help->getWindow()->getChildByName("ok"));
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->getTitleText(), text("OK"));
        EXPECT_EQ(ok->getTitleLabel()->getFontSize(), 44);
        ASSERT_NE(ok->getBackground(), nullptr);
        EXPECT_TRUE(ok->getBackground()->getFrame() != nullptr);
        EXPECT_EQ(ok->getBackground()->getCapInsets(), Rect(69, 64, 2, 2));
        EXPECT_EQ(ok->getContentSize(), Size(535, 130));
        EXPECT_EQ(ok->getPosition(), Vec2(309, 110));
        // Over the dots: on their line, drawn after them, covering both.
        for (Sprite* dot : help->getDots()) {
            EXPECT_TRUE(ok->getBoundingBox().containsPoint(dot->getPosition()));
            // With whole-number orders, a dot below 1 + the button's order is at or below the
            // button's own. At equal order the later child is drawn on top, which is why the place
            // in the child list is compared next.
            EXPECT_LT(dot->getLocalZOrder(), 1 + ok->getLocalZOrder());
        }
        const auto& panel = help->getWindow()->getChildren();
        EXPECT_GT(std::find(panel.begin(), panel.end(), ok), std::find(panel.begin(), panel.end(), help->getDots()[1]));

        tapOn(ok);
        EXPECT_EQ(help->getParent(), nullptr);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"click"});
    }
}

TEST_F(HelpLayerTest, ThePagesAreBuiltWhenTheWindowEnters) {
    HelpLayer* help = HelpLayer::create();
    ASSERT_NE(help, nullptr);
    // Creation alone leaves the browsing value and builds no page view, so the opener can still
    // choose a page up to the moment the layer is added.
    EXPECT_EQ(help->startPage, -1);
    EXPECT_EQ(help->getPageView(), nullptr);
    help->startPage = 1;
    scene->addChild(help);
    ASSERT_NE(help->getPageView(), nullptr);
    EXPECT_EQ(help->getPageView()->getCurrentPageIndex(), 1);
    EXPECT_EQ(highlightedDot(help), 1);
}
