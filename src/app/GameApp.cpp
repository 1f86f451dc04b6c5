#include "app/GameApp.h"

#include <string>
#include <vector>

#include "board/BlockSprite.h"
#include "board/GameScene.h"
#include "board/rules/Geometry.h"
#include "engine/Animation.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextService.h"
#include "screens/Hint.h"
#include "engine/TextureCache.h"
#include "screens/MenuScene.h"
#include "screens/Toast.h"
#include "services/AudioEngine.h"
#include "services/CommonUtils.h"
#include "services/InfoUtils.h"
#include "services/LocalLanguage.h"
#include "tutorial/CourseScene.h"

const float GameApp::kNarrowestWorldWidth = rules::kBoardWidth + 2 * 5.f;

const std::vector<std::string>& GameApp::effectNames() {
    static const std::vector<std::string> names{"bomb",   "click",  "coin_in", "coin_out",   "combo1",  "combo2",
                                                "combo3", "combo4", "combo5",  "combo6",     "delete",  "movecancel",
                                                "moveend", "newblock", "over", "rotation"};
    return names;
}

engine::Scene* GameApp::createFirstScene() { return MenuScene::create(); }

void GameApp::forgetLaunch() {
    engine::AnimationCache::getInstance()->removeAll();
    engine::SpriteFrameCache::destroyInstance();
    AudioEngine::destroyInstance();
    InfoUtils::destroyInstance();
    LocalLanguage::destroyInstance();
    engine::SettingsStore::destroyInstance();
}

void GameApp::connectLayers() {
    CommonUtils::setOverlays({&Toast::show, &Hint::show, &Hint::create, &Hint::showMade});
    MenuScene::Scenes scenes;
    scenes.game = []() -> engine::Scene* { return GameScene::create(); };
    scenes.tutorial = []() -> engine::Scene* { return CourseScene::create(); };
    MenuScene::setScenes(scenes);
}

std::vector<std::string> GameApp::searchPaths() {
    std::vector<std::string> paths{"res", "sound"};
    paths.push_back(engine::FrameLoop::getInstance()->getFrameSize().width > kDesignWidth ? "fhd" : "hd");
    return paths;
}

void GameApp::beforeSurfaceCreated() {
    engine::FileUtils::getInstance()->setSearchPaths(searchPaths());
    engine::SpriteFrameCache::getInstance()->prefetchAtlas(kAtlas);
}

bool GameApp::launch() {
    engine::FrameLoop* frameLoop = engine::FrameLoop::getInstance();
    // The first random-source value seeds the tiles, before any scene seeds its own.
    BlockSprite::seedSharedEngine();

    fitDesignToFrame();
    frameLoop->setFrameInterval(1.0 / 60.0);

    // The "fhd" pictures are drawn at twice the design resolution.
    if (frameLoop->getFrameSize().width > kDesignWidth) frameLoop->setContentScaleFactor(2.f);
    const std::vector<std::string> paths = searchPaths();
    engine::FileUtils::getInstance()->setSearchPaths(paths);
    launchProblem_.clear();

    AudioEngine* audio = AudioEngine::getInstance();
    audio->setEffectsEnable(CommonUtils::getSoundAvailable());
    audio->setBackgroundMusicEnable(CommonUtils::getMusicAvailable());
    audio->preloadBackgroundMusic("bgm");
    for (const std::string& effect : effectNames()) audio->preloadEffect(effect);

    // Without its pictures no tile could be shown, and a scene that saved what it shows
    // would write an empty board over the player's game: stop before anything is written.
    if (!engine::SpriteFrameCache::getInstance()->addAtlas(kAtlas)) {
        launchProblem_ = std::string("the sprite-frame atlas ") + kAtlas + " in the art folder " + paths.back() +
                         " or its picture is missing or damaged";
        return false;
    }
    // Every text would be blank: the window needs the content's fonts as much as its pictures.
    if (engine::TextService* text = engine::TextService::getCurrent()) {
        const std::string font = text->missingFont();
        if (!font.empty()) {
            launchProblem_ = "the font " + font + " is missing from the application data";
            return false;
        }
    }
    connectLayers();
    // Built before the first-launch stamp, so that a launch that fails here writes nothing.
    engine::Scene* scene = createFirstScene();
    if (!scene) {
        launchProblem_ = "the first scene could not be built from the application data";
        return false;
    }

    // Before the first write: two processes on one folder would each write their own copy
    // of the records over the other's, and the tokens of one would not match the files of
    // the other.
    const std::string dataDir = engine::FileUtils::getInstance()->getWritableDirectory();
    if (dataLock_.acquire(dataDir + kLockFile) == engine::FolderLock::Result::InUse) {
        launchProblem_ = "the data folder " + dataDir + " is in use by another Vexel process";
        return false;
    }
    CommonUtils::appInstalledRegist();

    frameLoop->runScene(scene);
    frameLoop->startAnimation();

    audio->playBackgroundMusic("bgm", 0.5f);
    return true;
}

void GameApp::fitDesignToFrame() {
    engine::FrameLoop* frameLoop = engine::FrameLoop::getInstance();
    // The whole design height is shown unless the frame is too narrow for the board;
    // tall phones get a taller design.
    frameLoop->setDesignResolutionSize(kDesignWidth,
                                       CommonUtils::designiPhoneX() ? kTallDesignHeight : kDesignHeight);
    frameLoop->setNarrowestVisibleWidth(kNarrowestWorldWidth);
}

void GameApp::enterBackground() {
    engine::FrameLoop* frameLoop = engine::FrameLoop::getInstance();
    frameLoop->stopAnimation();
    AudioEngine::getInstance()->pauseBackgroundMusic();
    AudioEngine::getInstance()->pauseAllEffects();
    saveState();
}

void GameApp::saveState() {
    // Listeners (the play scene's save) run inside this call.
    engine::FrameLoop::getInstance()->getEventDispatcher()->dispatchCustomEvent(kBackgroundEvent);
    // A save point: whatever an earlier write could not put on disk (a full disk, an
    // unreadable file) is tried again, so that progress survives once there is room.
    InfoUtils::getInstance()->writePending();
}

void GameApp::lowMemory() {
    // Pictures no node shows any more are read again when a node asks for them.
    engine::FrameLoop::getInstance()->getTextureCache()->removeUnused();
}

void GameApp::enterForeground() {
    engine::FrameLoop::getInstance()->startAnimation();
    engine::FrameLoop::getInstance()->getEventDispatcher()->dispatchCustomEvent(kForegroundEvent);
    AudioEngine::getInstance()->resumeBackgroundMusic();
    AudioEngine::getInstance()->resumeAllEffects();
    InfoUtils::getInstance()->writePending();
}
