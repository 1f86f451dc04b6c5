// The game as the phone's front end drives it, on the headless back end with the real
// assets and a fresh writable directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "board/GameScene.h"
#include "board/rules/Random.h"
#include "board/rules/SavedGame.h"
#include "engine/FrameLoop.h"
#include "engine/FrameLoop.h"
#include "engine/Platform.h"
#include "native/NativeGame.h"
#include "screens/MenuScene.h"
#include "services/InfoUtils.h"

namespace {

constexpr float kFrame = 1.f / 60.f;
// A 1080 x 1920 view: the piece waits at the bottom centre, the empty board lies above.
// The seeds below deal a row double first; dropped a quarter cell right of the middle its
// tiles land on two cells of the middle row.
constexpr float kTrayX = 540.f, kTrayY = 1330.f, kDropX = 578.f, kDropY = 795.f;
constexpr float kPlayX = 540.f, kPlayY = 1077.f;  // the home scene's play button

class NativeGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vexel-native-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        const char* assets = std::getenv("VEXEL_ASSETS");
        launch.assetsDir = assets ? assets : VEXEL_SOURCE_DIR "/assets/data";
        launch.dataDir = dataDir;
        launch.width = 1080;
        launch.height = 1920;
        launch.language = "en";
        engine::platform::setRandomSourceValues({7u, 11u, 13u});
        rules::resetSharedEngine();
    }
    void TearDown() override {
        game.stop();
        engine::platform::setRandomSourceValues({});
        engine::platform::setDeviceLanguage("");
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    int frames(int n) {
        int drawn = 0;
        for (int i = 0; i < n; ++i) drawn += game.frame(kFrame);
        return drawn;
    }
    void dragPiece() {
        game.touch(NativeGame::kDown, 0, kTrayX, kTrayY);
        for (int i = 1; i <= 12; ++i) {
            game.touch(NativeGame::kMove, 0, kTrayX + (kDropX - kTrayX) * i / 12, kTrayY + (kDropY - kTrayY) * i / 12);
            frames(1);
        }
        game.touch(NativeGame::kUp, 0, kDropX, kDropY);
    }
    // The launch opens on the home scene: a player who has had the tutorial taps play.
    void enterGame() {
        InfoUtils::getInstance()->setStringForKey(MenuScene::kFirstPlayRecord, MenuScene::kFirstPlayKey, "1766455200");
        frames(2);
        game.touch(NativeGame::kDown, 0, kPlayX, kPlayY);
        game.touch(NativeGame::kUp, 0, kPlayX, kPlayY);
        frames(2);
        ASSERT_NE(dynamic_cast<GameScene*>(engine::FrameLoop::getInstance()->getRunningScene()), nullptr);
    }
    // The saved game as the store holds it now; tiles on its board.
    static int savedTiles() {
        auto saved = rules::parseSavedGame(InfoUtils::getInstance()->stringForKey(GameScene::kSaveRecord, GameScene::kSaveKey));
        if (!saved) return -1;
        int n = 0;
        for (int v : saved->board) n += v != 0;
        return n;
    }

    std::string dataDir;
    NativeGame::Launch launch;
    NativeGame game;
};

TEST_F(NativeGameTest, RefusedLaunchesLeaveNothingRunning) {
    EXPECT_FALSE(game.frame(kFrame)) << "no frame before a launch";
    game.touch(NativeGame::kDown, 0, 10, 10);
    game.key(NativeGame::kKeyBack, true);
    game.pause();
    EXPECT_FALSE(game.paused());

    struct Case { const char* what; NativeGame::Launch launch; };
    auto with = [this](auto change) {
        NativeGame::Launch l = launch;
        change(l);
        return l;
    };
    const Case cases[] = {
        {"an unknown back end", with([](NativeGame::Launch& l) { l.backend = "gles"; })},
        {"a view without pixels", with([](NativeGame::Launch& l) { l.height = 0; })},
        {"missing assets", with([this](NativeGame::Launch& l) { l.assetsDir = dataDir + "/missing"; })},
        {"an empty assets path", with([](NativeGame::Launch& l) { l.assetsDir = ""; })},
        {"a missing writable directory", with([this](NativeGame::Launch& l) { l.dataDir = dataDir + "/missing"; })},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(game.start(c.launch)) << c.what;
        EXPECT_FALSE(game.running()) << c.what;
        EXPECT_FALSE(game.frame(kFrame)) << c.what;
    }
}

TEST_F(NativeGameTest, FramesTouchesAndPauseRunTheGame) {
    ASSERT_TRUE(game.start(launch));
    EXPECT_GT(frames(30), 0) << "the home scene draws";
    enterGame();
    EXPECT_GT(frames(30), 0) << "the piece pops in: frames draw";

    // A stalled thread does not fast-forward the game.
    const double before = engine::FrameLoop::getInstance()->getTotalTime();
    game.frame(10.f);
    EXPECT_NEAR(engine::FrameLoop::getInstance()->getTotalTime() - before, NativeGame::kMaxStep, 1e-6);

    game.pause();
    EXPECT_TRUE(game.paused());
    EXPECT_EQ(savedTiles(), 0) << "pausing saves the empty board";
    EXPECT_FALSE(game.frame(kFrame)) << "no frame while paused";
    dragPiece();  // ignored while paused
    game.resume();
    frames(60);
    game.pause();
    EXPECT_EQ(savedTiles(), 0) << "touches while paused did nothing";
    game.resume();

    // Pixels from the top left become design points from the bottom left: the piece
    // dragged up from the tray lands on the board.
    dragPiece();
    frames(120);
    game.key(NativeGame::kKeyBack, true);
    game.key(NativeGame::kKeyBack, false);
    game.pause();
    EXPECT_EQ(savedTiles(), 2);
}

TEST_F(NativeGameTest, ASecondLaunchInTheSameProcessRestoresTheGame) {
    ASSERT_TRUE(game.start(launch));
    enterGame();
    frames(30);
    dragPiece();
    frames(120);
    game.pause();
    const std::string saved = InfoUtils::getInstance()->stringForKey(GameScene::kSaveRecord, GameScene::kSaveKey);
    ASSERT_EQ(savedTiles(), 2);

    // The activity made anew: everything the first launch loaded is loaded again.
    game.stop();
    EXPECT_FALSE(game.running());
    ASSERT_TRUE(game.start(launch));
    EXPECT_GT(frames(30), 0);
    enterGame();
    auto* restored = dynamic_cast<GameScene*>(engine::FrameLoop::getInstance()->getRunningScene());
    ASSERT_NE(restored, nullptr);
    int tiles = 0;
    for (int v : restored->boardNumbers()) tiles += v != 0;
    EXPECT_EQ(tiles, 2) << "play resumes the saved game";
    game.pause();
    EXPECT_EQ(InfoUtils::getInstance()->stringForKey(GameScene::kSaveRecord, GameScene::kSaveKey), saved);
}

}  // namespace
