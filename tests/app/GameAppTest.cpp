// The application object's launch and lifecycle on the headless engine, with the real
// assets, a fresh writable directory and the recording sound player.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "EngineFixture.h"
#include "app/GameApp.h"
#include "board/GameScene.h"
#include "board/rules/Random.h"
#include "engine/Animation.h"
#include "engine/AudioPlayer.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FileUtils.h"
#include "engine/PictureDecoder.h"
#include "engine/Platform.h"
#include "engine/RecordingAudioPlayer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserDefault.h"
#include "services/AudioEngine.h"
#include "services/InfoUtils.h"
#include "services/Player.h"

using namespace engine;

class GameAppTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        char pattern[] = "/tmp/vexel-app-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        const char* assets = std::getenv("VEXEL_ASSETS");
        FileUtils::getInstance()->setDefaultResourceRootPath(assets ? assets : VEXEL_SOURCE_DIR "/assets/data");
        FileUtils::getInstance()->setSearchPaths({});
        FileUtils::getInstance()->setWritablePath(dataDir);
        UserDefault::destroyInstance();
        InfoUtils::destroyInstance();
        AudioEngine::destroyInstance();
        AudioPlayer::setCurrent(&audio);
        platform::setRandomSourceValues({5u, 6u, 7u});
        rules::resetSharedEngine();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        AnimationCache::getInstance()->removeAll();
        SpriteFrameCache::destroyInstance();
        AudioPlayer::setCurrent(nullptr);
        AudioEngine::destroyInstance();
        InfoUtils::destroyInstance();
        UserDefault::destroyInstance();
        platform::setRandomSourceValues({});
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    bool launchWithFrame(float w, float h) {
        director()->setFrameSize(Size(w, h));
        return app.applicationDidFinishLaunching();
    }

    GameApp app;
    RecordingAudioPlayer audio;
    std::string dataDir;
};

TEST_F(GameAppTest, FrameSizeDecidesDesignArtFolderAndScale) {
    struct Case {
        float w, h;
        float designHeight;
        const char* folder;
        float scale;  // 1.5: the platform's own value, left alone
    } cases[] = {
        {720, 1280, 1366, "hd", 1.5f},    // ratio 0.5625
        {1080, 2340, 1663, "fhd", 2.f},   // ratio 0.4615
        {768, 1366, 1366, "hd", 1.5f},    // exactly 768 wide
        {1100, 2000, 1366, "fhd", 2.f},   // exactly 0.55: not tall
        {1800, 1000, 1366, "fhd", 2.f},   // exactly 1.8: not tall
        {2340, 1080, 1663, "fhd", 2.f},   // wide beyond 1.8
        {1080, 1920, 1366, "fhd", 2.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        director()->setContentScaleFactor(1.5f);
        ASSERT_TRUE(launchWithFrame(c.w, c.h));
        EXPECT_EQ(director()->getDesignResolutionSize(), Size(768.f, c.designHeight));
        EXPECT_EQ(director()->getWinSize().height, c.designHeight);
        EXPECT_FLOAT_EQ(director()->getWinSize().width, c.designHeight * c.w / c.h);
        EXPECT_EQ(FileUtils::getInstance()->getSearchPaths(),
                  (std::vector<std::string>{"res", "sound", c.folder}));
        EXPECT_EQ(director()->getContentScaleFactor(), c.scale);
        EXPECT_DOUBLE_EQ(director()->getAnimationInterval(), 1.0 / 60.0);
        EXPECT_NE(dynamic_cast<GameScene*>(director()->getRunningScene()), nullptr);
        EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("game-spin.png"), nullptr)
            << "the atlas is loaded";
        TearDown();
        SetUp();
    }
}

// Before the drawing surface exists the application asks for its atlas picture in the
// art folder the launch will pick, and nothing else; the launch then loads it as ever.
TEST_F(GameAppTest, BeforeTheSurfaceOnlyTheAtlasPictureOfTheArtFolderIsAskedFor) {
    struct Decoder : PictureDecoder {
        std::vector<std::string> asked;
        void prefetch(const std::string& fullPath) override { asked.push_back(fullPath); }
        bool take(const std::string&, DecodedPicture&) override { return false; }
    };
    for (const auto& c : {std::make_pair(720.f, "hd"), std::make_pair(1080.f, "fhd")}) {
        Decoder decoder;
        PictureDecoder::setCurrent(&decoder);
        director()->setFrameSize(Size(c.first, c.first * 16 / 9));
        app.applicationWillCreateSurface();
        ASSERT_EQ(decoder.asked.size(), 1u) << c.second;
        EXPECT_EQ(std::filesystem::path(decoder.asked[0]).parent_path().filename(), c.second);
        EXPECT_EQ(std::filesystem::path(decoder.asked[0]).filename(), "texture.png");
        EXPECT_TRUE(std::filesystem::exists(decoder.asked[0]));
        EXPECT_TRUE(app.applicationDidFinishLaunching());
        EXPECT_NE(SpriteFrameCache::getInstance()->getSpriteFrameByName("game-spin.png"), nullptr);
        PictureDecoder::setCurrent(nullptr);
        TearDown();
        SetUp();
    }
}

