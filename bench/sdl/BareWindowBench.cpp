// The floor under the game's first frame: the same window, renderer and frame loop
// showing one plain colour layer, with nothing of the game loaded (no atlas, sounds,
// fonts or scenes). It prints the line `vexel play --report-first-frame` prints, so
// idle_and_launch.py --floor-bench times both the same way; the difference is what
// the game adds to the platform's own cost of a first frame.
//
// usage: sdl_bare_window_bench [FRAMES [WIDTHxHEIGHT [gl|gles2]]]   (needs a display; closes
//        when the window does, or after FRAMES frames, as `vexel play --frames FRAMES --frame WxH
//        --renderer R` does)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "WindowBench.h"
#include "engine/FrameLoop.h"
#include "engine/Layer.h"
#include "engine/Scene.h"

using namespace engine;

int main(int argc, char** argv) {
    WindowConfig config;
    config.reportFirstFrame = true;
    if (argc > 1) config.quitAfterFrames = std::atoi(argv[1]);
    if (!bench::frameAndRenderer("sdl_bare_window_bench", argc, argv, 2, config)) return 2;
    FrameLoop* frameLoop = FrameLoop::getInstance();
    frameLoop->setFrameSize(Size(static_cast<float>(config.frameWidth), static_cast<float>(config.frameHeight)));
    std::unique_ptr<SdlWindow> window = bench::openWindow("sdl_bare_window_bench", config);
    if (!window) return 1;
    frameLoop->setRenderBackend(window->backend());
    frameLoop->setDesignResolutionSize(768, 1366);
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Color4B(25, 29, 41, 255)));
    frameLoop->runScene(scene);
    window->run(WindowHooks{});
    frameLoop->reset();
    window.reset();
    SDL_Quit();
    return 0;
}
