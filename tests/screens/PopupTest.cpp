// The popup base: where the panel and its parts stand, what it keeps from the screen
// beneath, and how it closes.

#include <cmath>
#include <string>

#include "ScreensFixture.h"
#include "engine/Button.h"
#include "engine/Label.h"
#include "engine/NineSliceSprite.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "screens/HelpLayer.h"
#include "screens/PopupLayer.h"
#include "services/AdUtils.h"

using namespace engine;

namespace {

class PopupTest : public ScreensFixture {
protected:
    // Looks at direct children only and gives the first match in child order, or nullptr if no
    // child shows the frame.
    static Sprite* spriteShowing(Node* parent, const std::string& frame) {
        for (Node* child : parent->getChildren())
            if (auto* s = dynamic_cast<Sprite*>(child); s && shows(s, frame)) return s;
        return nullptr;
    }
};

// A window whose own closing steps run before the base's.
class CountingPopup : public PopupLayer {
public:
    // On a failed init the object is deleted by hand, as it is not yet autoreleased. On success
    // the pool owns it, so a caller that looks at it after it has left its parent must hold a
    // reference.
    static CountingPopup* create(int* closes) {
        auto* p = new CountingPopup();
        p->closes = closes;
        if (!p->initWithTitle("window-title-help.png", "Count", 500, true)) {
            delete p;
            return nullptr;
        }
        p->autorelease();
        return p;
    }
    // Counts before calling the base, which takes the window out of its parent and may drop the
    // last reference. No member is touched after that call.
    void closeBtnTouchUpInside(Ref* sender, Button::EventType event) override {
        ++*closes;
        PopupLayer::closeBtnTouchUpInside(sender, event);
    }

private:
    // The test's own counter, not owned here, so it must outlive the window.
    int* closes = nullptr;
};

}  // namespace

