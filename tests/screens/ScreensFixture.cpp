/*
 * Gives window tests a running scene, taps at world points and a record of what was heard and what
 * got through. Setup starts the engine, then readies the data directory, assets, services,
 * recording player and atlas before any node is made, because sprites look their frames up in the
 * cache. The scene's lowest layer counts touches and keys into the probe. Probe, recorder and
 * sound position live in the fixture object, which is new for each test; state that outlives it is
 * reset in teardown.
 */
#include "ScreensFixture.h"

#include "GameEnvironment.h"

#include <cstdlib>
#include <filesystem>

#include "engine/Animation.h"
#include "engine/AudioPlayer.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FileUtils.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/SettingsStore.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "pieces/MaxTileIntro.h"
#include "services/AudioEngine.h"
#include "services/InfoUtils.h"
#include "services/LocalLanguage.h"

using namespace engine;

void ScreensFixture::SetUp() {
    EngineFixture::SetUp();
    dataDir = gametest::makeDataDir("screens-test");
    ASSERT_FALSE(dataDir.empty());
    gametest::useGameAssets(dataDir, {"res", "sound", "hd"});
    gametest::forgetServices();
    AudioPlayer::setCurrent(&audio);
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addAtlas("texture.plist"));

    scene = Scene::create();
    ASSERT_NE(scene, nullptr);
    runScene(scene);
    // Beneath everything: first child, and every touch offered to it is claimed.
    Layer* floor = Layer::create();
    scene->addChild(floor, -100);
    auto* touches = TouchListener::create();
    touches->onTouchBegan = [this](Touch*, Event*) {
        ++probe.began;
        // Claiming the touch is what makes its end or cancel come here too. With false, only the
        // begin would be counted.
        return true;
    };
    touches->onTouchEnded = [this](Touch*, Event*) { ++probe.ended; };
    touches->onTouchCancelled = [this](Touch*, Event*) { ++probe.cancelled; };
    frameLoop()->getEventDispatcher()->addNodeListener(touches, floor);
    auto* keys = KeyListener::create();
    keys->onKeyPressed = [this](KeyCode, Event*) { ++probe.keyPresses; };
    keys->onKeyReleased = [this](KeyCode, Event*) { ++probe.keyReleases; };
    frameLoop()->getEventDispatcher()->addNodeListener(keys, floor);
}

void ScreensFixture::TearDown() {
    EngineFixture::TearDown();
    gametest::forgetServices();
    // The recorder is a member of this fixture, so the global pointer to it must be dropped before
    // the fixture dies.
    AudioPlayer::setCurrent(nullptr);
    SettingsStore::destroyInstance();
    MaxTileIntro::resetHintTriedForTesting();
    // With an error code a failed removal does not throw out of teardown.
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}

std::vector<std::string> ScreensFixture::takeSounds() {
    std::vector<std::string> names;
    const auto& effects = audio.effects();
    // The position is kept between calls: after 3 sounds were taken and 2 more started, only those
    // 2 are returned.
    for (; soundsSeen_ < effects.size(); ++soundsSeen_) {
        std::string name = std::filesystem::path(effects[soundsSeen_].path).filename().string();
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0) name.resize(name.size() - 4);
        names.push_back(name);
    }
    return names;
}

Vec2 ScreensFixture::centreOf(const Node* node) {
    const Size& s = node->getContentSize();
    return node->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
}

void ScreensFixture::tapAt(const Vec2& p) {
    touchDown(p.x, p.y);
    touchUp(p.x, p.y);
}

bool ScreensFixture::shows(const Sprite* sprite, const std::string& frame) {
    // Compares frame objects, not names. A name the cache does not know gives false, even for a
    // sprite without a frame.
    SpriteFrame* wanted = SpriteFrameCache::getInstance()->findFrame(frame);
    return sprite && wanted && sprite->getFrame() == wanted;
}
