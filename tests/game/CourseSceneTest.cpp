// The tutorial: the scripted moves and their refusals, the fingers, the veil, the back key,
// the saved board and the hand-over to a play scene.

#include <algorithm>
#include <cmath>
#include <string>

#include "GameFixture.h"
#include "board/BlockSprite.h"
#include "engine/ClippingNode.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/Layer.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "pieces/PieceTray.h"
#include "tutorial/CourseScene.h"

using namespace engine;

class CourseSceneTest : public GameFixture {
protected:
    CourseScene* startCourse() {
        CourseScene* scene = CourseScene::create();
        if (!scene) return nullptr;
        runScene(scene);
        waitForTray(scene->getTray());
        return scene;
    }
    static PieceTray::TrayInfo tray(CourseScene* scene) {
        PieceTray::TrayInfo info;
        EXPECT_TRUE(scene->getTray()->trayInfo(&info));
        return info;
    }
    static std::vector<int> numbers(CourseScene* scene) {
        const auto b = scene->boardNumbers();
        return {b.begin(), b.end()};
    }
    static int previews(CourseScene* scene) {
        int n = 0;
        for (Node* child : scene->getBoardLayer()->getChildren())
            if (child->getColor() == Color3B::BLACK && child->getOpacity() == 51) ++n;
        return n;
    }
    // Drags the piece so that its centre ends over `cells`' centre whatever its turn can
    // cover, then lets go.
    void dropCentreOn(CourseScene* scene, const std::vector<int>& cells, Vec2 grab = Vec2::ZERO) {
        const rules::Point c = rules::pieceCentreFor(cells);
        const Vec2 target = scene->getBoardLayer()->convertToWorldSpace(Vec2(c.x, c.y));
        const Vec2 at = tray(scene).position + grab;
        touchDown(at.x, at.y);
        touchMove(at.x + 30.f, at.y + 30.f);
        step();
        const Vec2 end(target.x, target.y - scene->getTray()->dragLift());
        touchMove(end.x, end.y);
        step();
        touchUp(end.x, end.y);
    }
    // Steps until the piece is home and still again.
    void settleTray(CourseScene* scene) {
        for (int i = 0; i < 120 && scene->getTray()->getNextBlockNode() &&
                        scene->getTray()->getNextBlockNode()->getRunningActionCount() > 0;
             ++i)
            step();
    }
};

TEST_F(CourseSceneTest, EachMoveTakesItsPieceOnlyOnItsTargets) {
    CourseScene* scene = startCourse();
    ASSERT_NE(scene, nullptr);
    struct Move {
        std::vector<int> targets;
        std::vector<int> nums;
        std::vector<int> elsewhere;  // free cells that show previews but refuse the drop
        std::vector<int> boardAfter;
    };
    const Move moves[] = {
        {{18}, {1}, {17}, boardWith({{18, 1}})},
        // Two equal tiles side by side are no group: nothing merges.
        {{19}, {1}, {24}, boardWith({{18, 1}, {19, 1}})},
        {{12}, {2}, {11}, boardWith({{18, 1}, {19, 1}, {12, 2}})},
    };
    for (size_t k = 0; k < std::size(moves); ++k) {
        const Move& m = moves[k];
        SCOPED_TRACE("move " + std::to_string(k));
        EXPECT_EQ(scene->getCourseStep(), k + 1);
        EXPECT_EQ(scene->getTargetCells(), m.targets);
        EXPECT_EQ(tray(scene).nums, m.nums);
        Node* piece = scene->getTray()->getNextBlockNode();
        EXPECT_EQ(piece->getLocalZOrder(), CourseScene::kTrayZ);
        ASSERT_NE(scene->getDragFinger(), nullptr);
        EXPECT_EQ(scene->getTapHint(), nullptr);
        takeSounds();

        // Elsewhere: the previews show, the drop slides back, the finger hides meanwhile.
        const Vec2 home = tray(scene).position;
        ASSERT_TRUE(dragTo(scene->getTray(), m.elsewhere));
        EXPECT_EQ(previews(scene), 1);
        EXPECT_FALSE(scene->getDragFinger()->isVisible());
        Vec2 end;
        ASSERT_TRUE(scene->getTray()->dragEndFor(m.elsewhere, &end));
        touchUp(end.x, end.y);
        EXPECT_EQ(previews(scene), 0);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"movecancel"});
        EXPECT_EQ(piece->getLocalZOrder(), PieceTray::kDraggingZ);
        settleTray(scene);
        EXPECT_EQ(tray(scene).position, home);
        EXPECT_EQ(piece->getLocalZOrder(), CourseScene::kTrayZ);
        EXPECT_TRUE(scene->getDragFinger()->isVisible());
        EXPECT_EQ(numbers(scene), k == 0 ? boardWith({}) : moves[k - 1].boardAfter);

        // On the target: placed, and the next move is set up at once.
        ASSERT_TRUE(dropOn(scene->getTray(), m.targets));
        EXPECT_EQ(numbers(scene), m.boardAfter);
        EXPECT_EQ(takeSounds(), (std::vector<std::string>{"newblock", "moveend"}));
        waitForTray(scene->getTray());
    }
    EXPECT_EQ(scene->getCourseStep(), 4u);
    EXPECT_EQ(tray(scene).nums, (std::vector<int>{2, 1}));
    EXPECT_EQ(tray(scene).tag, 180);
    EXPECT_TRUE(scene->getBoardLayer()->getBlocks()[18].tile && scene->getBoardLayer()->getBlocks()[19].tile);
}

