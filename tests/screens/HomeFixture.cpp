/*
 * Launches the app for a test and drives it the way a player would: nodes are found by name,
 * tapped at their centre, and the outcome is read back as window names, stored records and sound
 * names. SetUp prepares the data directory and services without launching, so a test can store
 * values first and must call launch before it presses anything. relaunch keeps that directory and
 * rebuilds the rest, so what survives came from disk. Taps and lookups go through button, which
 * relies on collectWindows for the stacking order.
 */
#include "HomeFixture.h"

#include "GameEnvironment.h"

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <typeinfo>

#include "board/GameScene.h"
#include "board/rules/Random.h"
#include "board/rules/SavedGame.h"
#include "engine/Animation.h"
#include "engine/AudioPlayer.h"
#include "engine/AutoreleasePool.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "screens/MenuScene.h"
#include "screens/PopupLayer.h"
#include "services/AudioEngine.h"
#include "services/CommonUtils.h"
#include "services/InfoUtils.h"
#include "services/LocalLanguage.h"

using namespace engine;

namespace {

// typeid on the dereferenced node gives the runtime class, so a MenuScene held as a Scene pointer
// still reads "MenuScene". The demangled text is malloc memory and is copied before it is freed;
// on failure the raw type name is used and free gets a null pointer, which it accepts.
std::string plainName(const Node* node) {
    int status = 0;
    char* plain = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : typeid(*node).name();
    std::free(plain);
    return name;
}

// Parents are listed before the windows nested in them, so the last entry is the topmost. A hidden
// node is skipped with its whole subtree.
void collectWindows(Node* node, std::vector<Node*>& out) {
    for (Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        if (dynamic_cast<PopupLayer*>(child)) out.push_back(child);
        collectWindows(child, out);
    }
}

bool shown(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Depth first, first match in child order; a hidden node ends the search below it.
Node* findNamed(Node* root, const std::string& name) {
    if (!root->isVisible()) return nullptr;
    if (root->getName() == name) return root;
    for (Node* child : root->getChildren())
        if (Node* hit = findNamed(child, name)) return hit;
    return nullptr;
}

}  // namespace

void HomeFixture::SetUp() {
    EngineFixture::SetUp();
    dataDir = gametest::makeDataDir("home-test");
    ASSERT_FALSE(dataDir.empty());
    gametest::useGameAssets(dataDir, {});
    resetSingletons();
    AudioPlayer::setCurrent(&audio);
    // A fixed clock lets tests compare stored times exactly, such as the first-play record
    // "1700000000".
    platform::setCurrentTimeFunction([] { return int64_t{1700000000}; });
}

void HomeFixture::TearDown() {
    app.reset();
    EngineFixture::TearDown();
    resetSingletons();
    // The current player points at a member of this fixture, so it has to be cleared before the
    // fixture is destroyed.
    AudioPlayer::setCurrent(nullptr);
    platform::setCurrentTimeFunction({});
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

void HomeFixture::resetSingletons() {
    gametest::forgetServices();
    CommonUtils::setFeedbackAvailableForTesting(false);
    // The first value seeds the tile engine, the next ones the play scenes.
    platform::setRandomSourceValues({12345u, 777u, 4242u, 99u, 5150u, 31u});
    rules::resetSharedEngine();
}

bool HomeFixture::launch(float frameWidth, float frameHeight) {
    app = std::make_unique<GameApp>();
    frameLoop()->setFrameSize(Size(frameWidth, frameHeight));
    return app->launch();
}

bool HomeFixture::relaunch() {
    // Read before the loop is reset, so the new launch gets the same screen.
    const Size frame = frameLoop()->getFrameSize();
    app.reset();
    frameLoop()->reset();
    AutoreleasePool::getInstance().drain();
    resetSingletons();
    audio.clearRecords();
    // This is an index into the recorded effects. Left at its old value after the records are
    // cleared, it would make takeSounds skip the first sounds of the new run.
    soundsSeen_ = 0;
    return launch(frame.width, frame.height);
}

Node* HomeFixture::button(const std::string& name) const {
    Scene* scene = running();
    if (!scene) return nullptr;
    // The scene goes in first and the search runs backwards, so it is tried after every window.
    std::vector<Node*> screens{scene};
    collectWindows(scene, screens);
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
        if (Node* hit = findNamed(*it, name); hit && shown(hit)) return hit;
    return nullptr;
}

Vec2 HomeFixture::centreOf(const Node* node) {
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

void HomeFixture::press(const std::string& name) {
    Node* node = button(name);
    ASSERT_NE(node, nullptr) << "no button \"" << name << "\" on screen";
    const Vec2 at = centreOf(node);
    touchDown(at.x, at.y);
    touchUp(at.x, at.y);
}

Scene* HomeFixture::running() const { return frameLoop()->getRunningScene(); }
std::string HomeFixture::runningClass() const { return running() ? plainName(running()) : ""; }
GameScene* HomeFixture::game() const { return dynamic_cast<GameScene*>(running()); }
MenuScene* HomeFixture::home() const { return dynamic_cast<MenuScene*>(running()); }

std::vector<std::string> HomeFixture::windows() const {
    std::vector<Node*> nodes;
    if (Scene* scene = running()) collectWindows(scene, nodes);
    std::vector<std::string> names;
    for (Node* n : nodes) names.push_back(plainName(n));
    return names;
}

void HomeFixture::markPlayedBefore() {
    ASSERT_TRUE(InfoUtils::getInstance()->setStringForKey(MenuScene::kFirstPlayRecord, MenuScene::kFirstPlayKey,
                                                          "1600000000"));
}

void HomeFixture::storeGame(const std::vector<int>& board, unsigned long long score) {
    rules::SavedGame game;
    game.score = score;
    game.nextTag = 0;
    game.nextNums = {1};
    game.board = board;
    ASSERT_TRUE(InfoUtils::getInstance()->setStringForKey(GameScene::kSaveRecord, GameScene::kSaveKey,
                                                          rules::formatSavedGame(game)));
}

std::string HomeFixture::savedRecord() const {
    return InfoUtils::getInstance()->stringForKey(GameScene::kSaveRecord, GameScene::kSaveKey);
}

void HomeFixture::waitForTray() {
    GameScene* scene = game();
    // Gives up quietly after 120 frames, and returns at once when the running scene is not a game.
    for (int i = 0; scene && i < 120; ++i) {
        Node* node = scene->getNextBlockNode();
        if (node && node->getRunningActionCount() == 0 && !scene->isMoveResolving()) return;
        step();
    }
}

// False comes back before any touch is sent. True means the drag was carried out; the tests check
// the board themselves.
bool HomeFixture::placePiece(const std::vector<int>& cells) {
    GameScene* scene = game();
    if (!scene) return false;
    waitForTray();
    GameScene::TrayInfo tray;
    Vec2 end;
    if (!scene->trayInfo(&tray) || !scene->dragEndFor(cells, &end)) return false;
    touchDown(tray.position.x, tray.position.y);
    // Past the pick-up distance first, then to the end point.
    touchMove(tray.position.x + 30.f, tray.position.y + 30.f);
    step();
    touchMove(end.x, end.y);
    step();
    touchUp(end.x, end.y);
    waitForTray();
    return true;
}

std::vector<std::string> HomeFixture::takeSounds() {
    std::vector<std::string> names;
    const auto& effects = audio.effects();
    for (; soundsSeen_ < effects.size(); ++soundsSeen_) {
        std::string name = std::filesystem::path(effects[soundsSeen_].path).filename().string();
        // "click.mp3" has nine characters and is cut to five, "click"; a name with another suffix
        // is kept whole.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0) name.resize(name.size() - 4);
        names.push_back(name);
    }
    return names;
}
