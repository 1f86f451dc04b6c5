// The play scene's screen: where everything stands, the tools' badges, the buttons'
// clicks and the rewarded-video registration.

#include <algorithm>
#include <cmath>
#include <functional>

#include "GameFixture.h"
#include "app/GameApp.h"
#include "board/BlockSprite.h"
#include "board/rules/Geometry.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "screens/PauseLayer.h"
#include "services/AdUtils.h"
#include "services/CommonUtils.h"
#include "services/InfoUtils.h"
#include "services/NxAdsVideoDelegate.h"
#include "services/Player.h"

using namespace engine;

namespace {

// Counts the sprites that show the named frame in the whole tree under `root`, `root` itself
// included. Frames are matched by pointer, so a sprite must use the very object the cache returns.
// Visibility is not looked at: an expected 0 means that no such sprite is attached, not that it is
// hidden.
int countFrames(Node* root, const char* frameName) {
    SpriteFrame* wanted = SpriteFrameCache::getInstance()->findFrame(frameName);
    int n = 0;
    // The walk calls itself, which needs a named std::function captured by reference: a lambda
    // held in `auto` cannot use its own name while it is being defined.
    std::function<void(Node*)> walk = [&](Node* node) {
        if (auto* s = dynamic_cast<Sprite*>(node); s && s->getFrame() == wanted) ++n;
        for (Node* child : node->getChildren()) walk(child);
    };
    walk(root);
    return n;
}

// Looks at the scene's direct children and returns the first label with exactly this text, or
// nullptr. Two labels can be told apart this way as long as their texts differ.
Label* labelWithText(Scene* scene, const std::string& text) {
    for (Node* child : scene->getChildren())
        if (auto* l = dynamic_cast<Label*>(child); l && l->getText() == text) return l;
    return nullptr;
}

}  // namespace

class LayoutTest : public GameFixture {};

// What the player sees of the play scene, as boxes in world coordinates.
struct Part {
    const char* name;
    Rect box;
};

