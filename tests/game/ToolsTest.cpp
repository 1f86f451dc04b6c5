// The tools on the play scene: the rewards for placements 1 and 2, the other placements
// left alone, the armed hammer's ways of being disarmed, and the cases a move in progress
// makes: a recycle reward with no piece waiting, a hammer tap on a tile the move holds.

#include <algorithm>
#include <functional>

#include "GameFixture.h"
#include "board/BlockSprite.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "pieces/MaxTileIntro.h"
#include "screens/HelpLayer.h"
#include "screens/Hint.h"
#include "screens/MaxIntroLayer.h"
#include "screens/Toast.h"
#include "services/InfoUtils.h"
#include "services/NxAdsVideoDelegate.h"
#include "services/VideoAdsDelegate.h"

using namespace engine;

namespace {

template <class T>
T* findNode(Node* root) {
    if (auto* t = dynamic_cast<T*>(root)) return t;
    for (Node* child : root->getChildren())
        if (T* t = findNode<T>(child)) return t;
    return nullptr;
}

}  // namespace

class ToolsTest : public GameFixture {
protected:
    // The report the bridge delivers for a finished video.
    void reward(int placement) {
        NxAdsVideoDelegate::getInstance()->setPlacement(placement);
        NxAdsVideoDelegate::getInstance()->onCompleted();
    }
    static void report(GameScene* scene, int status, int placement) {
        // The scene is a delegate privately; the bridge sees it only as one.
        ((VideoAdsDelegate*)scene)->onCompleted(status, placement);
    }
    void tapCell(GameScene* scene, int cell) {
        const Vec2 at = scene->cellWorldCentre(cell);
        tap(at.x, at.y);
    }
    void tapButton(GameScene* scene, const char* name) {
        Node* b = scene->getButton(name);
        const Vec2 at = b->getParent()->convertToWorldSpace(b->getPosition());
        tap(at.x, at.y);
    }
};

TEST_F(ToolsTest, RewardsArmTheHammerAndRecycleThePieceOthersAreIgnored) {
    storeBoard({{18, 3}, {19, 5}}, {4}, 0, 40);
    GameScene* scene = startGame();
    waitForTray(scene);
    takeSounds();

    for (int other : {3, 4, 0, 7}) {
        reward(other);
        report(scene, 3, other);
    }
    step();
    EXPECT_FALSE(scene->isBreakModeOn());
    EXPECT_EQ(findNode<Toast>(scene), nullptr);
    EXPECT_TRUE(takeSounds().empty());

    reward(2);
    EXPECT_TRUE(scene->isBreakModeOn());
    // A second report of the same video keeps the use the player paid for.
    reward(2);
    EXPECT_TRUE(scene->isBreakModeOn());

    // The recycle: "delete", the piece flies into the bin for 1/6 s, the button waits, and
    // a new piece pops in when the flight ends; the armed hammer is disarmed.
    Node* old = scene->getNextBlockNode();
    reward(1);
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"delete"});
    EXPECT_FALSE(scene->isBreakModeOn());
    auto* bin = static_cast<Button*>(scene->getButton("recycle"));
    EXPECT_FALSE(bin->isEnabled());
    step(9);
    EXPECT_EQ(scene->getNextBlockNode(), old);
    EXPECT_LT(old->getScale(), 0.2f);
    step(2);
    EXPECT_NE(scene->getNextBlockNode(), old);
    EXPECT_TRUE(bin->isEnabled());
    EXPECT_EQ(takeSounds(), std::vector<std::string>{"newblock"});
    EXPECT_EQ(scene->getScore(), 40u);
}

TEST_F(ToolsTest, StatusThreeShowsTheVideoTipForThreeSeconds) {
    GameScene* scene = startGame();
    waitForTray(scene);
    report(scene, 3, 2);
    Toast* toast = findNode<Toast>(scene);
    ASSERT_NE(toast, nullptr);
    EXPECT_FALSE(toast->hasCallback());
    EXPECT_FALSE(scene->isBreakModeOn());
    advance(2.9f);
    EXPECT_NE(findNode<Toast>(scene), nullptr);
    advance(0.2f);
    EXPECT_EQ(findNode<Toast>(scene), nullptr);
}

TEST_F(ToolsTest, TheArmedHammerIsDisarmedWithoutRefund) {
    storeBoard({{18, 3}, {19, 5}}, {4}, 0, 40);
    const std::vector<std::pair<const char*, std::function<void(GameScene*)>>> ways = {
        {"hammer tapped again", [&](GameScene* s) { tapButton(s, "hammer"); }},
        {"piece touched", [&](GameScene* s) {
             GameScene::TrayInfo tray;
             ASSERT_TRUE(s->trayInfo(&tray));
             tap(tray.position.x, tray.position.y);
         }},
        {"a tile broken", [&](GameScene* s) { tapCell(s, 18); }},
        {"a recycle reward", [&](GameScene*) { reward(1); }},
    };
    for (const auto& [name, disarm] : ways) {
        SCOPED_TRACE(name);
        freshStart();
        storeBoard({{18, 3}, {19, 5}}, {4}, 0, 40);
        GameScene* scene = startGame();
        waitForTray(scene);
        reward(2);
        ASSERT_TRUE(scene->isBreakModeOn());
        disarm(scene);
        EXPECT_FALSE(scene->isBreakModeOn());
        advance(1.f);
        EXPECT_FALSE(scene->isBreakModeOn());
        EXPECT_EQ(scene->getScore(), 40u);
    }
}

