// Frames drawn and processor time of the game's window on screens where the player
// does nothing: the home scene the launch opens on; the play scene restored from a
// saved game with a single in the tray, with a double (its spin indicator turns), with
// a glowing 8 on the board, with six of them ("eights") and with 7s on the same six
// cells ("sevens", the same screen without a glow); and the pause window open over the
// play scene with a single. After a settling time the frames drawn and the process's CPU time (all
// threads) are counted over the idle period; then a timer closes the window and the
// process's peak memory is printed.
//
// usage: sdl_still_bench home|single|double|eight|eights|sevens|window [SETTLE_SECONDS IDLE_SECONDS
//        [WxH [gl|gles2]]]   (needs a display, e.g. xvfb-run; with a frame size the window is
//        that many pixels, not fitted to the desktop)
// With VEXEL_BENCH_WINDOW_LOSES_PIXELS=1 the window is taken not to keep its pixels
// between presents, as a phone's does not.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "WindowBench.h"
#include "app/GameApp.h"
#include "board/GameScene.h"
#include "board/rules/Geometry.h"
#include "board/rules/SavedGame.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/SettingsStore.h"
#include "engine/SpriteFrameCache.h"
#include "engine/sdl/TtfTextService.h"
#include "pieces/MaxTileIntro.h"
#include "screens/PauseLayer.h"
#include "services/InfoUtils.h"

using namespace engine;

namespace {

struct Measure {
    SdlWindow* window = nullptr;
    double cpu = 0;
    Uint64 wall = 0;
    int frames = 0;
    std::string screen;
};
Measure g_measure;

Uint32 startMeasuring(Uint32, void*) {
    g_measure.cpu = bench::cpuSeconds();
    g_measure.wall = SDL_GetPerformanceCounter();
    g_measure.frames = g_measure.window->backend()->framesDrawn();
    return 0;
}

Uint32 finish(Uint32, void*) {
    double cpu = bench::cpuSeconds() - g_measure.cpu;
    double wall = (SDL_GetPerformanceCounter() - g_measure.wall) / static_cast<double>(SDL_GetPerformanceFrequency());
    int frames = g_measure.window->backend()->framesDrawn() - g_measure.frames;
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("still screen %-7s: %5.0f frames drawn per 10 s, %6.2f%% of one core (over %.1f s), peak %.1f MB\n",
                g_measure.screen.c_str(), frames * 10.0 / wall, cpu / wall * 100.0, wall, u.ru_maxrss / 1024.0);
    std::fflush(stdout);
    bench::endLoop();
    return 0;
}

rules::SavedGame savedGame(const std::string& screen) {
    rules::SavedGame game;
    game.score = 420;
    game.board.assign(rules::kCellCount, 0);
    // A few tiles, no three alike together.
    const int cells[][2] = {{0, 1}, {1, 2}, {5, 3}, {9, 4}, {18, 5}, {20, 6}, {30, 7}};
    for (const auto& c : cells) game.board[c[0]] = c[1];
    if (screen == "eight") game.board[12] = 8;
    if (screen == "eights" || screen == "sevens")
        for (int cell : {3, 12, 16, 24, 27, 33}) game.board[cell] = screen == "eights" ? 8 : 7;
    game.nextTag = 0;
    game.nextNums = screen == "double" ? std::vector<int>{2, 3} : std::vector<int>{3};
    return game;
}

}  // namespace

int main(int argc, char** argv) {
    std::string screen = argc > 1 ? argv[1] : "single";
    double settle = argc > 3 ? std::atof(argv[2]) : 2.0;
    double idle = argc > 3 ? std::atof(argv[3]) : 10.0;
    const std::set<std::string> screens{"home", "single", "double", "eight", "eights", "sevens", "window"};
    if (!screens.count(screen)) {
        std::fprintf(stderr,
                     "usage: sdl_still_bench home|single|double|eight|eights|sevens|window [SETTLE IDLE [WxH [gl|gles2]]]\n");
        return 2;
    }
    WindowConfig config;
    if (argc > 4) {
        if (std::sscanf(argv[4], "%dx%d", &config.frameWidth, &config.frameHeight) != 2) {
            std::fprintf(stderr, "sdl_still_bench: the frame size is WIDTHxHEIGHT, not %s\n", argv[4]);
            return 2;
        }
        config.scale = 1.f;
    }
    if (argc > 5) {
        const char* driver = rendererDriverName(argv[5]);
        if (!driver) {
            std::fprintf(stderr, "sdl_still_bench: the renderer is gl or gles2, not %s\n", argv[5]);
            return 2;
        }
        config.renderer = driver;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_Init(SDL_INIT_TIMER) != 0) return 1;
    std::string data =
        (std::filesystem::temp_directory_path() / ("vexel-still-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(data);

    std::unique_ptr<SdlWindow> window = bench::openWindow("sdl_still_bench", config);
    if (!window) return 1;
    if (const char* loses = std::getenv("VEXEL_BENCH_WINDOW_LOSES_PIXELS"); loses && std::string(loses) == "1")
        window->backend()->assumeWindowLosesPixels();
    TtfTextService text;
    TextService::setCurrent(&text);
    FileUtils* files = FileUtils::getInstance();
    files->setResourceRoot(std::string(VEXEL_SOURCE_DIR) + "/assets/data/");
    files->setWritableDirectory(data);
    InfoUtils::getInstance()->setStringForKey(GameScene::kSaveRecord, GameScene::kSaveKey,
                                              rules::formatSavedGame(savedGame(screen)));
    // A player who has had the 8's one-time hint: the glowing 8 alone, not the hint's veil.
    InfoUtils::getInstance()->setStringForKey("Base", MaxTileIntro::kHintKey, "1766455200");

    FrameLoop* frameLoop = FrameLoop::getInstance();
    frameLoop->setFrameSize(Size(static_cast<float>(config.frameWidth), static_cast<float>(config.frameHeight)));
    frameLoop->setRenderBackend(window->backend());
    int status = 0;
    {
        GameApp app;
        if (!app.launch()) {
            std::fprintf(stderr, "sdl_still_bench: the game did not launch\n");
            status = 1;
        } else {
            // The launch opens on the home scene; the play screens replace it with the
            // saved game, as the play button does.
            GameScene* game = screen == "home" ? nullptr : GameScene::create();
            if (game) {
                frameLoop->replaceScene(game);
                if (screen == "window")
                    if (PauseLayer* pause = PauseLayer::create(game)) game->addChild(pause);
            }
            g_measure.window = window.get();
            g_measure.screen = screen;
            SDL_AddTimer(static_cast<Uint32>(settle * 1000), startMeasuring, nullptr);
            SDL_AddTimer(static_cast<Uint32>((settle + idle) * 1000), finish, nullptr);
            window->run(WindowHooks{});
        }
        frameLoop->reset();
    }
    SpriteFrameCache::getInstance()->removeAllFrames();
    TextService::setCurrent(nullptr);
    SettingsStore::destroyInstance();
    window.reset();
    SDL_Quit();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
    return status;
}
