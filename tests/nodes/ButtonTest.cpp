/*
 * Sends touches through the event dispatcher by id and position and checks when a Button fires,
 * when it lets the touch pass, and how it lays out its parts. The fixture puts one button inside a
 * holder node and a counting listener behind it. Together, fired and belowBegan tell who received
 * a touch: a press the button takes is swallowed and never reaches the listener. Each press must
 * be followed by an end or a cancel before the same id is used again.
 */
#include "NodeTestSupport.h"

#include "engine/Button.h"
#include "engine/EventListener.h"
#include "engine/Sprite.h"

using namespace nodetest;

class ButtonTest : public NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        // A parent of its own lets a test hide or empty the branch above the button without
        // touching the scene.
        holder = Node::create();
        scene->addChild(holder);
        button = Button::create();
        ASSERT_NE(button, nullptr);
        button->setPreferredSize(Size(100, 50));
        button->setPosition(200, 300);  // covers 150..250 x 275..325
        button->addTouchUpInsideHandler([this](Ref* sender, Button::EventType event) {
            EXPECT_EQ(sender, button);
            EXPECT_EQ(event, Button::EventType::TOUCH_UP_INSIDE);
            ++fired;
        });
        holder->addChild(button);
        // Whatever lies beneath the button on screen.
        below = TouchListener::create();
        below->onTouchBegan = [this](Touch*, Event*) {
            ++belowBegan;
            return true;
        };
        // Priority 10 places this listener after the button's own, so it hears a press only when
        // the button declines it.
        events()->addFixedPriorityListener(below, 10);
    }

    Node* holder = nullptr;
    Button* button = nullptr;
    TouchListener* below = nullptr;
    int fired = 0;
    int belowBegan = 0;
};

TEST_F(ButtonTest, FiresOnlyForATouchThatBeganAndEndedInside) {
    enum Kind { Down, Move, Up, Cancel };
    struct Op {
        Kind kind;
        float x, y;
    };
    struct Case {
        const char* what;
        std::vector<Op> ops;
        int fired;
        int belowBegan;
    };
    // The edge case presses on one corner and releases on the opposite one, so the border counts
    // as inside. Leaving the button does not end the press: only the release point decides, as
    // long as the touch began inside. A touch that began outside stays with the listener below
    // even when it slides onto the button.
    const Case cases[] = {
        {"tap inside", {{Down, 200, 300}, {Up, 200, 300}}, 1, 0},
        {"tap on the edge", {{Down, 250, 325}, {Up, 150, 275}}, 1, 0},
        {"slide within", {{Down, 160, 290}, {Move, 240, 310}, {Up, 240, 310}}, 1, 0},
        {"moved out and released", {{Down, 200, 300}, {Move, 300, 300}, {Up, 300, 300}}, 0, 0},
        {"out and back in", {{Down, 200, 300}, {Move, 300, 300}, {Move, 210, 300}, {Up, 210, 300}}, 1, 0},
        {"began outside", {{Down, 100, 300}, {Move, 200, 300}, {Up, 200, 300}}, 0, 1},
        {"cancelled", {{Down, 200, 300}, {Cancel, 200, 300}}, 0, 0},
    };
    for (const Case& c : cases) {
        fired = belowBegan = 0;
        for (const Op& op : c.ops) {
            const Vec2 p(op.x, op.y);
            switch (op.kind) {
                case Down: events()->handleTouchBegan(0, p); break;
                case Move: events()->handleTouchMoved(0, p); break;
                case Up: events()->handleTouchEnded(0, p); break;
                case Cancel: events()->handleTouchCancelled(0, p); break;
            }
            // The highlight must follow the press at once: on at (200, 300), off at (100, 300),
            // which is outside.
            if (op.kind == Down) {
                EXPECT_EQ(button->isHighlighted(), button->hitTest(p)) << c.what;
            }
        }
        EXPECT_EQ(fired, c.fired) << c.what;
        EXPECT_EQ(belowBegan, c.belowBegan) << c.what;  // swallowed when it began inside
        EXPECT_FALSE(button->isHighlighted()) << c.what;
    }
}