TEST_F(CourseSceneTest, TheLastMoveWantsATurnThenMergesTwiceAndHandsOver) {
    // Whatever game was saved before is replaced.
    storeBoard({{0, 5}, {1, 6}}, {3}, 0, 900);
    CourseScene* scene = startCourse();
    ASSERT_NE(scene, nullptr);
    for (int cell : {18, 19, 12}) {
        ASSERT_TRUE(dropOn(scene->getTray(), {cell}));
        waitForTray(scene->getTray());
    }
    ASSERT_NE(scene->getTapHint(), nullptr);
    EXPECT_EQ(scene->getDragFinger(), nullptr);
    takeSounds();

    // Lying in a row the double cannot cover the diagonal 11 - 17: grabbed beside the tap
    // hint and let go there, it comes back.
    EXPECT_FALSE(scene->getTray()->dragEndFor({11, 17}, nullptr));
    dropCentreOn(scene, {11, 17}, Vec2(150.f, 0.f));
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"movecancel"});
    settleTray(scene);
    EXPECT_EQ(scene->getTray()->getNextBlockNode()->getLocalZOrder(), CourseScene::kTrayZ);
    EXPECT_EQ(numbers(scene), boardWith({{18, 1}, {19, 1}, {12, 2}}));

    // A touch that leaves the hint before it ends does not turn the piece.
    const Vec2 home = tray(scene).position;
    touchDown(home.x, home.y);
    touchUp(home.x + 200.f, home.y + 200.f);
    step();
    EXPECT_FLOAT_EQ(tray(scene).rotation, 180.f);
    ASSERT_NE(scene->getTapHint(), nullptr);

    // The tap on the hint turns it in 0.125 s and the finger shows the drag instead.
    tap(home.x, home.y);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"rotation"});
    EXPECT_FLOAT_EQ(audio.effects().back().gain, 0.6f);
    EXPECT_EQ(scene->getTapHint(), nullptr);
    ASSERT_NE(scene->getDragFinger(), nullptr);
    frameLoop()->step(0.1f);
    EXPECT_LT(tray(scene).rotation, 240.f - 1.f);
    frameLoop()->step(0.03f);
    EXPECT_FLOAT_EQ(tray(scene).rotation, 240.f);
    for (Node* tile : scene->getTray()->getNextBlockSprites())
        EXPECT_FLOAT_EQ(static_cast<BlockSprite*>(tile)->getNumSprite()->getRotation(), -240.f);

    // The 1s flow into 17, then the 2s into 11; each raise sounds "combo1", and the scene
    // saves and hands over.
    ASSERT_TRUE(dropOn(scene->getTray(), {11, 17}));
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"moveend"});
    EXPECT_EQ(scene->getHintLayer(), nullptr);
    EXPECT_EQ(numbers(scene), boardWith({{18, 1}, {19, 1}, {12, 2}, {11, 2}, {17, 1}}));
    // The target stays at its own draw order while the others flow into it.
    BlockSprite* target = scene->getBoardLayer()->getBlocks()[17].tile;
    ASSERT_NE(target, nullptr);
    step();
    EXPECT_EQ(target->getLocalZOrder(), 0);
    EXPECT_EQ(scene->getBoardLayer()->getBlocks()[18].tile->getLocalZOrder(), 88);

    const std::string expectedRecord =
        "0|0|0|0|0|0||0,0,0,0,0,0,0,0,0,0,0,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,";
    GameScene* game = nullptr;
    for (int i = 0; i < 180 && !game; ++i) {
        step();
        game = dynamic_cast<GameScene*>(frameLoop()->getRunningScene());
    }
    ASSERT_NE(game, nullptr);
    std::vector<std::string> combos;
    for (const std::string& s : takeSounds())
        if (s.rfind("combo", 0) == 0) combos.push_back(s);
    EXPECT_EQ(combos, (std::vector<std::string>{"combo1", "combo1"}));
    EXPECT_EQ(savedRecord(), expectedRecord);

    const auto board = game->boardNumbers();
    EXPECT_EQ(std::vector<int>(board.begin(), board.end()), boardWith({{11, 3}}));
    EXPECT_EQ(game->getScore(), 0u);
    EXPECT_EQ(game->getComboCount(), 0);
    EXPECT_TRUE(game->trayInfo(nullptr));
    EXPECT_EQ(game->savedGame().carried1, 10);
}

