// Moves through the scene: placing a piece by touch, the merge animation's timing,
// chains, explosions, the full-board latch.

#include <algorithm>
#include <cmath>

#include "GameFixture.h"
#include "app/GameApp.h"
#include "board/BlockSprite.h"
#include "board/rules/Merge.h"
#include "engine/EventDispatcher.h"
#include "engine/FrameLoop.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {

// boardWith builds a vector while the scene returns a fixed array; EXPECT_EQ needs both sides in
// one type.
std::vector<int> asVector(const std::array<int, 37>& board) { return {board.begin(), board.end()}; }

}  // namespace

class MergeSceneTest : public GameFixture {};

TEST_F(MergeSceneTest, ALineOfThreeSlidesMeltsAndPaysOnTime) {
    storeBoard({{1, 2}, {2, 2}}, {2});
    GameScene* scene = startGame();
    ASSERT_NE(scene, nullptr);
    waitForTray(scene);
    takeSounds();

    ASSERT_TRUE(dropOn(scene, {0}));
    EXPECT_EQ(asVector(scene->boardNumbers()), boardWith({{0, 2}, {1, 2}, {2, 2}}));
    // The tray stays empty while the move resolves; the next piece arrives after the payout, as
    // the end of this test checks.
    EXPECT_FALSE(scene->trayInfo(nullptr));
    EXPECT_TRUE(scene->isMoveResolving());
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"moveend"});
    const auto& blocks = scene->getBlocks();
    // The target is drawn above the sliding tile (99 over 88), so the slider passes beneath it.
    // Both values are temporary: the target is back at 0 once the step is done.
    EXPECT_EQ(blocks[0].tile->getLocalZOrder(), 99);
    EXPECT_EQ(blocks[2].tile->getLocalZOrder(), 88);
    // While it slides, the tile shows its connector instead of its number.
    EXPECT_TRUE(blocks[2].tile->getExtSprite()->isVisible());
    EXPECT_FALSE(blocks[2].tile->getNumSprite()->isVisible());

    // The far tile slides one cell in 0.125 s.
    step(7);
    // Seven frames of 1/60 s make 0.117 s, just short of the slide's 0.125 s. The eighth, at 0.133
    // s, ends it, so nothing may be counted yet.
    EXPECT_EQ(scene->getComboCount(), 0);
    EXPECT_EQ(asVector(scene->boardNumbers()), boardWith({{0, 2}, {1, 2}, {2, 2}}));
    step(1);
    // The melt has begun and the step finished at its start: the board holds the step's
    // result while the melting tile is still on screen.
    EXPECT_EQ(asVector(scene->boardNumbers()), boardWith({{0, 3}}));
    EXPECT_EQ(blocks[2].tile, nullptr);
    // `blocks` is a live view of the cells, so it follows the merge: cell 2 is already empty,
    // while cell 1 keeps its tile until the melt ends, although boardNumbers no longer reports it.
    EXPECT_NE(blocks[1].tile, nullptr);
    EXPECT_EQ(scene->getComboCount(), 1);
    // Three 2s are worth 3 x 2 = 6. The points are held back as combo points and reach the score
    // when the whole move is over.
    EXPECT_EQ(scene->getComboPoints(), 6u);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"combo1"});
    EXPECT_EQ(blocks[0].tile->getLocalZOrder(), 0);

    // The melt takes 0.25 s; then the next pass finds nothing and the move pays.
    step(14);
    // Frame 14 of the melt's 15 (0.25 s at 60 frames a second): no payout yet, and the melting
    // tile is still in its cell.
    EXPECT_EQ(scene->getScore(), 0u);
    EXPECT_NE(blocks[1].tile, nullptr);
    step(1);
    EXPECT_EQ(asVector(scene->boardNumbers()), boardWith({{0, 3}}));
    EXPECT_EQ(scene->getScore(), 6u);
    EXPECT_EQ(scene->getComboCount(), 0);
    EXPECT_EQ(scene->getComboPoints(), 0u);
    EXPECT_FALSE(scene->isMoveResolving());
    EXPECT_TRUE(scene->trayInfo(nullptr));
    EXPECT_EQ(scene->getMaxNum(), 3);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"newblock"});
}

