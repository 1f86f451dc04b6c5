// Processor time of the window's frame loop on a screen where nothing moves: the
// render-on-demand path. A static scene of the game's atlas sprites and a label is
// shown at the default frame size; after a settling time the process's own CPU time
// (all threads) is measured over the idle period, then a timer closes the window.
//
// usage: sdl_idle_bench [SETTLE_SECONDS IDLE_SECONDS]   (needs a display, e.g. xvfb-run)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "WindowBench.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/sdl/TtfTextService.h"

using namespace engine;

namespace {

double g_cpuAtStart = 0.0;
Uint64 g_wallAtStart = 0;

Uint32 startMeasuring(Uint32, void*) {
    g_cpuAtStart = bench::cpuSeconds();
    g_wallAtStart = SDL_GetPerformanceCounter();
    return 0;
}

Uint32 finish(Uint32, void*) {
    double cpu = bench::cpuSeconds() - g_cpuAtStart;
    double wall = (SDL_GetPerformanceCounter() - g_wallAtStart) / static_cast<double>(SDL_GetPerformanceFrequency());
    std::printf("idle static screen: %.2f%% of one core over %.1f s (target < 1%%)\n", cpu / wall * 100.0, wall);
    std::fflush(stdout);
    bench::endLoop();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    double settle = argc > 2 ? std::atof(argv[1]) : 2.0;
    double idle = argc > 2 ? std::atof(argv[2]) : 10.0;
    if (SDL_Init(SDL_INIT_TIMER) != 0) return 1;
    std::unique_ptr<SdlWindow> window = bench::openWindow("sdl_idle_bench", WindowConfig());
    if (!window) return 1;
    TtfTextService text;
    TextService::setCurrent(&text);
    FrameLoop* d = FrameLoop::getInstance();
    d->setFrameSize(Size(1080, 1920));
    d->setDesignResolutionSize(768, 1366);
    d->setContentScaleFactor(1080.f / 768.f);
    d->setRenderBackend(window->backend());
    FileUtils::getInstance()->setResourceRoot(std::string(VEXEL_SOURCE_DIR) + "/assets/data/");
    FileUtils::getInstance()->setSearchPaths({"fhd"});
    SpriteFrameCache::getInstance()->addAtlas("texture.plist");

    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Color4B(28, 30, 44, 255)));
    Texture* atlas = d->getTextureCache()->loadTexture(FileUtils::getInstance()->fullPathFor("texture.png"));
    for (int i = 0; i < 37 && atlas; ++i) {
        Sprite* s = Sprite::createWithTexture(atlas, Rect(0, 0, 100, 100));
        s->setPosition(Vec2(100.f + 90.f * (i % 7), 300.f + 90.f * (i / 7)));
        scene->addChild(s);
    }
    if (Label* l = Label::create("1234", "", 90)) {
        l->setPosition(Vec2(384, 1250));
        scene->addChild(l);
    }
    d->runScene(scene);

    SDL_AddTimer(static_cast<Uint32>(settle * 1000), startMeasuring, nullptr);
    SDL_AddTimer(static_cast<Uint32>((settle + idle) * 1000), finish, nullptr);
    window->run(WindowHooks{});
    std::printf("frames drawn: %d, frames stepped: %llu\n", window->backend()->framesDrawn(),
                static_cast<unsigned long long>(d->getFrameCount()));
    d->reset();
    TextService::setCurrent(nullptr);
    window.reset();
    SDL_Quit();
    return 0;
}