TEST_F(PopupTest, PanelIsCentredAboveTheBannerWithItsTitleRowAndCloseButton) {
    struct Case {
        const char* name;
        Size frame;  // no frame: no banner
        const char* title;
        float height;
    };
    const Case cases[] = {
        {"no banner", Size(0, 0), "Help", 880},
        {"banner", Size(1080, 1920), "Help", 600},
        {"tall screen", Size(1080, 2340), "Bomb", 600},
        {"a title wider than the panel grows, unwrapped", Size(1080, 1920),
         "A title that is much longer than the whole panel is wide", 590},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before anything is measured or built, since the visible size and the banner height
        // depend on the frame.
        frameLoop()->setFrameSize(c.frame);
        const Size screen = frameLoop()->getVisibleSize();
        const float banner = AdUtils::bannerHeight();
        if (c.frame.width == 0) EXPECT_EQ(banner, 0.f);
        else EXPECT_GT(banner, 0.f);

        PopupLayer* popup = PopupLayer::create("window-title-help.png", c.title, c.height, true);
        ASSERT_NE(popup, nullptr);
        scene->addChild(popup);
        EXPECT_EQ(popup->getContentSize(), screen);
        EXPECT_EQ(popup->getColor(), Color3B(0, 0, 0));
        // 204 of 255 is 80 percent black.
        EXPECT_EQ(popup->getOpacity(), 204);

        Node* window = popup->getWindow();
        // The width is 618 in each case, the too-long title included, while the height is the one
        // asked for.
        const float W = 618, H = c.height;
        EXPECT_EQ(window->getContentSize(), Size(W, H));
        EXPECT_EQ(window->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
        // Half the banner's height up is the middle of the space above it. On a screen 1366 high
        // with a banner of 100, the centre is at 683 + 50 = 733, midway between 100 and 1366.
        EXPECT_EQ(window->getPosition(), Vec2(screen.width / 2, screen.height / 2 + banner / 2));
        // The backdrop's black does not reach the panel.
        EXPECT_EQ(window->getDisplayedColor(), Color3B::WHITE);
        EXPECT_EQ(window->getDisplayedOpacity(), 255);

        auto* background = findFirst<NineSliceSprite>(window);
        ASSERT_NE(background, nullptr);
        // A single stretchable pixel at (53, 53) lets the middle grow to the panel's size while
        // the corners keep their shape.
        EXPECT_EQ(background->getCapInsets(), Rect(53, 53, 1, 1));
        EXPECT_EQ(background->getContentSize(), Size(W, H));
        EXPECT_EQ(background->getPosition(), Vec2(W / 2, H / 2));

        Sprite* strip = spriteShowing(window, "window-fg1.png");
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(strip->getPositionX(), W / 2);
        // Measured on the bounding box, so the strip's top edge meets the panel's top whatever its
        // anchor is.
        EXPECT_FLOAT_EQ(strip->getBoundingBox().getMaxY(), H);

        Sprite* icon = spriteShowing(window, "window-title-help.png");
        // The search goes down the tree, but the close button has no label of its own, so the
        // first label met is the title.
        auto* title = findFirst<Label>(window);
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getText(), c.title);
        EXPECT_EQ(title->getFontSize(), 44);
        // Zero dimensions mean no wrapping box: the label is as wide as its text, even when that
        // is wider than the panel.
        EXPECT_EQ(title->getDimensions(), Size::ZERO);
        EXPECT_EQ(title->getTextColor(), Color4B(255, 255, 255, 255));
        EXPECT_EQ(title->getOutlineWidth(), 1.f);
        EXPECT_EQ(title->getTextStyle().outlineColor, Color4B(0, 0, 0, 102));
        const Rect iconBox = icon->getBoundingBox(), titleBox = title->getBoundingBox();
        EXPECT_FLOAT_EQ(titleBox.getMinX() - iconBox.getMaxX(), 10.f);
        // Icon, gap and title are centred as one row. With an icon 50 wide and a title 100 wide
        // the row is 160, from 229 to 389, and its middle is 309, half of 618. The tolerance
        // allows for rounding in the summed halves.
        EXPECT_NEAR((iconBox.getMinX() + titleBox.getMaxX()) / 2, W / 2, 1e-3);
        EXPECT_EQ(icon->getPositionY(), H - 55);
        EXPECT_EQ(title->getPositionY(), H - 55);

        auto* close = dynamic_cast<Button*>(window->getChildByName("close"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->getPosition(), Vec2(W - 60, H - 55));
        // Lifts the button over siblings at the default order 0, which matters when a long title
        // runs into its corner.
        EXPECT_EQ(close->getLocalZOrder(), 1);
        ASSERT_EQ(close->getContentNodes().size(), 1u);
        auto* cross = dynamic_cast<Sprite*>(close->getContentNodes()[0]);
        ASSERT_TRUE(shows(cross, "window-close.png"));
        // Half as large again each way, so a quarter of the picture's size is added on every side:
        // a picture 40 wide gets an area 60 wide, 10 beyond each edge.
        EXPECT_EQ(close->getContentSize(),
                  Size(cross->getContentSize().width * 1.5f, cross->getContentSize().height * 1.5f));
        EXPECT_EQ(close->getBackground(), nullptr);
        EXPECT_EQ(close->getTitleLabel(), nullptr);
        popup->removeFromParent();
    }

    // The last argument decides whether the button is made at all. Without it there is no child
    // named "close", not a hidden one, so a lookup gives nullptr.
    PopupLayer* bare = PopupLayer::create("window-title-help.png", "No close", 500, false);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getWindow()->getChildByName("close"), nullptr);
}

