// The saved game: written on the background event, restored by the next play scene,
// including a move that was still resolving; damaged records start an empty game.

#include "GameFixture.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "services/InfoUtils.h"
#include "services/Player.h"

using namespace engine;

class SaveRestoreTest : public GameFixture {
protected:
    void sendToBackground() {
        director()->getEventDispatcher()->dispatchCustomEvent(GameScene::kBackgroundEvent);
    }
    // A later run: the store is read again from its files.
    GameScene* nextRun() {
        InfoUtils::destroyInstance();
        return startGame();
    }
    static std::vector<int> numbers(GameScene* scene) {
        const auto b = scene->boardNumbers();
        return {b.begin(), b.end()};
    }
    static std::string zeros(int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "0,";
        return s;
    }
};

TEST_F(SaveRestoreTest, ANewGameSavesItsEmptyBoardAndPiece) {
    GameScene* scene = startGame();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(savedRecord(), "");
    EXPECT_EQ(numbers(scene), boardWith({}));
    GameScene::TrayInfo tray;
    ASSERT_TRUE(scene->trayInfo(&tray));
    sendToBackground();
    std::string expected = "0|0|0|10|10|" + std::to_string(tray.tag) + "|";
    for (int n : tray.nums) expected += std::to_string(n) + ",";
    expected += "|" + zeros(37);
    EXPECT_EQ(savedRecord(), expected);
}

TEST_F(SaveRestoreTest, BetweenMovesEverythingComesBack) {
    Player::setScore(900);
    storeBoard({{0, 2}, {5, 3}, {18, 7}, {36, 8}}, {4, 5}, 120, 1234);
    GameScene* first = startGame();
    waitForTray(first);
    const std::string written = savedRecord();
    // A turned piece keeps the orientation it was dealt with.
    GameScene::TrayInfo tray;
    ASSERT_TRUE(first->trayInfo(&tray));
    touchDown(tray.position.x, tray.position.y);
    touchUp(tray.position.x, tray.position.y);
    advance(0.2f);
    sendToBackground();
    EXPECT_EQ(savedRecord(), written);

    GameScene* second = nextRun();
    waitForTray(second);
    EXPECT_EQ(numbers(second), boardWith({{0, 2}, {5, 3}, {18, 7}, {36, 8}}));
    EXPECT_EQ(second->getScore(), 1234u);
    EXPECT_EQ(second->getScoreLabelText(), "1234");
    EXPECT_EQ(second->getBestAtStart(), 900u);
    EXPECT_EQ(second->getComboCount(), 0);
    EXPECT_EQ(second->getComboPoints(), 0u);
    EXPECT_EQ(second->getMaxNum(), 8);
    GameScene::TrayInfo restored;
    ASSERT_TRUE(second->trayInfo(&restored));
    EXPECT_EQ(restored.nums, (std::vector<int>{4, 5}));
    EXPECT_EQ(restored.tag, 120);
    EXPECT_FLOAT_EQ(restored.rotation, 120.f);
    // The saved piece is used once; the record itself stays until it is replaced.
    EXPECT_EQ(savedRecord(), written);
}

TEST_F(SaveRestoreTest, ASaveInTheMiddleOfAMoveFinishesTheMoveOnRestore) {
    storeBoard({{1, 2}, {2, 2}, {4, 3}, {5, 3}}, {2}, 0, 50);
    GameScene* first = startGame();
    waitForTray(first);
    ASSERT_TRUE(dropOn(first, {0}));
    step(10);  // the first step has finished; cell 1 is still melting into cell 0
    ASSERT_EQ(first->getComboCount(), 1);
    sendToBackground();
    // The tile melting out of cell 1 still stands in its cell; the tray is empty.
    EXPECT_EQ(savedRecord(), "50|1|6|10|10|0||3,2,0,0,3,3," + zeros(31));

    GameScene* second = nextRun();
    EXPECT_EQ(second->getComboCount(), 1);
    EXPECT_EQ(second->getComboPoints(), 6u);
    EXPECT_TRUE(second->isMoveResolving());
    advance(3.f);
    // The replayed 3s join the grown tile; the move pays (6 + 9) x 2.
    EXPECT_EQ(numbers(second), boardWith({{0, 4}, {1, 2}}));
    EXPECT_EQ(second->getScore(), 80u);
    EXPECT_EQ(second->getComboCount(), 0);
    EXPECT_FALSE(second->isMoveResolving());
    EXPECT_TRUE(second->trayInfo(nullptr));
}

TEST_F(SaveRestoreTest, CarriedValuesAreClampedAndWrittenBack) {
    storeRecord("7|0|0|0|5000|0|2,|" + zeros(37));
    GameScene* scene = startGame();
    waitForTray(scene);
    sendToBackground();
    EXPECT_EQ(savedRecord().substr(0, 13), "7|0|0|10|800|");
}

TEST_F(SaveRestoreTest, DamagedRecordsStartAnEmptyGame) {
    const std::string board = "1,2,0,0,0,0," + zeros(31);
    const std::string damaged[] = {
        "|0|0|10|10|0|3,|" + board,                          // empty score
        "abc|0|0|10|10|0|3,|" + board,                       // not a number
        "18446744073709551616|0|0|10|10|0|3,|" + board,      // past 64 bits
        "5|2147483648|0|10|10|0||" + board,                  // past int
        "5|0|0|10|10|0|3,x,|" + board,                       // bad tray piece
        "5|0|0|10|10|0|3,|1,2,zz," + zeros(34),              // bad cell
        "5|0|0|10|10|0",                                     // cut short
        "5|-1|0|10|10|0||" + board,                          // negative counter
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        freshStart();
        storeRecord(text);
        GameScene* scene = startGame();
        ASSERT_NE(scene, nullptr);
        waitForTray(scene);
        EXPECT_EQ(numbers(scene), boardWith({}));
        EXPECT_EQ(scene->getScore(), 0u);
        EXPECT_EQ(scene->getComboCount(), 0);
        EXPECT_TRUE(scene->trayInfo(nullptr));
        advance(1.f);
    }
}

TEST_F(SaveRestoreTest, AShortBoardKeepsOnlyThePiece) {
    storeRecord("40|2|9|10|10|60|3,5,|" + zeros(36));
    GameScene* scene = startGame();
    waitForTray(scene);
    EXPECT_EQ(numbers(scene), boardWith({}));
    EXPECT_EQ(scene->getScore(), 0u);
    GameScene::TrayInfo tray;
    ASSERT_TRUE(scene->trayInfo(&tray));
    EXPECT_EQ(tray.nums, (std::vector<int>{3, 5}));
    EXPECT_EQ(tray.tag, 60);
}

TEST_F(SaveRestoreTest, TheTutorialsRecordDealsANewPiece) {
    storeRecord("0|0|0|0|0|0||" + std::string("1,2,3,") + zeros(34));
    GameScene* scene = startGame();
    waitForTray(scene);
    EXPECT_EQ(numbers(scene), boardWith({{0, 1}, {1, 2}, {2, 3}}));
    EXPECT_TRUE(scene->trayInfo(nullptr));
    sendToBackground();
    EXPECT_EQ(savedRecord().substr(0, 12), "0|0|0|10|10|");
}
