/*
 * Carries one game launch from options to teardown. prepare() settles the data directory, assets,
 * random values and saved game, then makes the application; launch() runs prepare() if needed,
 * installs the sound player, back end and Java side, and starts the application, swapping in a
 * requested scene afterwards. The destructor undoes this in an order that keeps each borrowed
 * pointer valid until it is cleared. The engine singletons and the hooks installed by the setters
 * are process-wide, so sessions share them.
 */
#include "driver/Session.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "board/rules/SavedGame.h"
#include "driver/DemoScene.h"
#include "engine/Application.h"
#include "engine/AudioPlayer.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/Platform.h"
#include "engine/RecordingAudioPlayer.h"
#include "engine/SettingsStore.h"
#include "services/InfoUtils.h"
#include "tutorial/CourseScene.h"

#ifndef VEXEL_BUILD_ASSETS
#define VEXEL_BUILD_ASSETS "assets/data"
#endif

namespace driver {
namespace {

// Hooks are null until installed. Without a factory, launch() records a target problem; without a
// Java start function, no Java side runs; without a back action, the request is counted and saved
// only.
FrameTargetFactory g_targetFactory = nullptr;
JavaSide g_java;
SystemBack g_systemBack = nullptr;

// mkdtemp rewrites the six X's in place, so the template has to be a writable string. An empty
// result means failure, which prepare() turns into its error.
std::string makeTempDir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string tmpl = (base / "vexel-drive-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return "";
    return tmpl;
}

// Every replacement and rename of a file passes the write-failure hook first, with its
// target: the Nth one under dir never happens.
void killAtWrite(const std::string& dir, int n) {
    // The count sits behind a shared pointer so that copies of the callback advance one number.
    auto writes = std::make_shared<int>(0);
    engine::FileUtils::setWriteFailurePredicateForTesting([dir, n, writes](const std::string& path) {
        // The prefix test comes first, so a path outside dir doesn't advance the count. With n =
        // 2, the first write under dir passes and the second ends the process before it happens.
        if (path.compare(0, dir.size(), dir) == 0 && ++*writes == n) ::kill(::getpid(), SIGKILL);
        return 0;
    });
}

}  // namespace

void setFrameTargetFactory(FrameTargetFactory factory) { g_targetFactory = factory; }
FrameTargetFactory frameTargetFactory() { return g_targetFactory; }
void setJavaSide(const JavaSide& side) { g_java = side; }
void setSystemBack(SystemBack action) { g_systemBack = action; }

Session::Session(const Options& options) : options_(options) {}

// The frame loop lets go first, while the application and back end still exist. The current player
// and render backend are cleared before their owners are destroyed: target_ just below, audio_
// after this body. The settings store goes before its directory is removed, and only a temporary
// directory is removed.
Session::~Session() {
    engine::FrameLoop* frameLoop = engine::FrameLoop::getInstance();
    frameLoop->reset();
    app_.reset();
    if (javaRunning_ && g_java.stop) g_java.stop();
    engine::AudioPlayer::setCurrent(nullptr);
    frameLoop->setRenderBackend(nullptr);
    target_.reset();
    engine::SettingsStore::destroyInstance();
    if (removeDataDir_ && !dataDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

bool Session::prepare(std::string* error) {
    // app_ is assigned last, so it marks a completed prepare(). After a failure it is still null
    // and another call repeats the set-up.
    if (app_) return true;
    // The writable directory first: the settings store and records live there.
    if (options_.dataDir.empty()) {
        dataDir_ = makeTempDir();
        removeDataDir_ = true;
        if (dataDir_.empty()) {
            *error = "could not create a temporary data directory";
            return false;
        }
    } else {
        dataDir_ = options_.dataDir;
        std::error_code ec;
        std::filesystem::create_directories(dataDir_, ec);
        if (!std::filesystem::is_directory(dataDir_, ec)) {
            *error = "could not create the data directory " + dataDir_;
            return false;
        }
    }

    // A phone's content is inside its package, reached by relative names.
    const bool packaged = options_.packagedContent && options_.assetsDir.empty();
    std::string assets = packaged ? "" : resolveAssetsDir(options_, VEXEL_BUILD_ASSETS);
    std::error_code ec;
    if (!packaged && !std::filesystem::is_directory(assets, ec)) {
        *error = "no assets directory at " + assets;
        return false;
    }

    // Set before the application is made, so its construction and launch already see these values.
    if (options_.urandomGiven) engine::platform::setRandomSourceValues(options_.urandom);
    if (!options_.lang.empty()) engine::platform::setDeviceLanguage(options_.lang);

    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string root = packaged ? "" : std::filesystem::absolute(assets, ec).string();
    // The root ends in one slash so names can be appended: "assets/data" run from /work gives
    // "/work/assets/data/". A packaged root stays empty, since a slash would make relative names
    // absolute.
    if (!packaged && (root.empty() || root.back() != '/')) root += '/';
    files->setResourceRoot(root);
    files->setWritableDirectory(dataDir_);
    engine::SettingsStore::destroyInstance();
    // Installed before the saved game is stored, so file writes made for that also count towards
    // N.
    if (options_.killAtWrite > 0) killAtWrite(files->getWritableDirectory(), options_.killAtWrite);
    if (options_.savedGameGiven) {
        // Checked before storing, so malformed text fails here and never reaches the record.
        if (!rules::parseSavedGame(options_.savedGame)) {
            *error = "--saved-game wants a saved game's text, not \"" + options_.savedGame + "\"";
            return false;
        }
        if (!InfoUtils::getInstance()->setStringForKey(GameScene::kSaveRecord, GameScene::kSaveKey, options_.savedGame)) {
            *error = "could not write the saved game into " + dataDir_;
            return false;
        }
    }

    engine::FrameLoop* frameLoop = engine::FrameLoop::getInstance();
    frameLoop->reset();
    frameLoop->setFrameSize(engine::Size(static_cast<float>(options_.frameWidth),
                                        static_cast<float>(options_.frameHeight)));
    if (options_.startDemo) app_ = std::make_unique<DemoApp>();
    else app_ = std::make_unique<GameApp>();
    app_->beforeSurfaceCreated();
    return true;
}

bool Session::launch(std::string* error) {
    if (!prepare(error)) return false;
    if (externalAudio_) {
        engine::AudioPlayer::setCurrent(externalAudio_);
    } else {
        audio_ = std::make_unique<engine::RecordingAudioPlayer>();
        // A run may last for ever: keep only what the next state has not reported yet.
        audio_->setKeepsHistory(false);
        engine::AudioPlayer::setCurrent(audio_.get());
    }

    engine::FrameLoop* frameLoop = engine::FrameLoop::getInstance();
    // A supplied back end wins over --backend sdl; the factory is then not asked.
    if (externalBackend_) {
        frameLoop->setRenderBackend(externalBackend_);
    } else if (options_.sdlBackend) {
        // Without a target the game still runs headless; only screenshots fail.
        if (g_targetFactory) target_ = g_targetFactory(*this);
        if (target_) frameLoop->setRenderBackend(target_->backend());
        else targetProblem_ = g_targetFactory ? "could not open the off-screen sdl target"
                                              : "the sdl back end is not built into this binary";
    }

    // The desktop Java side in driver mode: nothing happens by itself, every report
    // comes from a command, so runs repeat exactly.
    if (!options_.noJava && g_java.start) javaRunning_ = g_java.start(options_, scriptedJava_);

    if (!app_->launch()) {
        auto* game = dynamic_cast<GameApp*>(app_.get());
        *error = game && !game->launchProblem().empty() ? game->launchProblem() : "the application did not launch";
        return false;
    }
    // The launch may already have opened a play scene, which is kept rather than replaced by a new
    // one.
    if (options_.startGame && !dynamic_cast<GameScene*>(frameLoop->getRunningScene())) {
        engine::Scene* game = GameScene::create();
        if (!game) {
            *error = "the play scene could not be created";
            return false;
        }
        frameLoop->replaceScene(game);
    }
    // Comes after the play scene, so with both options set the tutorial is what remains.
    if (options_.startCourse) {
        engine::Scene* course = CourseScene::create();
        if (!course) {
            *error = "the tutorial scene could not be created";
            return false;
        }
        frameLoop->replaceScene(course);
    }
    return true;
}

// Repeated calls do nothing, so the application sees strictly alternating background and
// foreground changes. Needs a prepared session.
void Session::enterBackground() {
    if (background_) return;
    background_ = true;
    app_->enterBackground();
}

void Session::enterForeground() {
    if (!background_) return;
    background_ = false;
    app_->enterForeground();
}

void Session::saveNow() {
    if (app_) app_->saveState();
}

void Session::lowMemory() {
    if (app_) app_->lowMemory();
}

void Session::systemBack() {
    ++systemBackRequests_;
    // In the background this save is skipped; the count and the platform's action still happen.
    if (app_ && !background_) app_->saveState();
    if (g_systemBack) g_systemBack();
}

std::vector<std::string> Session::takeSounds() {
    std::vector<std::string> names;
    if (!audio_) return names;
    for (std::string& name : audio_->takeStartedPaths()) {
        size_t slash = name.find_last_of('/');
        if (slash != std::string::npos) name.erase(0, slash + 1);
        // "sfx/pop.mp3" becomes "pop". The length test keeps a bare ".mp3" from becoming an empty
        // name, and other extensions stay.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".mp3") == 0)
            name.resize(name.size() - 4);
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace driver
