// How often the play scene draws while the player does nothing (stepped clock):
// a waiting single changes nothing, a double's spin indicator and a glowing 8's
// light each turn 24 times a second, and in the same frames when both are shown; and
// a touch is answered on the next frame.
#include <gtest/gtest.h>

#include "GameFixture.h"
#include "engine/FrameLoop.h"
#include "engine/Label.h"
#include "engine/Layer.h"

using namespace engine;

namespace {

class StillScreenTest : public GameFixture {};

}  // namespace

TEST_F(StillScreenTest, FramesDrawnInTenSecondsOfEachStillScreen) {
    struct Case {
        const char* screen;
        std::map<int, int> board;
        std::vector<int> tray;
        bool window;
        unsigned long long frames;
    };
    const std::map<int, int> few{{0, 1}, {1, 2}, {5, 3}, {9, 4}, {20, 6}};
    std::map<int, int> withEight = few;
    withEight[12] = 8;
    std::map<int, int> sixEights = few;
    for (int cell : {3, 12, 16, 24, 27, 33}) sixEights[cell] = 8;
    const Case cases[] = {
        {"a single waits", few, {3}, false, 0},
        {"a double waits", few, {2, 3}, false, 240},
        {"a glowing 8 on the board", withEight, {3}, false, 240},
        {"glowing 8s beside a waiting double", sixEights, {2, 3}, false, 240},
        {"a window over a waiting single", few, {3}, true, 0},
    };
    for (const Case& c : cases) {
        freshStart();
        storeBoard(c.board, c.tray);
        GameScene* scene = startGame();
        ASSERT_NE(scene, nullptr) << c.screen;
        if (c.window) {
            scene->addChild(ColorLayer::create(Color4B(0, 0, 0, 150)), 100);
            if (Label* title = Label::create("Paused", "HelveticaNeue-Medium", 60))
                scene->addChild(title, 101);
        }
        waitForTray(scene);
        step(60);  // the spin indicator's fade-in is over
        const unsigned long long drawn = frameLoop()->getFramesDrawn();
        step(600);
        EXPECT_EQ(frameLoop()->getFramesDrawn() - drawn, c.frames) << c.screen;
    }
}

TEST_F(StillScreenTest, ATouchOnAStillScreenIsAnsweredOnTheNextFrame) {
    storeBoard({{0, 1}}, {3});
    GameScene* scene = startGame();
    ASSERT_NE(scene, nullptr);
    waitForTray(scene);
    step(30);
    const unsigned long long drawn = frameLoop()->getFramesDrawn();
    // Picking the piece up past the drag threshold lifts it: that frame is drawn.
    Vec2 at = scene->getNextBlockNode()->getPosition();
    touchDown(at.x, at.y);
    touchMove(at.x, at.y + 40.f);
    step();
    EXPECT_EQ(frameLoop()->getFramesDrawn(), drawn + 1);
    touchUp(at.x, at.y + 40.f);
}