TEST_F(ButtonTest, DisabledOrHiddenButtonsTakeNoTouch) {
    // Resets both counters first, so each tap is judged alone: one of the two ends at 1 and the
    // other at 0.
    auto tap = [this] {
        fired = belowBegan = 0;
        events()->handleTouchBegan(0, Vec2(200, 300));
        events()->handleTouchEnded(0, Vec2(200, 300));
    };
    struct Case {
        const char* what;
        std::function<void(bool)> set;  // true: block, false: restore
    };
    const Case cases[] = {
        {"disabled", [this](bool on) { button->setEnabled(!on); }},
        {"hidden", [this](bool on) { button->setVisible(!on); }},
        {"parent hidden", [this](bool on) { holder->setVisible(!on); }},
        {"removed", [this](bool on) {
             if (on) {
                 // Removal drops the parent's reference, so this one keeps the button alive while
                 // it is detached. It is given back only after addChild has taken a new one. Every
                 // set(true) therefore needs its set(false), or the count no longer balances.
                 button->retain();
                 button->removeFromParent();
             } else {
                 holder->addChild(button);  // back with a fresh listener
                 button->release();
             }
         }},
    };
    for (const Case& c : cases) {
        c.set(true);
        tap();
        EXPECT_EQ(fired, 0) << c.what;
        EXPECT_EQ(belowBegan, 1) << c.what;  // the touch goes on to what is beneath
        c.set(false);
        tap();
        EXPECT_EQ(fired, 1) << c.what;
        EXPECT_EQ(belowBegan, 0) << c.what;

        // Becoming blocked while held: the release does nothing.
        fired = 0;
        // The button accepts this press while it is still usable and is blocked before the
        // release, so the state has to be looked at again, or the listener be gone, when the touch
        // ends.
        events()->handleTouchBegan(0, Vec2(200, 300));
        c.set(true);
        events()->handleTouchEnded(0, Vec2(200, 300));
        EXPECT_EQ(fired, 0) << c.what;
        c.set(false);
    }
    EXPECT_TRUE(button->isEnabled());
}

// The small button covers 180..220 x 280..320, wholly within the fixture's button, so both lie
// under the same touch. It is added to the scene after the holder and so stands in front.
TEST_F(ButtonTest, TopmostButtonWinsAndHandlersMayRemoveIt) {
    Button* top = Button::create();
    top->setPreferredSize(Size(40, 40));
    top->setPosition(200, 300);
    int topFired = 0;
    top->setTouchUpInsideCallback([&](Ref* sender, Button::EventType) {
        ++topFired;
        // The button leaves the scene from inside its own callback, while the dispatcher is still
        // handling the release.
        static_cast<Node*>(sender)->removeFromParent();  // closing a window from its button
    });
    scene->addChild(top);
    events()->handleTouchBegan(0, Vec2(200, 300));
    events()->handleTouchEnded(0, Vec2(200, 300));
    EXPECT_EQ(topFired, 1);
    EXPECT_EQ(fired, 0);
    // The pointer may still be read here, since the button is released only by the step below;
    // after that it must not be used.
    EXPECT_EQ(top->getParent(), nullptr);
    step();  // the removed button is released here
    // With the front button gone, the same tap reaches the one behind it, which shows that the
    // removed listener no longer swallows touches.
    events()->handleTouchBegan(0, Vec2(200, 300));
    events()->handleTouchEnded(0, Vec2(200, 300));
    EXPECT_EQ(topFired, 1);
    EXPECT_EQ(fired, 1);
}

TEST_F(ButtonTest, LayoutCentresBackgroundTitleAndContent) {
    loadSheet();
    Button* b = Button::create("plain", Rect(2, 2, 16, 8));
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->getBackground(), nullptr);
    EXPECT_EQ(b->getContentSize(), Size(20, 12));  // the background's own size

    Sprite* icon = Sprite::createWithFrameName("turned");
    b->addContentNode(icon);
    b->setTitleText("OK");
    ASSERT_NE(b->getTitleLabel(), nullptr);
    EXPECT_EQ(b->getTitleText(), "OK");
    b->setTitleFontSize(44);
    EXPECT_EQ(b->getTitleLabel()->getFontSize(), 44.f);
    b->setPreferredSize(Size(300, 90));
    EXPECT_EQ(b->getBackground()->getContentSize(), Size(300, 90));
    for (Node* n : {static_cast<Node*>(b->getBackground()), static_cast<Node*>(icon),
                    static_cast<Node*>(b->getTitleLabel())}) {
        // Takes each part's anchor point to world space and back into the button's space, so the
        // check holds wherever the button stands. The expected point is half of 300 x 90.
        EXPECT_TRUE(near(b->convertToNodeSpace(n->convertToWorldSpace(n->getAnchorPointInPoints())), Vec2(150, 45)));
    }

    // Without a background the button is as big as its content; a missing frame means none.
    Button* bare = Button::create("missing.png");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->getBackground(), nullptr);
    bare->addContentNode(Sprite::createWithFrameName("plain"));
    // With no preferred size set, the size comes from the added sprite, whose frame is 20 x 12.
    EXPECT_EQ(bare->getContentSize(), Size(20, 12));

    // The pressed look scales the face, not the hit area.
    scene->addChild(b);
    b->setPosition(400, 400);
    events()->handleTouchBegan(1, Vec2(400, 400));
    EXPECT_TRUE(b->isHighlighted());
    // At (400, 400) the button covers 250..550 x 355..445, so this point lies one unit inside the
    // corner. An area that shrank with the pressed face would miss it.
    EXPECT_TRUE(b->hitTest(Vec2(549, 444)));
    events()->handleTouchCancelled(1, Vec2(400, 400));
    EXPECT_FALSE(b->isHighlighted());
}
