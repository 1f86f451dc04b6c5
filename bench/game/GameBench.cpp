// The play scene under load, on the headless back end with the real atlas.
//  - BM_WholeMove: one placement by touch and its two-step chain of seven-tile groups,
//    stepped at 1/60 s until the next piece is dealt (the time of the whole move).
//  - BM_BusiestChainFrame: one 1/60 s frame while that chain animates, on a board
//    whose other cells are all filled (glowing 8s included). Target: < 50 us a frame.
//    The target holds for every frame of the move: `max_frame_us` is the mean time of the
//    move's costliest frame (each frame of the move averaged over all moves, so scheduling
//    noise mostly cancels), `max_frame` its index in the move (the frame in which one pass
//    ends and the next builds its animation, or the next piece is dealt). With
//    VEXEL_BENCH_FRAMES set, every frame's mean is printed to stderr. `allocs_per_frame` and
//    `max_frame_allocs` count heap allocations (the counting operator new of bench/support).

#include <benchmark/benchmark.h>

#include "CountingNew.h"

#include <atomic>
#include <new>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "board/GameScene.h"
#include "board/rules/Geometry.h"
#include "board/rules/SavedGame.h"
#include "engine/AudioPlayer.h"
#include "engine/AutoreleasePool.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/Platform.h"
#include "engine/RecordingAudioPlayer.h"
#include "engine/SpriteFrameCache.h"
#include "services/InfoUtils.h"


using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kDrop = 18;

RecordingAudioPlayer g_audio;

// 18 is left empty for the placed 1. Around it, alternating neighbours start pairs of 1s
// (17-16, 12-6, 25-31) and of 2s (11-5, 19-20, 24-29): the 1 gathers seven 1s, grows to 2
// and gathers seven 2s. Every other cell holds a number none of its neighbours has.
rules::SavedGame chainGame() {
    std::vector<int> board(37, 0);
    for (int c : {17, 16, 12, 6, 25, 31}) board[c] = 1;
    for (int c : {11, 5, 19, 20, 24, 29}) board[c] = 2;
    for (int i = 0; i < 37; ++i) {
        if (i == kDrop || board[i] != 0) continue;
        for (int v = 8; v >= 4; --v) {
            bool clash = false;
            for (int n : rules::neighbours(i)) clash |= board[n] == v;
            if (!clash) {
                board[i] = v;
                break;
            }
        }
    }
    rules::SavedGame game;
    game.nextNums = {1};
    game.board = board;
    return game;
}

void launch() {
    static bool once = false;
    FrameLoop* d = FrameLoop::getInstance();
    d->reset();
    d->setFrameSize(Size(1080.f, 1920.f));
    d->setDesignResolutionSize(768.f, 1366.f);
    if (once) return;
    once = true;
    FileUtils* files = FileUtils::getInstance();
    const char* assets = std::getenv("VEXEL_ASSETS");
    files->setResourceRoot(assets ? assets : VEXEL_SOURCE_DIR "/assets/data");
    files->setSearchPaths({"res", "sound", "hd"});
    const std::string dir = (std::filesystem::temp_directory_path() / "vexel-game-bench").string();
    std::filesystem::create_directories(dir);
    files->setWritableDirectory(dir);
    FileUtils::setSyncWrites(false);
    // No call log: its text is the recording's cost, not the scene's.
    g_audio.setKeepsHistory(false);
    AudioPlayer::setCurrent(&g_audio);
    SpriteFrameCache::getInstance()->addAtlas("texture.plist");
    platform::setRandomSourceValues({12345u});
}

// A scene with the chain board restored and its piece at rest in the tray.
GameScene* prepare() {
    launch();
    // The recording player keeps every request: start each move with an empty log so the
    // figures are the scene's, not the log's.
    g_audio.clearRecords();
    InfoUtils::getInstance()->setStringForKey(GameScene::kSaveRecord, GameScene::kSaveKey,
                                              rules::formatSavedGame(chainGame()));
    GameScene* scene = GameScene::create();
    FrameLoop::getInstance()->runScene(scene);
    for (int i = 0; i < 30; ++i) FrameLoop::getInstance()->step(kFrame);
    return scene;
}

void drop(GameScene* scene) {
    GameScene::TrayInfo tray;
    Vec2 end;
    scene->trayInfo(&tray);
    scene->dragEndFor({kDrop}, &end);
    EventDispatcher* events = FrameLoop::getInstance()->getEventDispatcher();
    events->handleTouchBegan(0, tray.position);
    events->handleTouchMoved(0, tray.position + Vec2(30, 30));
    events->handleTouchMoved(0, end);
    events->handleTouchEnded(0, end);
}

void BM_WholeMove(benchmark::State& state) {
    long long frames = 0, moves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GameScene* scene = prepare();
        state.ResumeTiming();
        drop(scene);
        while (scene->isMoveResolving()) {
            FrameLoop::getInstance()->step(kFrame);
            ++frames;
        }
        ++moves;
        benchmark::DoNotOptimize(scene->getScore());
    }
    state.counters["frames_per_move"] = moves ? double(frames) / double(moves) : 0.0;
    FrameLoop::getInstance()->reset();
}
BENCHMARK(BM_WholeMove)->Unit(benchmark::kMicrosecond);

void BM_BusiestChainFrame(benchmark::State& state) {
    GameScene* scene = nullptr;
    std::vector<double> sums;
    std::vector<int> counts;
    std::vector<long long> allocs;  // heap allocations inside the frames, per frame of the move
    size_t frame = 0;
    for (auto _ : state) {
        if (!scene || !scene->isMoveResolving()) {
            state.PauseTiming();
            scene = prepare();
            drop(scene);
            frame = 0;
            state.ResumeTiming();
        }
        const long long a0 = bench::allocationCount();
        const auto t0 = std::chrono::steady_clock::now();
        FrameLoop::getInstance()->step(kFrame);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        const long long made = bench::allocationCount() - a0;
        if (frame >= sums.size()) {
            sums.resize(frame + 1, 0.0);
            counts.resize(frame + 1, 0);
            allocs.resize(frame + 1, 0);
        }
        sums[frame] += us;
        allocs[frame] += made;
        ++counts[frame];
        ++frame;
    }
    double slowest = 0.0;
    size_t slowestFrame = 0;
    long long allFrames = 0, allAllocs = 0;
    const bool print = std::getenv("VEXEL_BENCH_FRAMES") != nullptr;
    for (size_t i = 0; i < sums.size(); ++i) {
        if (counts[i] == 0) continue;
        const double mean = sums[i] / counts[i];
        allFrames += counts[i];
        allAllocs += allocs[i];
        if (print)
            std::fprintf(stderr, "frame %zu: %.1f us, %.1f allocations, over %d moves\n", i, mean,
                         double(allocs[i]) / counts[i], counts[i]);
        if (mean > slowest) {
            slowest = mean;
            slowestFrame = i;
        }
    }
    state.counters["max_frame_us"] = slowest;
    state.counters["max_frame"] = static_cast<double>(slowestFrame);
    state.counters["allocs_per_frame"] = allFrames ? double(allAllocs) / double(allFrames) : 0.0;
    state.counters["max_frame_allocs"] =
        counts.empty() || counts[slowestFrame] == 0 ? 0.0 : double(allocs[slowestFrame]) / counts[slowestFrame];
    FrameLoop::getInstance()->reset();
}
BENCHMARK(BM_BusiestChainFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