// getBoundingBox is in the parent's coordinates, so both corners are converted through the parent,
// and the node must have one. min and fabs keep the size positive even if the parent mirrors an
// axis: corners at x 300 and 200 give origin 200 and width 100.
Rect worldBox(Node* node) {
    const Rect r = node->getBoundingBox();
    Node* parent = node->getParent();
    const Vec2 a = parent->convertToWorldSpace(r.origin);
    const Vec2 b = parent->convertToWorldSpace(Vec2(r.origin.x + r.size.width, r.origin.y + r.size.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

bool overlap(const Rect& a, const Rect& b) {
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

TEST_F(LayoutTest, EverythingIsOnScreenAndNothingOverlapsOnEveryFrameSize) {
    // Phones from 4:3 to 21:9 and beyond, the shapes where the design's height or its
    // narrowest width decides (exactly 0.55 is not tall), and landscape frames.
    const Size frames[] = {{720, 1280}, {1080, 1920}, {768, 1366}, {1080, 2340}, {1536, 2048}, {600, 1024},
                           {1100, 2000}, {1080, 2400}, {720, 1600}, {1080, 2520}, {1440, 3200}, {1080, 2640},
                           {1000, 3000}, {2340, 1080}};
    for (const Size& frame : frames) {
        SCOPED_TRACE(std::to_string(int(frame.width)) + "x" + std::to_string(int(frame.height)));
        freshStart();
        // The frame and the design fitted to it have to be in place before startGame, because the
        // boxes measured below belong to the scene built for them.
        frameLoop()->setFrameSize(frame);
        GameApp::fitDesignToFrame();
        // Wide scores and a double in the tray: the largest things each row must hold (the
        // score shrinks to keep clear of the best).
        Player::setScore(98765432ull);
        // The running score differs from the best, so labelWithText finds two separate labels.
        // Cells 0, 18 and 36 are the first, the middle and the last of the 37.
        storeBoard({{0, 7}, {18, 8}, {36, 5}}, {3, 6}, 0, 12345678ull);
        GameScene* scene = startGame();
        ASSERT_NE(scene, nullptr);
        waitForTray(scene);
        // The world the frame shows.
        const Size win = frameLoop()->getVisibleSize();
        // y grows upwards: the usable band ends a margin below the visible height and starts above
        // the bottom margin plus the banner.
        const float top = win.height - CommonUtils::designMarginTopCompact();
        const float bottom = CommonUtils::designMarginBottom() + AdUtils::bannerHeight();

        Label* score = labelWithText(scene, "12345678");
        Label* best = labelWithText(scene, "98765432");
        ASSERT_TRUE(score && best);
        Node* cup = nullptr;
        for (Node* child : scene->getChildren())
            if (auto* sprite = dynamic_cast<Sprite*>(child);
                sprite && sprite->getFrame() == SpriteFrameCache::getInstance()->findFrame("game-cup.png"))
                cup = sprite;
        ASSERT_NE(cup, nullptr);
        Node* piece = scene->getNextBlockNode();
        ASSERT_NE(piece, nullptr);
        const std::vector<Part> parts = {
            {"pause", worldBox(scene->getButton("pause"))},
            {"score", worldBox(score)},
            {"cup", worldBox(cup)},
            {"best", worldBox(best)},
            {"board", worldBox(scene->getBoardLayer())},
            {"piece", worldBox(piece)},
            {"recycle", worldBox(scene->getButton("recycle"))},
            {"hammer", worldBox(scene->getButton("hammer"))},
        };
        for (const Part& p : parts) {
            SCOPED_TRACE(p.name);
            EXPECT_GT(p.box.size.width, 0.f);
            EXPECT_GE(p.box.origin.x, 0.f);
            EXPECT_LE(p.box.origin.x + p.box.size.width, win.width);
            // Clear of the banner strip and, on tall screens, of the top margin.
            // (A label's box is its line, taller than its digits: only its middle counts.)
            const bool label = p.name == std::string("score") || p.name == std::string("best");
            // For a label both limits collapse to its middle: a box at y 1200 with height 60 gives
            // low = high = 1230. Other parts use their real edges. The 0.01 below absorbs float
            // rounding.
            const float low = label ? p.box.origin.y + p.box.size.height / 2 : p.box.origin.y;
            const float high = label ? low : p.box.origin.y + p.box.size.height;
            EXPECT_GE(low + 0.01f, bottom);
            EXPECT_LE(high, top + 0.01f);
        }
        // Starting k at i + 1 takes each pair once, 28 pairs for the 8 parts. A label counts with
        // its full line box here, unlike in the margin check above.
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t k = i + 1; k < parts.size(); ++k)
                EXPECT_FALSE(overlap(parts[i].box, parts[k].box)) << parts[i].name << " / " << parts[k].name;
        // Every cell's tile stands on its cell of the board.
        for (int cell : {0, 18, 36}) {
            // Two routes must meet: the tile's box converted through its parent, and the scene's
            // own cellWorldCentre. The indices repeat those of the stored board, since an empty
            // cell has no tile to measure.
            const Rect tile = worldBox(scene->getBlocks()[cell].tile);
            EXPECT_NEAR(tile.origin.x + tile.size.width / 2, scene->cellWorldCentre(cell).x, 0.01f);
            EXPECT_NEAR(tile.origin.y + tile.size.height / 2, scene->cellWorldCentre(cell).y, 0.01f);
        }
        EXPECT_EQ(scene->boardOrigin(), scene->getBoardLayer()->getPosition());
    }
}

TEST_F(LayoutTest, BadgesShowUntilTheToolWasIntroduced) {
    introduceEverything(false);
    GameScene* scene = startGame();
    EXPECT_EQ(countFrames(scene->getButton("recycle"), "game-props-help.png"), 1);
    EXPECT_EQ(countFrames(scene->getButton("hammer"), "game-props-help.png"), 1);

    // The game is started again after each mark, so the badges are read from a newly built scene.
    // DeleteIntro belongs to the recycle button and BreakIntro to the hammer; setting the first
    // must leave the hammer's badge in place.
    InfoUtils::getInstance()->setStringForKey("Base", "DeleteIntro", "1766455200");
    scene = startGame();
    EXPECT_EQ(countFrames(scene->getButton("recycle"), "game-props-help.png"), 0);
    EXPECT_EQ(countFrames(scene->getButton("hammer"), "game-props-help.png"), 1);

    InfoUtils::getInstance()->setStringForKey("Base", "BreakIntro", "1766455200");
    scene = startGame();
    EXPECT_EQ(countFrames(scene->getButton("hammer"), "game-props-help.png"), 0);
}

TEST_F(LayoutTest, ToolAndPauseButtonsClick) {
    GameScene* scene = startGame();
    waitForTray(scene);
    // Drops the effects of the start-up, so that the first tap's list holds nothing but its own
    // click.
    takeSounds();
    // Pause last: its window takes every touch after it.
    for (const char* name : {"recycle", "hammer", "pause"}) {
        SCOPED_TRACE(name);
        Node* button = scene->getButton(name);
        // A button's position is relative to its parent, while tap expects world coordinates.
        const Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
        tap(at.x, at.y);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"click"});
        advance(2.f);  // the tools' "no video" toast goes
    }
    const auto& children = scene->getChildren();
    // Exactly one pause window must hang directly on the scene, so a tap that opened two would
    // fail as well.
    EXPECT_EQ(std::count_if(children.begin(), children.end(),
                            [](Node* n) { return dynamic_cast<PauseLayer*>(n) != nullptr; }),
              1);
}

TEST_F(LayoutTest, TheSceneHearsVideosOnlyWhileOnScreen) {
    GameScene* scene = startGame();
    // GameScene is a delegate privately; only the registry needs to see it as one.
    auto* asDelegate = (VideoAdsDelegate*)scene;
    // The C-style cast may convert to a private base, which static_cast refuses, and it still
    // adjusts the address to the base part. That address is what the registry is asked about.
    EXPECT_TRUE(NxAdsVideoDelegate::getInstance()->hasDelegate(asDelegate));
    runScene(Scene::create());
    // From here on the pointer serves as a key to look up and is not dereferenced, so the check
    // does not depend on the old scene still being alive.
    EXPECT_FALSE(NxAdsVideoDelegate::getInstance()->hasDelegate(asDelegate));
    step();
}

TEST_F(LayoutTest, AnArmedHammerBreaksATileOnItsMiddleBandOnly) {
    storeBoard({{18, 3}, {19, 5}}, {1}, 0, 40);
    GameScene* scene = startGame();
    waitForTray(scene);
    takeSounds();
    scene->breakMode(true);
    advance(0.25f);
    // The mark is read on tile 19, which is not going to be hit, so the same tile can show below
    // that the mark goes away again.
    EXPECT_GT(scene->getBlocks()[19].tile->getHammerMark()->getOpacity(), 0);
    EXPECT_EQ(countFrames(scene->getButton("hammer"), "game-hammer-selected.png"), 1);

    const Vec2 centre = scene->cellWorldCentre(18);
    // This point is 50.5 below the centre: still on the tile's picture, but outside the band that
    // reacts. The miss must leave both the tile and the armed mode as they were, or the next tap
    // would have nothing to break.
    tap(centre.x, centre.y - 60.5f + 10.f);  // the bottom tip
    EXPECT_TRUE(scene->isBreakModeOn());
    EXPECT_NE(scene->getBlocks()[18].tile, nullptr);

    tap(centre.x, centre.y);
    EXPECT_FALSE(scene->isBreakModeOn());
    EXPECT_EQ(scene->getBlocks()[18].tile, nullptr);
    // Read without advancing a frame: the tap itself ends the mode, empties the cell and clears
    // the mark on the remaining tile.
    EXPECT_EQ(scene->getBlocks()[19].tile->getHammerMark()->getOpacity(), 0);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"bomb"});
    EXPECT_FLOAT_EQ(audio.effects().back().gain, 0.6f);
    EXPECT_EQ(countFrames(scene->getButton("hammer"), "game-hammer.png"), 1);
    // Nothing else changes: no merge, no score, the piece still waits.
    advance(1.f);
    EXPECT_EQ(scene->getScore(), 40u);
    EXPECT_TRUE(scene->trayInfo(nullptr));
    EXPECT_EQ(scene->getBlocks()[19].tile->getNum(), 5);
}

