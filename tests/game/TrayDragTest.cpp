// The tray piece: what is dealt, the touch handlers' thresholds, turning, previews,
// sliding back and dropping.

#include <cmath>

#include "GameFixture.h"
#include "board/BlockSprite.h"
#include "board/rules/Random.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "pieces/rules/Tray.h"

using namespace engine;

class TrayDragTest : public GameFixture {
protected:
    GameScene* startWith(const std::map<int, int>& board, std::vector<int> tray, int tag = 0) {
        storeBoard(board, std::move(tray), tag);
        GameScene* scene = startGame();
        waitForTray(scene);
        takeSounds();
        return scene;
    }
    GameScene::TrayInfo tray(GameScene* scene) {
        GameScene::TrayInfo info;
        EXPECT_TRUE(scene->trayInfo(&info));
        return info;
    }
    // The dark drop previews on the board.
    static std::vector<int> asVectorOf(GameScene* scene) {
        const auto b = scene->boardNumbers();
        return {b.begin(), b.end()};
    }
    int previews(GameScene* scene) {
        int n = 0;
        for (Node* child : scene->getBoardLayer()->getChildren())
            if (child->getColor() == Color3B::BLACK && child->getOpacity() == 51) ++n;
        return n;
    }
};

TEST_F(TrayDragTest, TheFirstPieceComesFromTheSeededEngines) {
    GameScene* scene = startGame();
    ASSERT_NE(scene, nullptr);
    // The first random-source value seeded the tiles, the second the scene.
    rules::MinStd sceneEngine(777u), tileEngine(12345u);
    const rules::Piece expected = rules::dealPiece(rules::Board{}, 2, sceneEngine, tileEngine);
    GameScene::TrayInfo info = tray(scene);
    EXPECT_EQ(info.nums, expected.nums);
    EXPECT_EQ(info.tag, expected.orientation);
    EXPECT_FLOAT_EQ(info.rotation, static_cast<float>(expected.orientation));
    EXPECT_EQ(scene->getNextBlockNode()->getScale(), 0.f);  // pops in
    advance(0.125f);
    EXPECT_EQ(scene->getNextBlockNode()->getScale(), 1.f);
}

TEST_F(TrayDragTest, TouchesAreRefusedWhileThePieceMoves) {
    storeBoard({}, {3});
    GameScene* scene = startGame();
    const Vec2 home = tray(scene).position;
    // Still popping in: the touch is not taken, so nothing drags.
    touchDown(home.x, home.y);
    touchMove(home.x + 100, home.y + 100);
    step();
    touchMove(home.x + 150, home.y + 150);
    touchUp(home.x + 150, home.y + 150);
    EXPECT_FALSE(tray(scene).dragging);
    EXPECT_EQ(tray(scene).position, home);

    waitForTray(scene);
    touchDown(home.x, home.y);
    touchMove(home.x + 100, home.y);
    EXPECT_TRUE(tray(scene).dragging);
    // Away from the board, then let go: the piece slides back ...
    touchMove(home.x + 300, home.y - 200);
    const Vec2 released = tray(scene).position;
    touchUp(home.x + 300, home.y - 200);
    // ... and cannot be grabbed on its way.
    touchDown(released.x, released.y);
    touchMove(released.x + 50, released.y + 50);
    step();
    touchMove(released.x + 80, released.y + 80);
    EXPECT_NE(tray(scene).position, Vec2(released.x + 80, released.y + 80 + 121));
    touchUp(released.x + 80, released.y + 80);
    advance(0.5f);
    EXPECT_EQ(tray(scene).position, home);
    EXPECT_FALSE(tray(scene).dragging);
}

