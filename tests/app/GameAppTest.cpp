// The application object's launch and lifecycle on the headless engine, with the real
// assets, a fresh writable directory and the recording sound player.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include <sys/stat.h>

#include "EngineFixture.h"
#include "GameEnvironment.h"
#include "app/GameApp.h"
#include "board/GameScene.h"
#include "board/rules/Random.h"
#include "board/rules/SavedGame.h"
#include "engine/Animation.h"
#include "engine/AudioPlayer.h"
#include "engine/EventDispatcher.h"
#include "engine/EventListener.h"
#include "engine/FileUtils.h"
#include "engine/PictureDecoder.h"
#include "engine/Platform.h"
#include "engine/RecordingAudioPlayer.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "screens/MenuScene.h"
#include "services/AudioEngine.h"
#include "services/InfoUtils.h"
#include "services/Player.h"

using namespace engine;

// Runs the application object through launch, background and foreground on the headless frame loop
// and checks what it leaves in the shared services. SetUp gives the singletons a data directory,
// the game's assets, the fixture's sound recorder and fixed random values; TearDown undoes this.
// launchWithFrame sets the frame size before launch(), because the launch derives its geometry and
// art folder from it. Tests that need several launches call TearDown and SetUp themselves between
// rounds, while app and audio, being members, live on through the whole test.
class GameAppTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        dataDir = gametest::makeDataDir("app-test");
        ASSERT_FALSE(dataDir.empty());
        gametest::useGameAssets(dataDir, {});
        gametest::forgetServices();
        // The engine is handed a pointer to a member of this fixture, so TearDown has to clear it
        // before the fixture goes away.
        AudioPlayer::setCurrent(&audio);
        platform::setRandomSourceValues({5u, 6u, 7u});
        rules::resetSharedEngine();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        gametest::forgetServices();
        AudioPlayer::setCurrent(nullptr);
        platform::setRandomSourceValues({});
        std::error_code ec;
        // This form reports trouble in ec instead of throwing, so a directory that cannot be
        // removed does not fail the test.
        std::filesystem::remove_all(dataDir, ec);
    }

    bool launchWithFrame(float w, float h) {
        frameLoop()->setFrameSize(Size(w, h));
        return app.launch();
    }

    GameApp app;
    RecordingAudioPlayer audio;
    std::string dataDir;
};

