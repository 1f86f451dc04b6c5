/*
 * Surrounds each test with a data directory of its own, a recording audio player and scripted
 * random values, and undoes this in TearDown. A test stores a record through storeBoard or
 * storeRecord first, then calls startGame, and waits with waitForTray before it touches the piece.
 * dragTo and dropOn turn target cells into touch events. Sounds collect in the shared audio
 * member: takeSounds reads on from where it last stopped, while TearDown goes through the list and
 * wants each name among the preloaded ones.
 */
#include "GameFixture.h"

#include "GameEnvironment.h"

#include <algorithm>

#include "app/GameApp.h"
#include "pieces/MaxTileIntro.h"

#include <cstdlib>
#include <filesystem>

#include "board/rules/Random.h"
#include "engine/Animation.h"
#include "engine/AudioPlayer.h"
#include "engine/FileUtils.h"
#include "engine/Platform.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "services/AudioEngine.h"
#include "services/InfoUtils.h"

using namespace engine;

void GameFixture::SetUp() {
    EngineFixture::SetUp();
    dataDir = gametest::makeDataDir("game-test");
    ASSERT_FALSE(dataDir.empty());
    gametest::useGameAssets(dataDir, {"res", "sound", "hd"});
    gametest::forgetServices();
    AudioPlayer::setCurrent(&audio);
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addAtlas("texture.plist"));
    // A player who has seen the 8's hint and both tools' help: the board and the tray stay
    // free of overlays unless a test asks for them (introduceEverything(false)).
    introduceEverything(true);

    // The first value seeds the tile engine, the next ones the scenes.
    platform::setRandomSourceValues({12345u, 777u, 4242u, 99u});
    // Must come after the random values are set, or 12345 would not be the seed.
    rules::resetSharedEngine();
}

void GameFixture::TearDown() {
    // Whatever a test made the game play, the launch has it preloaded.
    const std::vector<std::string>& preloaded = GameApp::effectNames();
    for (const auto& effect : audio.effects()) {
        std::string name = std::filesystem::path(effect.path).filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0) name.resize(name.size() - 4);
        // EXPECT and not ASSERT: an ASSERT would return here and skip the cleanup below.
        EXPECT_NE(std::find(preloaded.begin(), preloaded.end(), name), preloaded.end())
            << "\"" << name << "\" is played but never preloaded";
    }
    EngineFixture::TearDown();
    gametest::forgetServices();
    // The player is a member of this fixture, so the global pointer must not outlive it.
    AudioPlayer::setCurrent(nullptr);
    platform::setRandomSourceValues({});
    gametest::removeDataDir(dataDir);
}

std::vector<int> GameFixture::boardWith(const std::map<int, int>& cells) {
    std::vector<int> board(37, 0);
    // at() throws for a cell outside 0 to 36; a negative one becomes a huge index and throws too.
    for (const auto& [cell, num] : cells) board.at(static_cast<size_t>(cell)) = num;
    return board;
}

void GameFixture::storeRecord(const std::string& text) {
    // A failed ASSERT leaves only this helper; the calling test is marked failed but runs on.
    ASSERT_TRUE(InfoUtils::getInstance()->setStringForKey(GameScene::kSaveRecord, GameScene::kSaveKey, text));
}

void GameFixture::storeBoard(const std::map<int, int>& cells, std::vector<int> trayNums, int trayTag,
                             unsigned long long score) {
    rules::SavedGame game;
    game.score = score;
    game.nextTag = trayTag;
    game.nextNums = std::move(trayNums);
    game.board = boardWith(cells);
    storeGame(game);
}

std::string GameFixture::savedRecord() {
    return InfoUtils::getInstance()->stringForKey(GameScene::kSaveRecord, GameScene::kSaveKey);
}

GameScene* GameFixture::startGame() {
    GameScene* scene = GameScene::create();
    if (scene) runScene(scene);
    return scene;
}

void GameFixture::waitForTray(PieceTray* tray) {
    for (int i = 0; i < 60; ++i) {
        engine::Node* node = tray->getNextBlockNode();
        // Running out of the 60 frames is no failure here: the caller simply goes on.
        if (node && node->getRunningActionCount() == 0) return;
        step();
    }
}

std::vector<std::string> GameFixture::takeSounds() {
    std::vector<std::string> names;
    const auto& effects = audio.effects();
    for (; soundsSeen_ < effects.size(); ++soundsSeen_) {
        std::string name = std::filesystem::path(effects[soundsSeen_].path).filename().string();
        // "click.mp3" has 9 characters and becomes "click"; a name without the suffix stays whole.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0) name.resize(name.size() - 4);
        names.push_back(name);
    }
    return names;
}

bool GameFixture::dragTo(PieceTray* piece, const std::vector<int>& cells, Vec2 grab) {
    PieceTray::TrayInfo tray;
    Vec2 end;
    // Both questions come before the first touch, so a false result leaves no finger down.
    if (!piece->trayInfo(&tray) || !piece->dragEndFor(cells, &end)) return false;
    const Vec2 at = tray.position + grab;
    touchDown(at.x, at.y);
    // Past the pick-up distance first, then to the end point.
    touchMove(at.x + 30.f, at.y + 30.f);
    step();
    touchMove(end.x, end.y);
    step();
    return true;
}

bool GameFixture::dropOn(PieceTray* piece, const std::vector<int>& cells, Vec2 grab) {
    Vec2 end;
    // The end point is worked out before the drag moves the piece, and the finger lifts at that
    // same point.
    if (!piece->dragEndFor(cells, &end) || !dragTo(piece, cells, grab)) return false;
    touchUp(end.x, end.y);
    return true;
}

void GameFixture::introduceEverything(bool seen) {
    InfoUtils* store = InfoUtils::getInstance();
    for (const char* key : {MaxTileIntro::kHintKey, "DeleteIntro", "BreakIntro"}) {
        if (seen)
            store->setStringForKey("Base", key, "1766455200");
        else
            store->setValueForKey("Base", key, engine::Value());
    }
}