TEST_F(GameAppTest, LaunchPreloadsEverySoundAndStartsTheMusic) {
    ASSERT_TRUE(launchWithFrame(1080, 1920));
    EXPECT_EQ(audio.preloadedMusic(), (std::vector<std::string>{"bgm.mp3"}));
    const std::vector<std::string> effects{"bomb", "click", "coin_in", "coin_out", "combo1", "combo2",
                                           "combo3", "combo4", "combo5", "combo6", "delete", "movecancel",
                                           "moveend", "newblock", "over", "rotation"};
    std::vector<std::string> expected;
    for (const auto& e : effects) expected.push_back(e + ".mp3");
    EXPECT_EQ(audio.preloadedEffects(), expected);
    EXPECT_EQ(audio.musicPath(), "bgm.mp3");
    EXPECT_TRUE(audio.musicLoop());
    EXPECT_TRUE(audio.isMusicPlaying());
    EXPECT_FLOAT_EQ(audio.getMusicVolume(), 0.5f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 1.f);
    // The first launch is recorded in the store.
    EXPECT_FALSE(InfoUtils::getInstance()->stringForKey(playerkeys::kRecord, playerkeys::kFirstLaunch).empty());
}

TEST_F(GameAppTest, StoredSwitchesMuteWithoutStopping) {
    UserDefault::getInstance()->setBoolForKey("Music", false);
    UserDefault::getInstance()->setBoolForKey("Sound", false);
    ASSERT_TRUE(launchWithFrame(1080, 1920));
    EXPECT_EQ(audio.preloadedMusic(), (std::vector<std::string>{"bgm.mp3"}));
    EXPECT_TRUE(audio.isMusicPlaying()) << "music starts, silent";
    EXPECT_FLOAT_EQ(audio.getMusicVolume(), 0.f);
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.001f);
    // Switched on later: audible at the remembered 0.5, without a restart.
    int starts = audio.musicStarts();
    AudioEngine::getInstance()->setBackgroundMusicEnable(true);
    EXPECT_FLOAT_EQ(audio.getMusicVolume(), 0.5f);
    EXPECT_EQ(audio.musicStarts(), starts);
}

TEST_F(GameAppTest, BackgroundStopsEverythingBeforeTellingTheGameWhichSavesAtOnce) {
    ASSERT_TRUE(launchWithFrame(1080, 1920));
    step(30);
    Scene* scene = director()->getRunningScene();
    ASSERT_EQ(InfoUtils::getInstance()->stringForKey(GameScene::kSaveRecord, GameScene::kSaveKey), "");

    bool heard = false, stoppedFirst = false;
    auto* listener = director()->getEventDispatcher()->addCustomEventListener(
        GameApp::kBackgroundEvent, [&](EventCustom*) {
            heard = true;
            stoppedFirst = !director()->isAnimating() && audio.musicPaused() && audio.effectsPaused();
        });
    audio.clearRecords();
    app.applicationDidEnterBackground();
    EXPECT_TRUE(heard);
    EXPECT_TRUE(stoppedFirst);
    EXPECT_EQ(audio.calls(), (std::vector<std::string>{"pauseMusic", "pauseAllEffects"}));
    // The play scene saved inside the call, before any further frame.
    EXPECT_FALSE(InfoUtils::getInstance()->stringForKey(GameScene::kSaveRecord, GameScene::kSaveKey).empty());

    audio.clearRecords();
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director()->isAnimating());
    EXPECT_EQ(audio.calls(), (std::vector<std::string>{"resumeMusic", "resumeAllEffects"}));
    EXPECT_EQ(director()->getRunningScene(), scene) << "the same game goes on, not reloaded";
    director()->getEventDispatcher()->removeEventListener(listener);
}