TEST_F(TrayDragTest, PickUpNeedsMoreThanTwentyPointsOnOneAxis) {
    struct Case { float dx, dy; bool picks; };
    const Case cases[] = {{20, 20, false}, {-20, 0, false}, {20.5f, 0, true}, {0, -21, true}, {-30, 30, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        freshStart();
        GameScene* scene = startWith({}, {2});
        const Vec2 home = tray(scene).position;
        touchDown(home.x, home.y);
        touchMove(home.x + c.dx, home.y + c.dy);
        EXPECT_EQ(tray(scene).dragging, c.picks);
        EXPECT_EQ(tray(scene).position, home);  // the picking move itself does not carry it
        if (c.picks) {
            touchMove(home.x + 200, home.y + 100);
            EXPECT_EQ(tray(scene).position, Vec2(home.x + 200, home.y + 100 + 121));
        }
        touchCancel(home.x + 200, home.y + 100);
    }
}

TEST_F(TrayDragTest, TapsTurnADoubleAndLiftFollowsTheTurn) {
    GameScene* scene = startWith({}, {1, 2}, 0);
    const Vec2 home = tray(scene).position;
    EXPECT_FLOAT_EQ(scene->dragLift(), 121.f);

    touchDown(home.x + 5, home.y - 5);
    touchUp(home.x + 5, home.y - 5);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"rotation"});
    EXPECT_FLOAT_EQ(audio.effects().back().gain, 0.6f);
    // A second tap during the turn is refused.
    touchDown(home.x, home.y);
    touchUp(home.x, home.y);
    EXPECT_TRUE(takeSounds().empty());
    advance(1.f / 12.f);
    EXPECT_FLOAT_EQ(tray(scene).rotation, 60.f);
    EXPECT_EQ(tray(scene).tag, 0);  // the tag keeps the dealt orientation
    EXPECT_FLOAT_EQ(scene->dragLift(), 162.f);
    // Digits stay upright.
    for (Node* child : scene->getNextBlockNode()->getChildren())
        EXPECT_FLOAT_EQ(static_cast<BlockSprite*>(child)->getNumSprite()->getRotation(), -60.f);

    for (int i = 0; i < 2; ++i) {
        touchDown(home.x, home.y);
        touchUp(home.x, home.y);
        advance(1.f / 12.f);
    }
    EXPECT_FLOAT_EQ(tray(scene).rotation, 180.f);
    EXPECT_FLOAT_EQ(scene->dragLift(), 121.f);
    EXPECT_EQ(tray(scene).position, home);

    // An 8 in a turning double blinks out for the turn.
    freshStart();
    scene = startWith({}, {8, 3}, 0);
    touchDown(home.x, home.y);
    touchUp(home.x, home.y);
    step();
    auto* eight = static_cast<BlockSprite*>(scene->getNextBlockNode()->getChildren().front());
    ASSERT_EQ(eight->getNum(), 8);
    EXPECT_FALSE(eight->isVisible());
    advance(1.f / 12.f);
    EXPECT_TRUE(eight->isVisible());

    // A single never turns.
    freshStart();
    scene = startWith({}, {4});
    touchDown(home.x, home.y);
    touchUp(home.x, home.y);
    advance(0.2f);
    EXPECT_FLOAT_EQ(tray(scene).rotation, 0.f);
    EXPECT_TRUE(takeSounds().empty());
}

