// The play scene's screen: where everything stands, the tools' badges, the buttons'
// clicks and the rewarded-video registration.

#include <functional>

#include "GameFixture.h"
#include "board/BlockSprite.h"
#include "board/rules/Geometry.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "services/AdUtils.h"
#include "services/InfoUtils.h"
#include "services/NxAdsVideoDelegate.h"
#include "services/Player.h"

using namespace engine;

namespace {

int countFrames(Node* root, const char* frameName) {
    SpriteFrame* wanted = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    int n = 0;
    std::function<void(Node*)> walk = [&](Node* node) {
        if (auto* s = dynamic_cast<Sprite*>(node); s && s->getSpriteFrame() == wanted) ++n;
        for (Node* child : node->getChildren()) walk(child);
    };
    walk(root);
    return n;
}

Label* labelWithText(Scene* scene, const std::string& text) {
    for (Node* child : scene->getChildren())
        if (auto* l = dynamic_cast<Label*>(child); l && l->getString() == text) return l;
    return nullptr;
}

}  // namespace

class LayoutTest : public GameFixture {};

TEST_F(LayoutTest, EverythingStandsWhereTheLayoutPutsIt) {
    Player::setScore(777);
    GameScene* scene = startGame();
    ASSERT_NE(scene, nullptr);
    const float W = scene->getContentSize().width;
    const float H = scene->getContentSize().height;

    Node* pause = scene->getButton("pause");
    ASSERT_NE(pause, nullptr);
    const Size ps = pause->getContentSize();
    EXPECT_EQ(ps, Size(84, 84));
    EXPECT_EQ(pause->getPosition(), Vec2(W - ps.width / 2 - 10, H - ps.height / 2 - 10));

    Label* score = labelWithText(scene, "0");
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->getAnchorPoint(), Vec2::ANCHOR_MIDDLE_RIGHT);
    EXPECT_EQ(score->getPosition(), Vec2(pause->getPositionX() - (ps.width / 2 + 20), pause->getPositionY()));
    EXPECT_FLOAT_EQ(score->getSystemFontSize(), 105.f);

    Label* best = labelWithText(scene, "777");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(scene->getBestAtStart(), 777u);
    EXPECT_EQ(best->getAnchorPoint(), Vec2::ANCHOR_MIDDLE_LEFT);
    EXPECT_EQ(best->getTextColor(), Color4B(118, 140, 189, 255));
    // The cup is 60 wide: centre at 50, the label 10 beyond its right edge.
    EXPECT_EQ(best->getPosition(), Vec2(50 + 30 + 10, pause->getPositionY()));

    // The board: centred, its top 30 below the pause button.
    Layer* board = scene->getBoardLayer();
    EXPECT_EQ(board->getContentSize(), Size(756, 685));
    EXPECT_FLOAT_EQ(board->getPositionX(), (W - 756) / 2);
    EXPECT_FLOAT_EQ(board->getPositionY() + 685, pause->getPositionY() - ps.height / 2 - 30);
    EXPECT_EQ(scene->boardOrigin(), board->getPosition());
    EXPECT_EQ(countFrames(board, "game-square-bg-bg.png"), 37);
    for (int cell : {0, 3, 18, 36}) {
        const rules::Point c = rules::cellCentre(cell);
        EXPECT_EQ(scene->cellWorldCentre(cell), board->getPosition() + Vec2(c.x, c.y));
    }

    // The tray's home under the board, and the tools at the bottom corners above the banner.
    const float base = AdUtils::bannerHeight();
    GameScene::TrayInfo tray;
    ASSERT_TRUE(scene->trayInfo(&tray));
    EXPECT_EQ(tray.position, Vec2(W / 2, (base + board->getPositionY()) * 3 / 5));
    Node* recycle = scene->getButton("recycle");
    Node* hammer = scene->getButton("hammer");
    ASSERT_TRUE(recycle && hammer);
    EXPECT_EQ(recycle->getContentSize(), Size(116, 116));
    EXPECT_EQ(recycle->getPosition(), Vec2(58 + 20, base + 58));
    EXPECT_EQ(hammer->getPosition(), Vec2(W - recycle->getPositionX(), base + 58));
    EXPECT_EQ(countFrames(recycle, "game-recycle-bg.png"), 1);
    EXPECT_EQ(countFrames(hammer, "game-hammer.png"), 1);
}