TEST_F(MergeSceneTest, MovesEndWithTheRightBoardScoreAndSounds) {
    struct Case {
        const char* name;
        std::map<int, int> board;
        std::vector<int> tray;
        int tag;
        std::vector<int> cells;
        std::map<int, int> after;
        unsigned long long score;
        std::vector<std::string> sounds;
    };
    // The payout is the sum of the steps' points times the number of steps. In the second case
    // three 2s give 6 and three 3s give 9, so (6 + 9) x 2 = 30; in the fourth it is (3 + 9) x 2 =
    // 24. Five 4s give 2 x 12 = 24. Without a merge the next piece comes at once, so "newblock"
    // precedes "moveend" there.
    const Case cases[] = {
        {"a pair does not merge", {{1, 2}}, {2}, 0, {0}, {{0, 2}, {1, 2}}, 0, {"newblock", "moveend"}},
        {"a grown tile joins the next group",
         {{1, 2}, {2, 2}, {4, 3}, {5, 3}}, {2}, 0, {0}, {{0, 4}}, 30,
         {"moveend", "combo1", "combo2", "newblock"}},
        {"three 8s blow up the tiles around the target",
         {{1, 8}, {2, 8}, {4, 1}, {5, 2}, {10, 3}}, {8}, 0, {0}, {{10, 3}}, 35,
         {"moveend", "bomb", "combo1", "newblock"}},
        {"of two groups found together the smaller number goes first",
         {{22, 1}, {28, 1}, {10, 3}, {17, 3}}, {1, 3}, 0, {15, 16}, {{15, 2}, {16, 4}}, 24,
         {"moveend", "combo1", "combo2", "newblock"}},
        {"three 7s make a glowing 8", {{1, 7}, {2, 7}}, {7}, 0, {0}, {{0, 8}}, 21,
         {"moveend", "combo1", "newblock"}},
        {"five 4s pay double",
         {{1, 4}, {2, 4}, {4, 4}, {9, 4}}, {4}, 0, {0}, {{0, 5}}, 24, {"moveend", "combo1", "newblock"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own store: the record and the scores left by the previous game would
        // otherwise carry over into this one.
        freshStart();
        storeBoard(c.board, c.tray, c.tag);
        GameScene* scene = startGame();
        ASSERT_NE(scene, nullptr);
        waitForTray(scene);
        takeSounds();
        const std::vector<int> before = boardWith(c.board);
        ASSERT_TRUE(dropOn(scene, c.cells));
        // Long enough for the longest chain here: two steps of 0.125 s slide and 0.25 s melt, or
        // one step and its explosion.
        advance(4.f);
        EXPECT_EQ(asVector(scene->boardNumbers()), boardWith(c.after));
        EXPECT_EQ(scene->getScore(), c.score);
        EXPECT_EQ(scene->getComboCount(), 0);
        EXPECT_EQ(takeSounds(), c.sounds);
        // Every tile left on the board layer stands in exactly one cell.
        int onBoard = 0;
        for (Node* child : scene->getBoardLayer()->getChildren()) {
            auto* tile = dynamic_cast<BlockSprite*>(child);
            if (!tile) continue;
            ++onBoard;
            // The cell is found from the tile's position and then compared with the cell's own
            // pointer, which catches a tile left behind or standing in the wrong place. A negative
            // index means no cell, so it has to stop the test before it is used.
            const int cell = scene->getBlockIndex(tile->getPosition());
            ASSERT_GE(cell, 0);
            EXPECT_EQ(scene->getBlocks()[cell].tile, tile);
            EXPECT_EQ(tile->getLocalZOrder(), 0);
            // An 8 carries two extra children on its number sprite, its glow; other numbers carry
            // none. The case of three 7s ends with such a tile.
            EXPECT_EQ(tile->getNumSprite()->getChildCount(), tile->getNum() == 8 ? 2u : 0u);
        }
        // Together with the loop this rules out both stray tiles on the layer and numbers without
        // a tile.
        EXPECT_EQ(onBoard, static_cast<int>(rules::occupiedCells(scene->boardNumbers()).size()));
        // The scene and the rules agree on the outcome.
        rules::Board start{};
        std::copy(before.begin(), before.end(), start.begin());
        // resolveMove expects the piece to be on the board already. Tray number i goes to cell i
        // of the list: {1, 3} on {15, 16} puts the 1 on 15 and the 3 on 16.
        for (size_t i = 0; i < c.cells.size(); ++i) start[c.cells[i]] = c.tray[i];
        const rules::MoveResult expected = rules::resolveMove(start, c.cells);
        EXPECT_EQ(scene->boardNumbers(), expected.board);
        EXPECT_EQ(scene->getScore(), expected.payout);
        // maxNum saw every number that stood on the board, never lowered.
        const int highest = std::max({2, *std::max_element(before.begin(), before.end()),
                                      *std::max_element(c.tray.begin(), c.tray.end()),
                                      rules::highestNumber(expected.board)});
        // In the explosion case the board ends with just a 3, yet the maximum must be 8, because
        // 8s stood there before the move.
        EXPECT_EQ(scene->getMaxNum(), highest);
    }
}

TEST_F(MergeSceneTest, ComboAndBombBannersCrossTheScreen) {
    struct Case { std::map<int, int> board; std::vector<int> tray; int steps; const char* frame; };
    const Case cases[] = {
        {{{1, 2}, {2, 2}, {4, 3}, {5, 3}}, {2}, 2, "game-combo1.png"},
        {{{1, 8}, {2, 8}}, {8}, 1, "game-bomb.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        freshStart();
        storeBoard(c.board, c.tray);
        GameScene* scene = startGame();
        waitForTray(scene);
        ASSERT_TRUE(dropOn(scene, {0}));
        SpriteFrame* wanted = SpriteFrameCache::getInstance()->findFrame(c.frame);
        ASSERT_NE(wanted, nullptr);
        auto banner = [&]() -> Sprite* {
            for (Node* child : scene->getChildren())
                if (auto* s = dynamic_cast<Sprite*>(child); s && s->getFrame() == wanted) return s;
            return nullptr;
        };
        // Steps frame by frame to catch the banner in the frame that starts it, at the right edge;
        // a larger jump would find it already on its way. The limit of 120 frames keeps a merge
        // that never happens from hanging the test.
        int frames = 0;
        while (scene->getComboCount() < c.steps && frames++ < 120) step();
        Sprite* shown = banner();
        ASSERT_NE(shown, nullptr);
        const float startX = shown->getPositionX();
        EXPECT_NEAR(startX, scene->getContentSize().width, 0.5f);
        EXPECT_FLOAT_EQ(shown->getPositionY(), scene->getChildByName("pause")->getPositionY() - 100);
        // The scene drops the banner at the end of its run. The extra reference keeps it alive so
        // that its parent and final position can still be read.
        RefPtr<Sprite> keep(shown);
        // The crossing takes 5/6 s, 50 frames; the added 0.05 s is three more, so that rounding
        // cannot leave the last frame out.
        advance(5.f / 6.f + 0.05f);
        EXPECT_EQ(shown->getParent(), nullptr);
        EXPECT_NEAR(shown->getPositionX(), startX - 768.f, 0.5f);
    }
}

TEST_F(MergeSceneTest, FillingTheLastCellLatchesGameOver) {
    // Neighbours never share a number, so nothing can merge.
    std::map<int, int> cells;
    std::vector<int> nums(37, 0);
    for (int i = 0; i < 36; ++i) {
        // Greedy colouring: each cell takes the smallest number that none of its neighbours holds.
        // A hexagonal cell has at most six neighbours, so one of the seven numbers is always free.
        // Neighbours not filled yet hold 0 and never clash.
        for (int v = 1; v <= 7; ++v) {
            bool clash = false;
            for (int n : rules::neighbours(i)) clash |= nums[n] == v;
            if (!clash) {
                nums[i] = v;
                break;
            }
        }
        cells[i] = nums[i];
    }
    int last = 1;
    for (int v = 1; v <= 7; ++v) {
        bool clash = false;
        // The last piece is chosen by the same rule, so that dropping it on cell 36 fills the
        // board without starting a merge.
        for (int n : rules::neighbours(36)) clash |= nums[n] == v;
        if (!clash) {
            last = v;
            break;
        }
    }
    storeBoard(cells, {last}, 0, 500);
    GameScene* scene = startGame();
    waitForTray(scene);
    ASSERT_TRUE(dropOn(scene, {36}));
    advance(1.f);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_FALSE(scene->trayInfo(nullptr));
    // Filling the board without a merge pays nothing, so the stored 500 stays.
    EXPECT_EQ(scene->getScore(), 500u);
    EXPECT_EQ(scene->getMaxNum(), *std::max_element(nums.begin(), nums.end()));

    // A finished game is never saved.
    const std::string before = savedRecord();
    // The background event is the moment at which a running game would be stored. With the game
    // over, the record must stay as it was.
    frameLoop()->getEventDispatcher()->dispatchCustomEvent(GameApp::kBackgroundEvent);
    EXPECT_EQ(savedRecord(), before);
}

TEST_F(MergeSceneTest, ConnectorsPointAtTheCellTheyFlowIntoAndMeltersTakeTheNewColour) {
    // Target 0; 5 melts straight into it, 11 slides into 5 first.
    storeBoard({{5, 2}, {11, 2}}, {2});
    GameScene* scene = startGame();
    ASSERT_NE(scene, nullptr);
    waitForTray(scene);
    ASSERT_TRUE(dropOn(scene, {0}));
    const auto& blocks = scene->getBlocks();
    // Both pointers are taken before any frame runs, because the cells let go of their tiles as
    // the merge proceeds.
    BlockSprite* melter = blocks[5].tile;
    BlockSprite* slider = blocks[11].tile;
    ASSERT_NE(melter, nullptr);
    ASSERT_NE(slider, nullptr);
    struct Case { BlockSprite* tile; int from; int to; };
    for (const Case& c : {Case{melter, 5, 0}, Case{slider, 11, 5}}) {
        SCOPED_TRACE(c.from);
        const Vec2 P = blocks[c.from].position;
        const Vec2 D = blocks[c.to].position;
        // The connector bridges the two cells: its centre is halfway between them.
        const Vec2 ext = c.tile->convertToWorldSpace(c.tile->getExtSprite()->getPosition());
        // Both sides are in world coordinates: the connector's position goes through its tile, and
        // the midpoint is taken between the two cell centres.
        const Vec2 halfway = (scene->cellWorldCentre(c.from) + scene->cellWorldCentre(c.to)) / 2.f;
        EXPECT_NEAR(ext.x, halfway.x, 0.01f);
        EXPECT_NEAR(ext.y, halfway.y, 0.01f);
        // atan2 counts counter-clockwise while the engine's rotation counts clockwise, hence the
        // minus: a target at 60 degrees needs a rotation of -60.
        const float theta = std::atan2(D.y - P.y, D.x - P.x) * 180.f / 3.14159265f;
        EXPECT_NEAR(c.tile->getExtSprite()->getRotation(), -theta, 0.01f);
    }
    // Both tiles are removed from the board during this test; these references keep them readable
    // afterwards.
    RefPtr<BlockSprite> keepMelter(melter);
    RefPtr<BlockSprite> keepSlider(slider);
    // Eight frames: half a frame past the 0.125 s slide, so the melt has just begun.
    advance(0.125f + 1.f / 120.f);
    // The slider is in the middle cell and gone; the melter turned towards the target.
    EXPECT_EQ(slider->getParent(), nullptr);
    EXPECT_NEAR(slider->getPositionX(), blocks[5].position.x, 0.01f);
    EXPECT_NEAR(slider->getPositionY(), blocks[5].position.y, 0.01f);
    EXPECT_FALSE(melter->getExtSprite()->isVisible());
    // The tile itself takes over the angle its connector had, and the connector is hidden.
    EXPECT_NEAR(melter->getRotation(), melter->getExtSprite()->getRotation(), 0.01f);
    // Two frames before the melt's end, so the colour is close to that of the merged 3 but not
    // quite there; the tolerance of 12 covers the rest.
    advance(0.25f - 1.f / 30.f);
    const Color3B three = BlockSprite::getBGColor(3);
    EXPECT_NEAR(melter->getColor().r, three.r, 12);
    EXPECT_NEAR(melter->getColor().g, three.g, 12);
    EXPECT_NEAR(melter->getColor().b, three.b, 12);
    advance(1.f / 15.f);
    EXPECT_EQ(melter->getParent(), nullptr);
}

TEST_F(MergeSceneTest, AnExplosionEmptiesTheNeighboursAtOnceAndRemovesThemAQuarterSecondLater) {
    storeBoard({{1, 8}, {2, 8}, {4, 1}, {5, 2}, {10, 3}}, {8});
    GameScene* scene = startGame();
    ASSERT_NE(scene, nullptr);
    waitForTray(scene);
    ASSERT_TRUE(dropOn(scene, {0}));
    const auto& blocks = scene->getBlocks();
    // The cells are emptied in the frame of the explosion while the tiles play on, so they have to
    // be held from here to be watched afterwards.
    RefPtr<BlockSprite> target(blocks[0].tile);
    RefPtr<BlockSprite> victim(blocks[4].tile);
    // The merged 8 drops its glow and shows its bare colour picture from the start.
    EXPECT_EQ(target->getNumSprite()->getChildCount(), 0u);
    EXPECT_EQ(target->getNumSprite()->getFrame(),
              SpriteFrameCache::getInstance()->findFrame("game-square-8-color.png"));
    // Slide 0.125 s, melt 0.25 s, then the target blows up.
    advance(0.375f - 1.f / 120.f);
    // This is frame 22, the last before slide and melt are over. The next one sets off the
    // explosion.
    EXPECT_EQ(scene->getComboCount(), 0);
    EXPECT_NE(blocks[4].tile, nullptr);
    step(1);
    EXPECT_EQ(scene->getComboCount(), 1);
    // The three merged 8s give 24; the explosion adds the target's 8 and the numbers 1 and 2 from
    // cells 4 and 5. Cell 10 does not touch cell 0, so its 3 neither counts nor disappears.
    EXPECT_EQ(scene->getComboPoints(), 24u + 8u + 1u + 2u);
    EXPECT_EQ(blocks[0].tile, nullptr);
    EXPECT_EQ(blocks[4].tile, nullptr);
    EXPECT_EQ(blocks[5].tile, nullptr);
    EXPECT_NE(blocks[10].tile, nullptr);
    // The cell is free for the rules at once, but the picture stays on the layer to shrink:
    // halfway through its 0.25 s it is still attached and already smaller.
    EXPECT_EQ(victim->getParent(), scene->getBoardLayer());
    advance(0.125f);
    EXPECT_EQ(victim->getParent(), scene->getBoardLayer());
    EXPECT_LT(victim->getScale(), 1.f);
    advance(0.125f + 1.f / 60.f);
    EXPECT_EQ(victim->getParent(), nullptr);
    EXPECT_EQ(target->getParent(), scene->getBoardLayer());  // its own 0.625 s run
}