TEST_F(LayoutTest, TheRecycleBinHoldsItsSceneFilePausedAtTheStart) {
    GameScene* scene = startGame();
    Node* recycle = scene->getButton("recycle");
    EXPECT_EQ(countFrames(recycle, "game-recycle-bin.png"), 1);
    EXPECT_EQ(countFrames(recycle, "game-recycle-lid.png"), 1);
    SpriteFrame* lidFrame = SpriteFrameCache::getInstance()->findFrame("game-recycle-lid.png");
    Node* lid = nullptr;
    std::function<void(Node*)> find = [&](Node* node) {
        // `find` keeps the last match, which is unambiguous because the count above has already
        // shown that there is exactly one lid.
        if (auto* s = dynamic_cast<Sprite*>(node); s && s->getFrame() == lidFrame) lid = s;
        for (Node* child : node->getChildren()) find(child);
    };
    find(recycle);
    ASSERT_NE(lid, nullptr);
    // Centred on the bin picture, and still at its first frame a second later.
    const Size bin = lid->getParent()->getParent()->getContentSize();
    // The lid sits in a holder node whose parent is the bin picture, hence the two steps up. A
    // child's position counts from its parent's lower left corner, so the centre is half the
    // content size.
    const Vec2 binCentre(bin.width / 2, bin.height / 2);
    EXPECT_EQ(lid->getParent()->getPosition(), binCentre);
    const Vec2 start = lid->getPosition();
    EXPECT_FLOAT_EQ(lid->getRotation(), 0.f);
    advance(1.f);
    EXPECT_EQ(lid->getPosition(), start);
    EXPECT_FLOAT_EQ(lid->getRotation(), 0.f);
}