TEST_F(LayoutTest, ATallScreenTakesTheTopMarginOnceForThePauseAndAgainForTheBoard) {
    director()->setFrameSize(Size(1080.f, 2340.f));  // 0.46 wide per unit of height: tall
    GameScene* scene = startGame();
    ASSERT_NE(scene, nullptr);
    const float W = scene->getContentSize().width;
    const float H = scene->getContentSize().height;
    Node* pause = scene->getButton("pause");
    const Size ps = pause->getContentSize();
    EXPECT_EQ(pause->getPosition(), Vec2(W - ps.width / 2 - 10, H - ps.height / 2 - 10 - 90));
    Layer* board = scene->getBoardLayer();
    EXPECT_FLOAT_EQ(board->getPositionX(), (W - 756) / 2);
    EXPECT_FLOAT_EQ(board->getPositionY() + 685, pause->getPositionY() - ps.height / 2 - 30 - 90);
}

TEST_F(LayoutTest, BadgesShowUntilTheToolWasIntroduced) {
    GameScene* scene = startGame();
    EXPECT_EQ(countFrames(scene->getButton("recycle"), "game-props-help.png"), 1);
    EXPECT_EQ(countFrames(scene->getButton("hammer"), "game-props-help.png"), 1);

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
    takeSounds();
    for (const char* name : {"pause", "recycle", "hammer"}) {
        SCOPED_TRACE(name);
        Node* button = scene->getButton(name);
        const Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
        tap(at.x, at.y);
        EXPECT_EQ(takeSounds(), std::vector<std::string>{"click"});
    }
}

TEST_F(LayoutTest, TheSceneHearsVideosOnlyWhileOnScreen) {
    GameScene* scene = startGame();
    // GameScene is a delegate privately; only the registry needs to see it as one.
    auto* asDelegate = (VideoAdsDelegate*)scene;
    EXPECT_TRUE(NxAdsVideoDelegate::getInstance()->hasDelegate(asDelegate));
    runScene(Scene::create());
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
    EXPECT_GT(scene->getBlocks()[19].tile->hammerMark->getOpacity(), 0);
    EXPECT_EQ(countFrames(scene->getButton("hammer"), "game-hammer-selected.png"), 1);

    const Vec2 centre = scene->cellWorldCentre(18);
    tap(centre.x, centre.y - 60.5f + 10.f);  // the bottom tip
    EXPECT_TRUE(scene->isBreakModeOn());
    EXPECT_NE(scene->getBlocks()[18].tile, nullptr);

    tap(centre.x, centre.y);
    EXPECT_FALSE(scene->isBreakModeOn());
    EXPECT_EQ(scene->getBlocks()[18].tile, nullptr);
    EXPECT_EQ(scene->getBlocks()[19].tile->hammerMark->getOpacity(), 0);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"bomb"});
    EXPECT_FLOAT_EQ(audio.effects().back().gain, 0.6f);
    EXPECT_EQ(countFrames(scene->getButton("hammer"), "game-hammer.png"), 1);
    // Nothing else changes: no merge, no score, the piece still waits.
    advance(1.f);
    EXPECT_EQ(scene->getScore(), 40u);
    EXPECT_TRUE(scene->trayInfo(nullptr));
    EXPECT_EQ(scene->getBlocks()[19].tile->num, 5);
}

TEST_F(LayoutTest, TheRecycleBinHoldsItsSceneFilePausedAtTheStart) {
    GameScene* scene = startGame();
    Node* recycle = scene->getButton("recycle");
    EXPECT_EQ(countFrames(recycle, "game-recycle-bin.png"), 1);
    EXPECT_EQ(countFrames(recycle, "game-recycle-lid.png"), 1);
    SpriteFrame* lidFrame = SpriteFrameCache::getInstance()->getSpriteFrameByName("game-recycle-lid.png");
    Node* lid = nullptr;
    std::function<void(Node*)> find = [&](Node* node) {
        if (auto* s = dynamic_cast<Sprite*>(node); s && s->getSpriteFrame() == lidFrame) lid = s;
        for (Node* child : node->getChildren()) find(child);
    };
    find(recycle);
    ASSERT_NE(lid, nullptr);
    // Centred on the bin picture, and still at its first frame a second later.
    const Size bin = lid->getParent()->getParent()->getContentSize();
    const Vec2 binCentre(bin.width / 2, bin.height / 2);
    EXPECT_EQ(lid->getParent()->getPosition(), binCentre);
    const Vec2 start = lid->getPosition();
    EXPECT_FLOAT_EQ(lid->getRotation(), 0.f);
    advance(1.f);
    EXPECT_EQ(lid->getPosition(), start);
    EXPECT_FLOAT_EQ(lid->getRotation(), 0.f);
}