TEST_F(GameAppTest, FrameSizeDecidesDesignArtFolderAndScale) {
    // The table expects the frame's ratio w / h to pick the design height: 1366 from 0.55 to 1.8
    // inclusive, 1663 outside. The world is then designHeight * w / h wide; 1100 x 2000 gives 1366
    // * 0.55 = 751.3, below the narrowest width allowed, so widthFixed is set.
    struct Case {
        float w, h;
        float designHeight;
        const char* folder;
        float scale;      // 1.5: the platform's own value, left alone
        bool widthFixed;  // too narrow for the board at the design height
    } cases[] = {
        {720, 1280, 1366, "hd", 1.5f, false},    // ratio 0.5625
        {1080, 2340, 1663, "fhd", 2.f, false},   // ratio 0.4615: 767.5 wide
        {768, 1366, 1366, "hd", 1.5f, false},    // exactly 768 wide
        {1100, 2000, 1366, "fhd", 2.f, true},    // exactly 0.55: not tall, 751.3 wide
        {1800, 1000, 1366, "fhd", 2.f, false},   // exactly 1.8: not tall
        {2340, 1080, 1663, "fhd", 2.f, false},   // wide beyond 1.8
        {1080, 1920, 1366, "fhd", 2.f, false},
        {1080, 2400, 1663, "fhd", 2.f, true},    // 20:9: 748.4 wide at the design height
        {720, 1600, 1663, "hd", 1.5f, true},
        {1080, 2520, 1663, "fhd", 2.f, true},    // 21:9: 712.7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // Set before the launch so that a changed scale can be told from an untouched one: the hd
        // cases must still show 1.5 afterwards, the fhd cases 2.
        frameLoop()->setContentScaleFactor(1.5f);
        ASSERT_TRUE(launchWithFrame(c.w, c.h));
        EXPECT_EQ(frameLoop()->getDesignResolutionSize(), Size(768.f, c.designHeight));
        const Size visible = frameLoop()->getVisibleSize();
        // With the width pinned, the height follows the frame's shape and the design height no
        // longer holds: 1080 x 2520 gives a world 2520 / 1080 = 2.33 times as high as it is wide.
        if (c.widthFixed) {
            EXPECT_EQ(visible.width, GameApp::kNarrowestWorldWidth);
            EXPECT_FLOAT_EQ(visible.height, GameApp::kNarrowestWorldWidth * c.h / c.w);
        } else {
            EXPECT_EQ(visible.height, c.designHeight);
            EXPECT_FLOAT_EQ(visible.width, c.designHeight * c.w / c.h);
            EXPECT_GE(visible.width, GameApp::kNarrowestWorldWidth);
        }
        EXPECT_EQ(FileUtils::getInstance()->getSearchPaths(),
                  (std::vector<std::string>{"res", "sound", c.folder}));
        EXPECT_EQ(frameLoop()->getContentScaleFactor(), c.scale);
        EXPECT_DOUBLE_EQ(frameLoop()->getFrameInterval(), 1.0 / 60.0);
        EXPECT_NE(dynamic_cast<MenuScene*>(frameLoop()->getRunningScene()), nullptr) << "the home scene first";
        EXPECT_NE(SpriteFrameCache::getInstance()->findFrame("game-spin.png"), nullptr)
            << "the atlas is loaded";
        // Each case needs a launch from a clean state. Ending on SetUp leaves exactly one set-up
        // fixture for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

// Before the drawing surface exists the application asks for its atlas picture in the
// art folder the launch will pick, and nothing else; the launch then loads it as ever.
TEST_F(GameAppTest, BeforeTheSurfaceOnlyTheAtlasPictureOfTheArtFolderIsAskedFor) {
    // Notes what is asked for in advance and declines each take(), so the launch below has to get
    // its picture by the ordinary way and still end up with the frames.
    struct Decoder : PictureDecoder {
        std::vector<std::string> asked;
        void prefetch(const std::string& fullPath) override { asked.push_back(fullPath); }
        bool take(const std::string&, DecodedPicture&) override { return false; }
    };
    // Both frames are 9:16, so the width alone decides the folder: 720 x 1280 leads to hd, 1080 x
    // 1920 to fhd.
    for (const auto& c : {std::make_pair(720.f, "hd"), std::make_pair(1080.f, "fhd")}) {
        Decoder decoder;
        PictureDecoder::setCurrent(&decoder);
        frameLoop()->setFrameSize(Size(c.first, c.first * 16 / 9));
        app.beforeSurfaceCreated();
        // Counted before launch() runs, so the one request is known to come from
        // beforeSurfaceCreated(). It is an ASSERT because the next checks read the first entry.
        ASSERT_EQ(decoder.asked.size(), 1u) << c.second;
        EXPECT_EQ(std::filesystem::path(decoder.asked[0]).parent_path().filename(), c.second);
        EXPECT_EQ(std::filesystem::path(decoder.asked[0]).filename(), "texture.png");
        EXPECT_TRUE(std::filesystem::exists(decoder.asked[0]));
        EXPECT_TRUE(app.launch());
        EXPECT_NE(SpriteFrameCache::getInstance()->findFrame("game-spin.png"), nullptr);
        // The decoder lives for one round of the loop, so the pointer to it is withdrawn before
        // the round ends.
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
    // Vectors are compared, so the order of preloading counts as well as the names: the list above
    // is the order the launch must use.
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
    // The switches are stored before the launch, since the point is that the launch itself reads
    // and applies them.
    SettingsStore::getInstance()->setBoolForKey("Music", false);
    SettingsStore::getInstance()->setBoolForKey("Sound", false);
    ASSERT_TRUE(launchWithFrame(1080, 1920));
    EXPECT_EQ(audio.preloadedMusic(), (std::vector<std::string>{"bgm.mp3"}));
    EXPECT_TRUE(audio.isMusicPlaying()) << "music starts, silent";
    EXPECT_FLOAT_EQ(audio.getMusicVolume(), 0.f);
    // Effects that are switched off sit at 0.001, while switched-off music sits at exactly 0; the
    // two values are pinned separately.
    EXPECT_FLOAT_EQ(audio.getEffectsVolume(), 0.001f);
    // Switched on later: audible at the remembered 0.5, without a restart.
    int starts = audio.musicStarts();
    AudioEngine::getInstance()->setBackgroundMusicEnable(true);
    EXPECT_FLOAT_EQ(audio.getMusicVolume(), 0.5f);
    // An unchanged start count shows that the sound came back through the volume and not through a
    // second playMusic call.
    EXPECT_EQ(audio.musicStarts(), starts);
}

TEST_F(GameAppTest, BackgroundStopsEverythingBeforeTellingTheGameWhichSavesAtOnce) {
    // Stored before the launch because the tap below must lead straight to a GameScene; the cast
    // after it depends on that.
    ASSERT_TRUE(InfoUtils::getInstance()->setStringForKey(MenuScene::kFirstPlayRecord, MenuScene::kFirstPlayKey, "1"));
    ASSERT_TRUE(launchWithFrame(1080, 1920));
    // Into a game the way a player goes: the home scene's play button.
    Node* play = frameLoop()->getRunningScene()->getChildByName("play");
    ASSERT_NE(play, nullptr);
    // A node's position is given in its parent's space, so the parent converts it to the world
    // point that the touch needs.
    const Vec2 at = play->getParent()->convertToWorldSpace(play->getPosition());
    touchDown(at.x, at.y);
    touchUp(at.x, at.y);
    auto* scene = dynamic_cast<GameScene*>(frameLoop()->getRunningScene());
    ASSERT_NE(scene, nullptr);
    step(30);
    // No save exists yet after 30 frames, so the one found later can only have been written by
    // enterBackground().
    ASSERT_EQ(InfoUtils::getInstance()->stringForKey(GameScene::kSaveRecord, GameScene::kSaveKey), "");
    GameScene::TrayInfo tray;
    ASSERT_TRUE(scene->trayInfo(&tray));
    const auto board = scene->boardNumbers();

    bool heard = false, stoppedFirst = false;
    // The state is sampled inside the event, at the moment the game hears of it. Checking after
    // enterBackground() returned would not show whether the loop and the sound had stopped first.
    auto* listener = frameLoop()->getEventDispatcher()->addCustomEventListener(
        GameApp::kBackgroundEvent, [&](CustomEvent*) {
            heard = true;
            stoppedFirst = !frameLoop()->isAnimating() && audio.musicPaused() && audio.effectsPaused();
        });
    // Drops the calls made by the launch and the play so far, so that the exact list compared
    // below holds just those of enterBackground().
    audio.clearRecords();
    app.enterBackground();
    EXPECT_TRUE(heard);
    EXPECT_TRUE(stoppedFirst);
    EXPECT_EQ(audio.calls(), (std::vector<std::string>{"pauseMusic", "pauseAllEffects"}));
    // The play scene saved inside the call, before any further frame.
    EXPECT_EQ(InfoUtils::getInstance()->stringForKey(GameScene::kSaveRecord, GameScene::kSaveKey),
              rules::formatSavedGame(scene->savedGame()));

    audio.clearRecords();
    app.enterForeground();
    EXPECT_TRUE(frameLoop()->isAnimating());
    EXPECT_EQ(audio.calls(), (std::vector<std::string>{"resumeMusic", "resumeAllEffects"}));
    // The same game goes on, not reloaded: the same scene, board and waiting piece.
    EXPECT_EQ(frameLoop()->getRunningScene(), scene);
    EXPECT_EQ(scene->boardNumbers(), board);
    GameScene::TrayInfo after;
    ASSERT_TRUE(scene->trayInfo(&after));
    EXPECT_EQ(after.nums, tray.nums);
    // One more frame gives a scene change that was merely queued the chance to show; the same
    // scene must still be running.
    step();
    EXPECT_EQ(frameLoop()->getRunningScene(), scene);
    // The listener's lambda refers to local variables of this test, so it is removed before they
    // go out of scope.
    frameLoop()->getEventDispatcher()->removeListener(listener);
}

namespace {

namespace fs = std::filesystem;

// Every file of the writable directory with its bytes: what "no record changed" compares.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        Data bytes;
        FileUtils::readFile(e.path().string(), &bytes);
        // Keyed by the bare file name, so a snapshot can be compared with, or written back into, a
        // data directory at another path.
        files[e.path().filename().string()] = std::string(bytes.begin(), bytes.end());
    }
    return files;
}

std::string readText(const std::string& path) {
    Data bytes;
    FileUtils::readFile(path, &bytes);
    return std::string(bytes.begin(), bytes.end());
}

void writeText(const std::string& path, const std::string& text) {
    // ASSERT_TRUE needs a function that returns void, and a failure leaves this helper but not the
    // calling test. Note that writeFile takes the text first and the path second.
    ASSERT_TRUE(FileUtils::writeFile(text, path));
}

// The header of a 1 x 1 PNG: enough for the size the headless back end reads.
std::string onePixelPngHeader() {
    const unsigned char h[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                               0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0};
    // The length is passed explicitly because the array holds zero bytes, at which a plain C
    // string would end.
    return std::string(reinterpret_cast<const char*>(h), sizeof h);
}

}  // namespace

// A launch that cannot load its pictures stops with a reason before anything is written:
// the saved game, coins and first-launch stamp stay as they were, and the repaired
// assets launch the same game again.
TEST_F(GameAppTest, DamagedAtlasStopsTheLaunchAndTouchesNoRecord) {
    const std::string source = FileUtils::getInstance()->getResourceRoot();
    char pattern[] = "/tmp/vexel-assets-XXXXXX";
    // mkdtemp writes the final name into its argument, hence the writable array. The damage is
    // done to this copy, so the real assets stay untouched.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string assets = pattern;
    fs::copy(source, assets, fs::copy_options::recursive);
    const std::string plist = assets + "/fhd/texture.plist", png = assets + "/fhd/texture.png";
    const std::string goodPlist = readText(plist), goodPng = readText(png);

    // A store holding a game between moves.
    const std::string saved = "120|0|0|10|10|0|3,|2,1,0,0,0,2,0,0,0,0,0,0,0,0,0,0,0,0,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,8,";
    // After the repaired launch at the end, the leading 120 must come back as the score and the
    // closing 8 as board cell 36.
    ASSERT_TRUE(InfoUtils::getInstance()->setStringForKey(GameScene::kSaveRecord, GameScene::kSaveKey, saved));
    // The 75 coins expected at the end are these 25 on top of a starting balance of 50.
    ASSERT_TRUE(Player::changeCoins(25));
    // Both stores are dropped before the snapshot, so what follows goes by the files on disk and
    // not by objects still in memory.
    InfoUtils::destroyInstance();
    SettingsStore::destroyInstance();
    const auto before = snapshot(dataDir);

    std::string badFrame = goodPlist;
    const size_t rect = badFrame.find("<string>{{");
    ASSERT_NE(rect, std::string::npos);
    // Gives the first frame rectangle in the atlas a width of 0 and leaves the rest of the file as
    // it was, so a single bad frame must be enough to refuse it.
    badFrame.replace(rect, badFrame.find("</string>", rect) - rect, "<string>{{0,0},{0,40}}");
    std::string outside = goodPlist;
    const size_t name = outside.find("<string>texture.png</string>");
    ASSERT_NE(name, std::string::npos);
    // 28 is the length of the replaced text: 8 for the opening tag, 11 for the name, 9 for the
    // closing tag. The new path still leads to the same good picture, so the refusal must come
    // from the path itself.
    outside.replace(name, 28, "<string>../fhd/texture.png</string>");

    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    // Each lambda runs at the start of its round, on assets that the round before has repaired.
    // The fifo case matters because an ordinary open for reading waits until a writer turns up,
    // which would hang the launch instead of failing it.
    const Case cases[] = {
        {"truncated atlas", [&] { writeText(plist, goodPlist.substr(0, goodPlist.size() / 2)); }},
        {"no atlas", [&] { fs::remove(plist); }},
        {"no picture", [&] { fs::remove(png); }},
        {"1 x 1 picture", [&] { writeText(png, onePixelPngHeader()); }},
        {"picture is no PNG", [&] { writeText(png, "GIF89a, or anything but a PNG"); }},
        {"picture is a fifo", [&] { fs::remove(png); ASSERT_EQ(::mkfifo(png.c_str(), 0644), 0); }},
        {"one bad frame rectangle", [&] { writeText(plist, badFrame); }},
        {"picture named outside the folder", [&] { writeText(plist, outside); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        // Repeated in each round, after SetUp has pointed the engine at the game's own assets.
        FileUtils::getInstance()->setResourceRoot(assets);
        EXPECT_FALSE(launchWithFrame(1080, 1920));
        // The reason has to name the atlas file even where the picture is what was damaged.
        EXPECT_NE(app.launchProblem().find("texture.plist"), std::string::npos) << app.launchProblem();
        EXPECT_EQ(frameLoop()->getRunningScene(), nullptr);
        // Nothing listens, and nothing would save: the next background writes nothing.
        app.enterBackground();
        InfoUtils::destroyInstance();
        SettingsStore::destroyInstance();
        EXPECT_EQ(snapshot(dataDir), before);

        // The picture is removed before it is written again: in the fifo round a write would go
        // into the pipe and not replace it with a file.
        fs::remove(png);
        writeText(png, goodPng);
        writeText(plist, goodPlist);
        TearDown();
        SetUp();
        // SetUp has just prepared a data directory; it is emptied and filled with the remembered
        // files so that the next round starts from the same records.
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        for (const auto& [file, bytes] : before) writeText(dataDir + "/" + file, bytes);
    }

    // Repaired: the same game comes back.
    FileUtils::getInstance()->setResourceRoot(assets);
    ASSERT_TRUE(launchWithFrame(1080, 1920));
    // Created directly, without the home scene: it must pick up the stored game by itself.
    GameScene* game = GameScene::create();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getScore(), 120u);
    EXPECT_EQ(game->boardNumbers()[36], 8);
    EXPECT_EQ(Player::getCoins(), 75);
    fs::remove_all(assets);
}

namespace {

// Notes, at each call the launch makes into the sound player, how far the launch has
// got: geometry, search paths, atlas, first-launch stamp and the running scene.
class LaunchWatcher : public RecordingAudioPlayer {
public:
    // The state of the launch at the moment of one sound call, copied by value so that later steps
    // cannot change it.
    struct Seen {
        std::string call;
        Size design;
        std::vector<std::string> paths;
        float effectsVolume = 0;
        bool atlas = false, stamped = false, home = false;
    };
    std::vector<Seen> seen;

    void preloadMusic(const char* path) override {
        // The note is taken before the call is passed on, so it shows the launch as it stood when
        // the call was made.
        note("preloadMusic");
        RecordingAudioPlayer::preloadMusic(path);
    }
    void preloadEffect(const char* path) override {
        note("preloadEffect");
        RecordingAudioPlayer::preloadEffect(path);
    }
    void playMusic(const char* path, bool loop) override {
        note("playMusic");
        RecordingAudioPlayer::playMusic(path, loop);
    }

private:
    void note(const char* call) {
        FrameLoop* d = FrameLoop::getInstance();
        Seen s;
        s.call = call;
        s.design = d->getDesignResolutionSize();
        s.paths = FileUtils::getInstance()->getSearchPaths();
        s.effectsVolume = getEffectsVolume();
        // One known frame name serves as the probe for the whole atlas: it can be found only once
        // the atlas has been loaded.
        s.atlas = SpriteFrameCache::getInstance()->findFrame("home-title.png") != nullptr;
        s.stamped = !InfoUtils::getInstance()->stringForKey(playerkeys::kRecord, playerkeys::kFirstLaunch).empty();
        s.home = dynamic_cast<MenuScene*>(d->getRunningScene()) != nullptr;
        seen.push_back(s);
    }
};

}  // namespace

// Geometry, search paths and the sound switches come before any sound is preloaded;
// every sound before the atlas; the atlas and the first-launch stamp before the home
// scene; the music last, over the running home scene.
TEST_F(GameAppTest, LaunchRunsItsStepsInOrder) {
    LaunchWatcher watcher;
    AudioPlayer::setCurrent(&watcher);
    // With effects switched off, the volume of 0.001 becomes a visible mark that the stored switch
    // was applied before the first preload.
    SettingsStore::getInstance()->setBoolForKey("Sound", false);
    ASSERT_TRUE(launchWithFrame(1080, 2340));
    // One music preload, one call for each effect name and one start of the music; with the 16
    // effects listed in the preload test that makes 18.
    ASSERT_EQ(watcher.seen.size(), 1u + GameApp::effectNames().size() + 1u);
    for (size_t i = 0; i < watcher.seen.size(); ++i) {
        const LaunchWatcher::Seen& s = watcher.seen[i];
        SCOPED_TRACE(std::to_string(i) + " " + s.call);
        const bool last = i + 1 == watcher.seen.size();
        EXPECT_EQ(s.call, i == 0 ? "preloadMusic" : last ? "playMusic" : "preloadEffect");
        EXPECT_EQ(s.design, Size(768, 1663));
        EXPECT_EQ(s.paths, (std::vector<std::string>{"res", "sound", "fhd"}));
        EXPECT_FLOAT_EQ(s.effectsVolume, 0.001f) << "the stored switch is applied first";
        // Comparing with last checks both sides: the atlas, and likewise the stamp and the home
        // scene below, must be absent at each preload and present when the music starts.
        EXPECT_EQ(s.atlas, last);
        EXPECT_EQ(s.stamped, last);
        EXPECT_EQ(s.home, last);
    }
    EXPECT_EQ(watcher.preloadedMusic(), (std::vector<std::string>{"bgm.mp3"}));
    // The watcher is local to this test, so the engine is given the fixture's recorder again
    // before it disappears.
    AudioPlayer::setCurrent(&audio);
}