TEST_F(ToolsTest, DuringAMoveNothingBreaksAndARecycleWaitsForTheNextPiece) {
    storeBoard({{1, 2}, {2, 2}, {30, 6}}, {2}, 0, 0);
    GameScene* scene = startGame();
    waitForTray(scene);
    reward(2);
    ASSERT_TRUE(scene->isBreakModeOn());
    ASSERT_TRUE(dropOn(scene, {0}));  // touching the piece disarms the hammer
    EXPECT_FALSE(scene->isBreakModeOn());
    reward(2);
    ASSERT_TRUE(scene->isMoveResolving());
    // A tap on a tile the move is still sliding: the move's actions hold it.
    tapCell(scene, 2);
    tapCell(scene, 30);
    EXPECT_TRUE(scene->isBreakModeOn());
    EXPECT_EQ(scene->boardNumbers()[30], 6);

    // A recycle reward with no piece waiting: the piece the move deals goes instead.
    takeSounds();
    reward(1);
    EXPECT_TRUE(takeSounds().empty());
    advance(1.f);
    EXPECT_FALSE(scene->isMoveResolving());
    EXPECT_EQ(scene->boardNumbers()[0], 3);
    const std::vector<std::string> sounds = takeSounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "delete"), sounds.end());
    EXPECT_TRUE(scene->trayInfo(nullptr));
    EXPECT_EQ(scene->boardNumbers()[30], 6);
}

TEST_F(ToolsTest, TheFirstPressOpensTheHelpPageAndTheBadgeGoesForGood) {
    introduceEverything(false);
    GameScene* scene = startGame();
    waitForTray(scene);
    tapButton(scene, "hammer");
    HelpLayer* help = findNode<HelpLayer>(scene);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->startPage, 1);
    EXPECT_FALSE(InfoUtils::getInstance()->stringForKey("Base", "BreakIntro").empty());
    EXPECT_TRUE(InfoUtils::getInstance()->stringForKey("Base", "DeleteIntro").empty());
}

TEST_F(ToolsTest, TheFirstEightOfARunGetsTheHintAndEveryEightOpensItsWindow) {
    introduceEverything(false);
    storeBoard({{18, 8}, {0, 7}, {1, 7}}, {7}, 0, 0);
    GameScene* scene = startGame();
    waitForTray(scene);
    ASSERT_NE(findNode<Hint>(scene), nullptr) << "the restored 8 brings the one-time hint";
    tapCell(scene, 18);
    EXPECT_EQ(findNode<Hint>(scene), nullptr);
    ASSERT_NE(findNode<MaxIntroLayer>(scene), nullptr);
    EXPECT_FALSE(InfoUtils::getInstance()->valueForKey("Base", MaxTileIntro::kHintKey).isNull());
    findNode<MaxIntroLayer>(scene)->closeBtnTouchUpInside(nullptr, Button::EventType::TOUCH_UP_INSIDE);
    step();

    // An 8 made by a merge is tappable too; no second hint in this run.
    ASSERT_TRUE(dropOn(scene, {2}));
    advance(2.f);
    ASSERT_EQ(scene->boardNumbers()[2], 8);
    EXPECT_EQ(findNode<Hint>(scene), nullptr);
    tapCell(scene, 2);
    EXPECT_NE(findNode<MaxIntroLayer>(scene), nullptr);
}

// The first 8 of a run made by a merge: its hint is made when the move starts and shows
// over it in the frame its step finishes, not before.
TEST_F(ToolsTest, AnEightGrownByAMoveGetsTheHintWhenItsStepFinishes) {
    introduceEverything(false);
    storeBoard({{0, 7}, {1, 7}}, {7}, 0, 0);
    GameScene* scene = startGame();
    waitForTray(scene);
    ASSERT_EQ(findNode<Hint>(scene), nullptr);
    ASSERT_TRUE(dropOn(scene, {2}));
    int frames = 0;
    while (scene->boardNumbers()[2] != 8 && frames < 60) {
        EXPECT_EQ(findNode<Hint>(scene), nullptr) << "frame " << frames;
        step();
        ++frames;
    }
    ASSERT_EQ(scene->boardNumbers()[2], 8);
    EXPECT_GT(frames, 1) << "a slide comes first";
    Hint* hint = findNode<Hint>(scene);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->getTapSquare().containsPoint(scene->cellWorldCentre(2)));
    EXPECT_FLOAT_EQ(hint->getTapSquare().getMidX(), scene->cellWorldCentre(2).x);
    advance(2.f);
    tapCell(scene, 2);
    EXPECT_EQ(findNode<Hint>(scene), nullptr);
    EXPECT_NE(findNode<MaxIntroLayer>(scene), nullptr);
    EXPECT_FALSE(InfoUtils::getInstance()->valueForKey("Base", MaxTileIntro::kHintKey).isNull());
}
