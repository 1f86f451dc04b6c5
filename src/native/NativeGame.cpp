/*
 * Runs one game session for a front end: start() launches the application on the headless back
 * end, frame(), touch() and key() drive it, and stop() tears it down. The engine and service
 * singletons outlive a session, so start() and stop() both empty the ones that carry launch data.
 * A non-null app_ marks a running game, and paused_ holds back frames and input between pause()
 * and resume(). Calls made in the wrong state do nothing.
 */
#include "native/NativeGame.h"

#include <sys/stat.h>

#include <algorithm>

#include "app/GameApp.h"
#include "engine/Animation.h"
#include "engine/AudioPlayer.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/HeadlessBackend.h"
#include "engine/Platform.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "services/AudioEngine.h"
#include "services/InfoUtils.h"

namespace {

bool isDirectory(const std::string& path) {
    // An empty path gives false without a stat call, so an unset folder in Launch makes start()
    // fail.
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The singletons that hold what one launch loaded or read from its store.
void forgetLaunch() {
    engine::AnimationCache::getInstance()->removeAll();
    engine::SpriteFrameCache::destroyInstance();
    AudioEngine::destroyInstance();
    InfoUtils::destroyInstance();
    engine::SettingsStore::destroyInstance();
}

}  // namespace

NativeGame::NativeGame() = default;

NativeGame::~NativeGame() { stop(); }

bool NativeGame::start(const Launch& launch) {
    // The running game ends before the checks below, so even a refused launch leaves nothing
    // running.
    stop();
    // The GL ES back end comes with the phone's drawing surface.
    if (launch.backend != "headless") return false;
    if (launch.width <= 0 || launch.height <= 0) return false;
    if (!isDirectory(launch.assetsDir) || !isDirectory(launch.dataDir)) return false;

    if (!launch.language.empty()) engine::platform::setDeviceLanguage(launch.language);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string root = launch.assetsDir;
    // The resource root gets a trailing slash: "/a/b" becomes "/a/b/", and "/a/b/" stays as it is.
    // back() needs a non-empty string, which isDirectory() has already ensured.
    if (root.back() != '/') root += '/';
    files->setResourceRoot(root);
    files->setWritableDirectory(launch.dataDir);
    engine::FrameLoop* frameLoop = engine::FrameLoop::getInstance();
    frameLoop->reset();  // the headless back end
    forgetLaunch();
    // No sound device is opened yet on the phone: the silent player stands in.
    engine::AudioPlayer::setCurrent(nullptr);
    frameLoop->setFrameSize(engine::Size(static_cast<float>(launch.width), static_cast<float>(launch.height)));

    paused_ = false;
    app_ = std::make_unique<GameApp>();
    if (!app_->launch()) {
        // app_ is already set here, so stop() does its full clean-up and running() turns false.
        stop();
        return false;
    }
    return true;
}

void NativeGame::stop() {
    // Makes stop() harmless when nothing runs, as in the destructor or on a first start().
    if (!app_) return;
    engine::FrameLoop::getInstance()->reset();
    app_.reset();
    forgetLaunch();
    paused_ = false;
}

bool NativeGame::frame(float seconds) {
    if (!app_ || paused_) return false;
    engine::FrameLoop* frameLoop = engine::FrameLoop::getInstance();
    // The back end's running count of drawn frames is compared before and after the step to tell
    // whether this step drew one.
    const int drawnBefore = frameLoop->getHeadlessBackend()->framesDrawn();
    // A stall of 1.5 s is stepped as 0.25 s.
    frameLoop->step(std::min(seconds, kMaxStep));
    return frameLoop->getHeadlessBackend()->framesDrawn() != drawnBefore;
}

void NativeGame::touch(int action, int id, float x, float y) {
    if (!app_ || paused_) return;
    engine::FrameLoop* frameLoop = engine::FrameLoop::getInstance();
    const engine::Vec2 p = frameLoop->convertFrameToDesign(engine::Vec2(x, y));
    engine::EventDispatcher* events = frameLoop->getEventDispatcher();
    switch (action) {
        case kDown:
        // First and further fingers take the same path; the id alone tells them apart.
        case kPointerDown: events->handleTouchBegan(id, p); break;
        case kMove: events->handleTouchMoved(id, p); break;
        case kUp:
        case kPointerUp: events->handleTouchEnded(id, p); break;
        case kCancel: events->handleTouchCancelled(id, p); break;
        default: break;
    }
}

void NativeGame::key(int androidKeyCode, bool down) {
    if (!app_ || paused_) return;
    engine::KeyCode code;
    if (androidKeyCode == kKeyBack) code = engine::KeyCode::BACK;
    else if (androidKeyCode == kKeyMenu) code = engine::KeyCode::MENU;
    else return;
    engine::FrameLoop::getInstance()->getEventDispatcher()->handleKey(code, down);
}

void NativeGame::pause() {
    if (!app_ || paused_) return;
    paused_ = true;
    app_->enterBackground();
}

void NativeGame::resume() {
    if (!app_ || !paused_) return;
    paused_ = false;
    app_->enterForeground();
}