TEST_F(TrayDragTest, TheHitAreaReachesHalfACellAroundThePiece) {
    struct Case { float dx, dy; bool grabs; };
    // A single is 108 x 121: the area is 216 x 242 around its centre.
    const Case cases[] = {{107.5f, 0, true}, {108.5f, 0, false}, {0, -120.5f, true}, {0, 121.5f, false},
                          {-100, 110, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        freshStart();
        GameScene* scene = startWith({}, {2});
        const Vec2 home = tray(scene).position;
        touchDown(home.x + c.dx, home.y + c.dy);
        touchMove(home.x + c.dx + 50, home.y + c.dy + 50);
        EXPECT_EQ(tray(scene).dragging, c.grabs);
        touchCancel(home.x, home.y);
    }

    // A double turned to 120 is 324 x 242 in its own frame; the area turns with it, so
    // 150 to the right of the centre is off it while (-75, -130), its own (150, 0), is on.
    const Case turned[] = {{-75.f, -129.9f, true}, {150.f, 0.f, false}};
    for (const Case& c : turned) {
        SCOPED_TRACE(testing::Message() << "turned " << c.dx << "," << c.dy);
        freshStart();
        GameScene* scene = startWith({}, {1, 2}, 120);
        const Vec2 home = tray(scene).position;
        touchDown(home.x + c.dx, home.y + c.dy);
        touchMove(home.x + c.dx + 50, home.y + c.dy + 50);
        EXPECT_EQ(tray(scene).dragging, c.grabs);
        touchCancel(home.x, home.y);
    }
}

TEST_F(TrayDragTest, TouchingThePieceDisarmsTheHammer) {
    GameScene* scene = startWith({{5, 1}}, {2});
    scene->breakMode(true);
    EXPECT_TRUE(scene->isBreakModeOn());
    const Vec2 home = tray(scene).position;
    touchDown(home.x, home.y);
    EXPECT_FALSE(scene->isBreakModeOn());
    touchUp(home.x, home.y);
}

TEST_F(TrayDragTest, InvalidDropsSlideBackAndValidOnesPlace) {
    GameScene* scene = startWith({{0, 3}}, {1, 2}, 0);
    const Vec2 home = tray(scene).position;

    // Over a filled cell: no preview, and the piece slides home.
    ASSERT_TRUE(dragTo(scene, {1, 2}));
    EXPECT_EQ(previews(scene), 2);
    Vec2 filled;
    ASSERT_TRUE(scene->dragEndFor({0, 1}, &filled));
    touchMove(filled.x, filled.y);
    EXPECT_EQ(previews(scene), 0);
    touchUp(filled.x, filled.y);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"movecancel"});
    EXPECT_FLOAT_EQ(audio.effects().back().gain, 0.6f);
    const Vec2 from = tray(scene).position;
    const float seconds = from.distance(home) / 108.f * 0.5f / 24.f;
    EXPECT_TRUE(tray(scene).dragging);
    advance(seconds - 1.f / 60.f);
    EXPECT_NE(tray(scene).position, home);
    step(2);
    EXPECT_EQ(tray(scene).position, home);
    EXPECT_FALSE(tray(scene).dragging);
    EXPECT_EQ(asVectorOf(scene), boardWith({{0, 3}}));

    // One tile off the board.
    Vec2 off;
    ASSERT_TRUE(scene->dragEndFor({15, 16}, &off));
    ASSERT_TRUE(dragTo(scene, {15, 16}));
    touchMove(off.x - 108, off.y);
    EXPECT_EQ(previews(scene), 0);
    touchUp(off.x - 108, off.y);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"movecancel"});
    advance(1.f);

    // Over free cells: placed in tile order, then the next piece.
    ASSERT_TRUE(dropOn(scene, {1, 2}));
    EXPECT_EQ(asVectorOf(scene), boardWith({{0, 3}, {1, 1}, {2, 2}}));
    EXPECT_EQ(takeSounds(), (std::vector<std::string>{"newblock", "moveend"}));
    EXPECT_EQ(previews(scene), 0);
    EXPECT_TRUE(scene->trayInfo(nullptr));
}

TEST_F(TrayDragTest, APlacedEightKeepsGlowing) {
    GameScene* scene = startWith({}, {8});
    ASSERT_TRUE(dropOn(scene, {18}));
    BlockSprite* tile = scene->getBlocks()[18].tile;
    ASSERT_NE(tile, nullptr);
    EXPECT_FLOAT_EQ(tile->getNumSprite()->getRotation(), 0.f);
    ASSERT_GE(tile->getNumSprite()->getChildCount(), 1u);
    Node* light = tile->getNumSprite()->getChildren().front()->getChildren().front();
    const float before = light->getRotation();
    advance(0.5f);
    EXPECT_NEAR(light->getRotation() - before, 30.f, 1.f);  // 60 degrees a second
}