TEST_F(PopupTest, WhileUpNoTouchAndNoKeyReleaseReachesTheScreenBeneath) {
    int presses = 0;
    Button* beneath = Button::create();
    beneath->setPreferredSize(Size(200, 100));
    beneath->setPosition(384, 200);
    beneath->setTouchUpInsideCallback([&](Ref*, Button::EventType) { ++presses; });
    scene->addChild(beneath);

    // Held here, so that it can be looked at after it has closed.
    RefPtr<PopupLayer> popup(PopupLayer::create("window-title-help.png", "Help", 600, true));
    scene->addChild(popup.get());
    const Rect panel = popup->getWindow()->getBoundingBox();
    // Two opposite corners of the screen, the button beneath, the middle of the panel and a point
    // just outside its left edge: backdrop and panel must both stop touches.
    for (Vec2 p : {Vec2(5, 5), Vec2(384, 200), Vec2(panel.getMidX(), panel.getMidY()),
                   Vec2(panel.getMinX() - 1, panel.getMidY()), Vec2(760, 1360)}) {
        tapAt(p);
        step();
    }
    // The floor claims every touch offered to it, so zero means that each one was stopped above
    // it, not merely ignored.
    EXPECT_EQ(probe.began, 0);
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(beneath->isHighlighted());

    // Each key sends a press and a release. Two keys therefore leave 2 presses on the probe and 0
    // releases, as only releases are stopped.
    key(KeyCode::BACK);
    key(KeyCode::MENU);
    EXPECT_EQ(probe.keyReleases, 0) << "no key release passes the window";
    EXPECT_EQ(probe.keyPresses, 2) << "key presses are not the window's business";
    EXPECT_EQ(popup->getParent(), scene) << "neither taps nor the back key close it";
    EXPECT_TRUE(takeSounds().empty());

    // Closed, the screen beneath hears again.
    tapOn(popup->getWindow()->getChildByName("close"));
    EXPECT_EQ(popup->getParent(), nullptr);
    tapAt(Vec2(384, 200));
    key(KeyCode::BACK);
    // The same point and the same key now count, which shows that the zeros above came from the
    // window and not from a misplaced button or a deaf probe.
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(probe.keyReleases, 1);
}

TEST_F(PopupTest, CloseTakesTapsAroundItsPictureAndRemovesTheWindowAtOnceWithOneClick) {
    int closes = 0;
    RefPtr<CountingPopup> popup(CountingPopup::create(&closes));
    ASSERT_NE(popup.get(), nullptr);
    scene->addChild(popup.get());
    auto* close = dynamic_cast<Button*>(popup->getWindow()->getChildByName("close"));
    // From the centre, the picture reaches 0.5 of its width and the hit area 0.75. For a picture
    // 40 wide the edges are at 20 and 30: the first tap, at 32, misses, and the second, at 28,
    // hits.
    const Size picture = close->getContentNodes()[0]->getContentSize();
    const Vec2 c = centreOf(close);

    // Beyond the larger hit area: nothing.
    tapAt(c + Vec2(picture.width * 0.75f + 2, 0));
    EXPECT_EQ(closes, 0);
    // Outside the picture but inside the hit area: closes, through the subclass's override.
    tapAt(c + Vec2(picture.width * 0.7f, picture.height * 0.7f));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(popup->getParent(), nullptr) << "removed within the tap, no frame needed";
    // No sounds were taken before, so this covers both taps: the miss was silent and the close
    // clicked once.
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"click"});
}

TEST_F(PopupTest, AWindowOpenedFromAWindowClosesOnItsOwn) {
    RefPtr<PopupLayer> first(PopupLayer::create("window-title-setting.png", "Setting", 590, true));
    scene->addChild(first.get());
    RefPtr<HelpLayer> second(HelpLayer::create());
    // A child of the first window, not of the scene: closing the first would take this one along,
    // so the inner one has to be closed first to see each go by itself.
    first->addChild(second.get());
    step();

    // The nested window is above the first one's close button too.
    tapOn(first->getWindow()->getChildByName("close"));
    EXPECT_EQ(first->getParent(), scene);
    EXPECT_EQ(second->getParent(), first.get());
    EXPECT_TRUE(takeSounds().empty());

    tapOn(second->getWindow()->getChildByName("close"));
    EXPECT_EQ(second->getParent(), nullptr);
    EXPECT_EQ(first->getParent(), scene);
    // The tap that did nothing while the second window was up now closes the first.
    tapOn(first->getWindow()->getChildByName("close"));
    EXPECT_EQ(first->getParent(), nullptr);
    // One click for each window closed. The blocked tap added none.
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"click", "click"}));
    EXPECT_EQ(probe.began, 0);
}
