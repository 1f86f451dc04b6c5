#include "app/GameApp.h"

#include <string>
#include <vector>

#include "board/BlockSprite.h"
#include "board/GameScene.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "services/AudioEngine.h"
#include "services/CommonUtils.h"

namespace {

}  // namespace

const std::vector<std::string>& GameApp::effectNames() {
    static const std::vector<std::string> names{"bomb",   "click",  "coin_in", "coin_out",   "combo1",  "combo2",
                                                "combo3", "combo4", "combo5",  "combo6",     "delete",  "movecancel",
                                                "moveend", "newblock", "over", "rotation"};
    return names;
}

engine::Scene* GameApp::createFirstScene() { return GameScene::create(); }

bool GameApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // The first random-source value seeds the tiles, before any scene seeds its own.
    BlockSprite::seedSharedEngine();

    // The whole design height is always shown; tall phones get a taller design.
    float designHeight = CommonUtils::designiPhoneX() ? kTallDesignHeight : kDesignHeight;
    director->setDesignResolutionSize(kDesignWidth, designHeight);
    director->setAnimationInterval(1.0 / 60.0);

    // The "fhd" pictures are drawn at twice the design resolution.
    std::vector<std::string> paths{"res", "sound"};
    if (director->getFrameSize().width > kDesignWidth) {
        paths.push_back("fhd");
        director->setContentScaleFactor(2.f);
    } else {
        paths.push_back("hd");
    }
    engine::FileUtils::getInstance()->setSearchPaths(paths);

    AudioEngine* audio = AudioEngine::getInstance();
    audio->setEffectsEnable(CommonUtils::getSoundAvailable());
    audio->setBackgroundMusicEnable(CommonUtils::getMusicAvailable());
    audio->preloadBackgroundMusic("bgm");
    for (const std::string& effect : effectNames()) audio->preloadEffect(effect);

    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("texture.plist");

    CommonUtils::appInstalledRegist();

    engine::Scene* scene = createFirstScene();
    if (!scene) return false;
    director->runWithScene(scene);
    director->startAnimation();

    audio->playBackgroundMusic("bgm", 0.5f);
    return true;
}

void GameApp::applicationDidEnterBackground() {
    engine::Director* director = engine::Director::getInstance();
    director->stopAnimation();
    AudioEngine::getInstance()->pauseBackgroundMusic();
    AudioEngine::getInstance()->pauseAllEffects();
    // Listeners (the play scene's save) run inside this call.
    director->getEventDispatcher()->dispatchCustomEvent(kBackgroundEvent);
}

void GameApp::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(kForegroundEvent);
    AudioEngine::getInstance()->resumeBackgroundMusic();
    AudioEngine::getInstance()->resumeAllEffects();
}
