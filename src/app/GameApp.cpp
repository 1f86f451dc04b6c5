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

const char* const kEffects[] = {"bomb",   "click",  "coin_in", "coin_out",   "combo1",  "combo2",
                                "combo3", "combo4", "combo5",  "combo6",     "delete",  "movecancel",
                                "moveend", "newblock", "over", "rotation"};

}  // namespace

engine::Scene* GameApp::createFirstScene() { return GameScene::create(); }

std::vector<std::string> GameApp::searchPaths() {
    std::vector<std::string> paths{"res", "sound"};
    paths.push_back(engine::Director::getInstance()->getFrameSize().width > kDesignWidth ? "fhd" : "hd");
    return paths;
}

void GameApp::applicationWillCreateSurface() {
    engine::FileUtils::getInstance()->setSearchPaths(searchPaths());
    engine::SpriteFrameCache::getInstance()->prefetchSpriteFramesWithFile(kAtlas);
}

bool GameApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // The first random-source value seeds the tiles, before any scene seeds its own.
    BlockSprite::seedSharedEngine();

    // The whole design height is always shown; tall phones get a taller design.
    float designHeight = CommonUtils::designiPhoneX() ? kTallDesignHeight : kDesignHeight;
    director->setDesignResolutionSize(kDesignWidth, designHeight);
    director->setAnimationInterval(1.0 / 60.0);

    // The "fhd" pictures are drawn at twice the design resolution.
    if (director->getFrameSize().width > kDesignWidth) director->setContentScaleFactor(2.f);
    engine::FileUtils::getInstance()->setSearchPaths(searchPaths());

    AudioEngine* audio = AudioEngine::getInstance();
    audio->setEffectsEnable(CommonUtils::getSoundAvailable());
    audio->setBackgroundMusicEnable(CommonUtils::getMusicAvailable());
    audio->preloadBackgroundMusic("bgm");
    for (const char* effect : kEffects) audio->preloadEffect(effect);

    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kAtlas);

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
    AudioEngine::getInstance()->resumeBackgroundMusic();
    AudioEngine::getInstance()->resumeAllEffects();
}
