// Where the time to the first frame goes: the launch of the desktop window replayed
// step by step as the window front end does it (SDL's video, then the atlas picture
// decoding while the heap reserve is faulted in and the window opens, then the launch
// sequence's sound preloads, atlas, first scene, and the first drawn and presented frame;
// the sound device opens after it), each step timed on the game thread. "process start and libraries" runs from the moment the
// parent started this program (VEXEL_SPAWNED_NS, CLOCK_MONOTONIC nanoseconds) to main.
// idle_and_launch.py --split-bench runs it several times and prints the medians.
//
// usage: VEXEL_SPAWNED_NS=... sdl_launch_bench [WIDTHxHEIGHT [gl|gles2]]
//        (one run, milliseconds; needs a display)
#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "WindowBench.h"
#include "app/GameApp.h"
#include "board/BlockSprite.h"
#include "board/GameScene.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/PictureDecoder.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "engine/sdl/HeapReserve.h"
#include "engine/sdl/PngDecoder.h"
#include "engine/sdl/SdlAudioPlayer.h"
#include "engine/sdl/TtfTextService.h"
#include "services/AudioEngine.h"

using namespace engine;

namespace {

double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

const char* const kEffects[] = {"bomb",   "click",  "coin_in", "coin_out",   "combo1",  "combo2",
                                "combo3", "combo4", "combo5",  "combo6",     "delete",  "movecancel",
                                "moveend", "newblock", "over", "rotation"};

}  // namespace

int main(int argc, char** argv) {
    double t0 = monotonicMs();
    const char* spawned = std::getenv("VEXEL_SPAWNED_NS");
    double start = spawned ? std::atof(spawned) / 1e6 : t0;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string data =
        (std::filesystem::temp_directory_path() / ("vexel-launch-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(data);

    WindowConfig config;
    if (!bench::frameAndRenderer("sdl_launch_bench", argc, argv, 1, config)) return 2;
    SdlVideo video;
    video.start(nullptr);
    double tVideo = monotonicMs();
    // As the window front end does: the application names its pictures before the
    // window opens, and they decode meanwhile.
    PngDecoder decoder;
    PictureDecoder::setCurrent(&decoder);
    FileUtils* files = FileUtils::getInstance();
    files->setResourceRoot(std::string(VEXEL_SOURCE_DIR) + "/assets/data/");
    files->setWritableDirectory(data);
    FrameLoop* frameLoop = FrameLoop::getInstance();
    frameLoop->setFrameSize(Size(static_cast<float>(config.frameWidth), static_cast<float>(config.frameHeight)));
    GameApp app;
    app.beforeSurfaceCreated();
    double tPrefetch = monotonicMs();
    HeapReserve surfaceReserve, pictureReserve;
    surfaceReserve.fill(static_cast<size_t>(config.frameWidth) * static_cast<size_t>(config.frameHeight) * 4 +
                        (size_t{1} << 20));
    pictureReserve.fill(SpriteFrameCache::getInstance()->prefetchedPixelBytes() + (size_t{1} << 20));
    config.reserve = &surfaceReserve;
    double tReserve = monotonicMs();
    std::unique_ptr<SdlWindow> window = bench::openWindow("sdl_launch_bench", config);
    if (!window) return 1;
    double tOpen = monotonicMs();
    TtfTextService text;
    TextService::setCurrent(&text);
    SdlAudioPlayer audio(SdlAudioPlayer::Opening::Later);
    AudioPlayer::setCurrent(&audio);
    double tWindow = monotonicMs();

    frameLoop->setRenderBackend(window->backend());
    // The launch sequence's geometry and search paths, as GameApp sets them.
    BlockSprite::seedSharedEngine();
    frameLoop->setDesignResolutionSize(GameApp::kDesignWidth, GameApp::kDesignHeight);
    frameLoop->setContentScaleFactor(2.f);
    files->setSearchPaths({"res", "sound", "fhd"});
    double tSetup = monotonicMs();

    AudioEngine* sound = AudioEngine::getInstance();
    sound->preloadBackgroundMusic("bgm");
    for (const char* effect : kEffects) sound->preloadEffect(effect);
    double tSounds = monotonicMs();

    pictureReserve.release();
    SpriteFrameCache::getInstance()->addAtlas("texture.plist");
    double tAtlas = monotonicMs();

    Scene* scene = GameApp::createFirstScene();
    if (!scene) {
        std::fprintf(stderr, "sdl_launch_bench: no first scene\n");
        return 1;
    }
    frameLoop->runScene(scene);
    sound->playBackgroundMusic("bgm", 0.5f);
    double tScene = monotonicMs();

    frameLoop->step(0.f);
    double tDraw = monotonicMs();
    audio.openDevice();
    HeapReserve::trimHeap();
    double tDevice = monotonicMs();
    // The same frame again: what the first draw spends once (uploads, the GL driver's
    // first use of its drawing states) is the difference.
    double tBeforeAgain = monotonicMs();
    frameLoop->drawScene();
    double tAgain = monotonicMs();

    std::printf("process start and libraries %.1f\nvideo %.1f\nheap reserve %.1f\nwindow %.1f\ntext service %.1f\n"
                "sounds %.1f\natlas %.1f\nfirst scene %.1f\nfirst draw %.1f\nfirst frame %.1f\nsound device after it %.1f\n"
                "second draw %.1f\n",
                t0 - start, tVideo - t0, tReserve - tPrefetch, tOpen - tReserve, tWindow - tOpen, tSounds - tSetup,
                tAtlas - tSounds,
                tScene - tAtlas, tDraw - tScene, tDraw - start, tDevice - tDraw, tAgain - tBeforeAgain);
    frameLoop->reset();
    SpriteFrameCache::getInstance()->removeAllFrames();
    AudioPlayer::setCurrent(nullptr);
    TextService::setCurrent(nullptr);
    SettingsStore::destroyInstance();
    window.reset();
    PictureDecoder::setCurrent(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return 0;
}