TEST_F(CourseSceneTest, TheFingerDragsAt324PointsASecondAndStartsOver) {
    CourseScene* scene = CourseScene::create();
    ASSERT_NE(scene, nullptr);
    runScene(scene);
    Sprite* finger = scene->getDragFinger();
    ASSERT_NE(finger, nullptr);
    EXPECT_EQ(finger->getAnchorPoint(), Vec2(0.141f, 0.887f));
    EXPECT_EQ(finger->getGlobalZOrder(), CourseScene::kFingerZ);
    EXPECT_EQ(finger->getParent(), scene->getHintLayer());

    const Vec2 from = tray(scene).position;
    const Vec2 to = scene->getBoardLayer()->cellWorldCentre(18);
    const auto world = [&] { return finger->getParent()->convertToWorldSpace(finger->getPosition()); };
    EXPECT_EQ(world(), from);
    const float travel = from.distance(to) / 324.f;
    const float blink = 1.f / 24.f;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        frameLoop()->step(travel / 2);
        EXPECT_NEAR(world().distance(from + (to - from) / 2.f), 0.f, 0.01f);
        frameLoop()->step(travel / 2);
        EXPECT_NEAR(world().distance(to), 0.f, 0.01f);
        frameLoop()->step(blink * 0.9f);
        EXPECT_NEAR(world().distance(to), 0.f, 0.01f);  // rests on the cell
        frameLoop()->step(blink * 0.2f);
        EXPECT_EQ(world(), from);  // jumps back
        frameLoop()->step(blink * 0.8f);
        EXPECT_EQ(world(), from);  // and waits there
        frameLoop()->step(blink * 0.1f);
    }
}

