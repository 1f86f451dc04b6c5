// The saved game: written on the background event, restored by the next play scene,
// including a move that was still resolving; damaged records start an empty game.

#include "GameFixture.h"
#include "app/GameApp.h"
#include <map>

#include "board/rules/SavedGame.h"
#include "engine/EventDispatcher.h"
#include "engine/FrameLoop.h"
#include "engine/SpriteFrameCache.h"
#include "services/InfoUtils.h"
#include "services/Player.h"

using namespace engine;

class SaveRestoreTest : public GameFixture {
protected:
    void sendToBackground() {
        frameLoop()->getEventDispatcher()->dispatchCustomEvent(GameApp::kBackgroundEvent);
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

// Where a move ends, whether or not the application went away in the middle of it.
struct MoveEnd {
    std::vector<int> board;
    unsigned long long score = 0;
    int maxNum = 0;
    bool gameOver = false;
};

struct MoveCase {
    const char* name;
    std::map<int, int> cells;
    std::vector<int> piece;
    std::vector<int> dropCells;
    unsigned long long score;
};

// A chain (2s into 18, then 3s into 18), a short line, an explosion with an 8 left standing,
// a chain of five steps, and a move that fills the last cell.
std::vector<MoveCase> moveCases() {
    std::map<int, int> nearlyFull;
    for (int c = 0; c < 37; ++c) nearlyFull[c] = 1 + (c % 3) + 3 * ((c / 7) % 2);
    nearlyFull.erase(36);
    return {
        {"chain", {{16, 2}, {17, 2}, {12, 3}, {13, 3}}, {2}, {18}, 50},
        {"line", {{0, 2}, {1, 2}}, {2}, {2}, 0},
        {"explosion", {{17, 8}, {19, 8}, {12, 1}, {24, 2}, {25, 5}, {36, 8}}, {8}, {18}, 7},
        {"long chain", {{17, 1}, {19, 1}, {12, 2}, {13, 2}, {24, 3}, {25, 3}, {11, 4}, {10, 4},
                        {23, 5}, {22, 5}}, {1}, {18}, 100},
        {"fills the board", nearlyFull, {7}, {36}, 500},
    };
}

class MidMoveSaveTest : public SaveRestoreTest {
protected:
    MoveEnd endOf(GameScene* scene) {
        for (int i = 0; i < 600 && scene->isMoveResolving(); ++i) step();
        advance(1.f);
        return {numbers(scene), scene->getScore(), scene->getMaxNum(), scene->isGameOver()};
    }
    // Starts the case and drops its piece; the release is frame 0 of the move.
    GameScene* dropped(const MoveCase& c) {
        freshStart();
        storeBoard(c.cells, c.piece, 0, c.score);
        GameScene* scene = startGame();
        waitForTray(scene);
        EXPECT_TRUE(dropOn(scene, c.dropCells));
        return scene;
    }
};

TEST_F(MidMoveSaveTest, ABackgroundAtAnyFrameOfAMoveRestoresWhereTheMoveEnds) {
    for (const MoveCase& c : moveCases()) {
        SCOPED_TRACE(c.name);
        GameScene* scene = dropped(c);
        int frames = 0;
        while (scene->isMoveResolving()) {
            step();
            ++frames;
            ASSERT_LT(frames, 600);
        }
        const MoveEnd expected = endOf(scene);
        // Every case really is what it says: merges pay, the last one ends the game.
        EXPECT_EQ(expected.gameOver, c.cells.size() == 36);
        if (!expected.gameOver) {
            EXPECT_GT(expected.score, c.score);
            EXPECT_GE(frames, 20);
        }

        for (int k = 0; k <= frames; ++k) {
            SCOPED_TRACE("background at frame " + std::to_string(k));
            scene = dropped(c);
            step(k);
            const bool midMove = scene->isMoveResolving();
            sendToBackground();
            if (midMove) {
                // Nothing is left to replay: the record holds no piece and no pending move.
                const auto saved = rules::parseSavedGame(savedRecord());
                ASSERT_TRUE(saved.has_value());
                EXPECT_TRUE(saved->nextNums.empty());
                EXPECT_EQ(saved->comboCount, 0);
                EXPECT_EQ(saved->comboPoints, 0u);
            }
            if (expected.gameOver && !midMove) continue;  // a finished game is never saved
            GameScene* restored = nextRun();
            ASSERT_NE(restored, nullptr);
            const MoveEnd got = endOf(restored);
            EXPECT_EQ(got.board, expected.board);
            EXPECT_EQ(got.score, expected.score);
            EXPECT_EQ(got.maxNum, expected.maxNum);
            EXPECT_EQ(got.gameOver, expected.gameOver);
            EXPECT_EQ(restored->trayInfo(nullptr), !expected.gameOver);
        }
    }
}

TEST_F(MidMoveSaveTest, TheChainOfTheReportEndsWithOneFourAndEighty) {
    ASSERT_NE(dropped(moveCases()[0]), nullptr);
    step(3);
    sendToBackground();
    EXPECT_EQ(savedRecord(), "80|0|0|10|10|0||" + zeros(18) + "4," + zeros(18));
    GameScene* restored = nextRun();
    const MoveEnd got = endOf(restored);
    EXPECT_EQ(got.board, boardWith({{18, 4}}));
    EXPECT_EQ(got.score, 80u);
}

TEST_F(SaveRestoreTest, ARecordOfAnInterruptedMoveWrittenTheOldWayIsReplayed) {
    // Written mid-move by earlier versions: the cells as they stood, counters pending.
    storeRecord("50|1|6|10|10|0||3,2,0,0,3,3," + zeros(31));
    GameScene* scene = startGame();
    EXPECT_EQ(scene->getComboCount(), 1);
    EXPECT_EQ(scene->getComboPoints(), 6u);
    EXPECT_TRUE(scene->isMoveResolving());
    advance(3.f);
    // The replayed 3s join the grown tile; the move pays (6 + 9) x 2.
    EXPECT_EQ(numbers(scene), boardWith({{0, 4}, {1, 2}}));
    EXPECT_EQ(scene->getScore(), 80u);
    EXPECT_EQ(scene->getComboCount(), 0);
    EXPECT_FALSE(scene->isMoveResolving());
    EXPECT_TRUE(scene->trayInfo(nullptr));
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

TEST_F(SaveRestoreTest, TilesThatCannotBeShownStayInTheSavedGame) {
    // No picture at all (the atlas forgotten): no tile node can be made.
    storeBoard({{0, 2}, {5, 3}, {18, 7}}, {4}, 0, 90);
    const std::string written = savedRecord();
    SpriteFrameCache::destroyInstance();
    GameScene* scene = startGame();
    ASSERT_NE(scene, nullptr);
    step(30);
    EXPECT_EQ(scene->getBlocks()[18].tile, nullptr);
    EXPECT_EQ(numbers(scene), boardWith({{0, 2}, {5, 3}, {18, 7}}));
    sendToBackground();
    EXPECT_EQ(savedRecord(), written);
}