TEST_F(CourseSceneTest, TheVeilIsDrawnOnceWithItsHolesOnTheCells) {
    CourseScene* scene = CourseScene::create();
    ASSERT_NE(scene, nullptr);
    runScene(scene);
    // The layers between board and piece: board 0 < veil 1 < spin 8 < piece 9.
    ASSERT_NE(scene->getHintLayer(), nullptr);
    EXPECT_EQ(scene->getHintLayer()->getLocalZOrder(), CourseScene::kHintZ);
    EXPECT_EQ(scene->getHintLayer()->getParent(), scene);
    EXPECT_EQ(scene->getBoardLayer()->getLocalZOrder(), 0);

    const Size win = frameLoop()->getVisibleSize();
    for (int cell : {18, 19, 12}) {
        waitForTray(scene->getTray());
        ASSERT_TRUE(dropOn(scene->getTray(), {cell})) << cell;
    }
    // The last move's veil: its texture is the last drawing sent before the frame.
    RenderTexture* veil = scene->getVeil();
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->getDrawCount(), 1);
    EXPECT_EQ(veil->getSprite()->getOpacity(), CourseScene::kVeilOpacity);
    EXPECT_EQ(veil->getParent(), scene->getHintLayer());
    const Vec2 centre = veil->getParent()->convertToWorldSpace(veil->getPosition());
    EXPECT_EQ(centre, Vec2(win.width / 2, win.height / 2));
    // Where the texture's (0, 0) lands on the screen.
    const Vec2 corner = centre - Vec2(veil->getContentSize().width / 2, veil->getContentSize().height / 2);

    // The back end holds the last frame and, after it, what was drawn into the texture.
    const std::vector<DrawCommand>& all = backend()->lastFrameCommands();
    const auto begin = std::find_if(all.begin(), all.end(), [&](const DrawCommand& c) {
        return c.type == CommandType::TargetBegin && c.texture == veil->getTexture();
    });
    ASSERT_NE(begin, all.end());
    const std::vector<DrawCommand> sent(begin, all.end());
    ASSERT_GE(sent.size(), 3u);
    ASSERT_EQ(sent[1].type, CommandType::ClipBegin);
    EXPECT_TRUE(sent[1].inverted);
    EXPECT_FLOAT_EQ(sent[1].alphaThreshold, 0.99f);
    SpriteFrame* square = SpriteFrameCache::getInstance()->findFrame("game-square-bg.png");
    ASSERT_NE(square, nullptr);
    std::vector<int> holes;
    size_t i = 2;
    for (; i < sent.size() && sent[i].type == CommandType::Quad; ++i) {
        const DrawCommand& q = sent[i];
        EXPECT_EQ(q.texture, square->getTexture());
        const Vec2 mid = (q.vertices[0].position + q.vertices[2].position) / 2.f + corner;
        holes.push_back(scene->getBoardLayer()->getBlockIndex(scene->getBoardLayer()->convertToNodeSpace(mid)));
        EXPECT_LT(mid.distance(scene->getBoardLayer()->cellWorldCentre(holes.back())), 1e-3f) << holes.back();
    }
    EXPECT_EQ(holes, (std::vector<int>{18, 19, 12, 17, 11}));
    ASSERT_LT(i + 1, sent.size());
    EXPECT_EQ(sent[i].type, CommandType::ClipContent);
    // Black over the whole screen as the texture shows it.
    const DrawCommand& black = sent[i + 1];
    EXPECT_EQ(black.texture, nullptr);
    EXPECT_EQ(black.vertices[0].color, Color4B(0, 0, 0, 255));
    EXPECT_LE(black.vertices[0].position.x + corner.x, 0.f);
    EXPECT_LE(black.vertices[0].position.y + corner.y, 0.f);
    EXPECT_GE(black.vertices[2].position.x + corner.x, win.width);
    EXPECT_GE(black.vertices[2].position.y + corner.y, win.height);
}

TEST_F(CourseSceneTest, KeysAreStoppedWhileAMoveIsShown) {
    CourseScene* scene = startCourse();
    ASSERT_NE(scene, nullptr);
    // A listener behind the tutorial's would see any key that got through.
    int seen = 0;
    auto* behind = KeyListener::create();
    behind->onKeyPressed = [&](KeyCode, Event*) { ++seen; };
    behind->onKeyReleased = [&](KeyCode, Event*) { ++seen; };
    frameLoop()->getEventDispatcher()->addFixedPriorityListener(behind, 1);
    key(KeyCode::BACK);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(frameLoop()->getRunningScene(), scene);
    EXPECT_EQ(scene->getCourseStep(), 1u);
    EXPECT_TRUE(scene->getTray()->trayInfo(nullptr));
    frameLoop()->getEventDispatcher()->removeListener(behind);
}
