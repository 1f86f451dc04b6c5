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
//  - The same frames for the moves that reach the other paths of a move, each with
//    `later_allocs` (a move's allocations after its first frame, which should be none),
//    `max_later_allocs` at `max_later_frame`, and `drop_allocs`, those of the drop itself
//    (the touch that places the piece, where the move is resolved and its parts made):
//      BM_CountUpFrames     the chain, played on until its score has counted up;
//      BM_CountUpFramesTtf  the same with the labels laid out by SDL2_ttf, as in the window;
//      BM_CountUpFramesWindow  the same drawn by the SDL back end into an off-screen frame
//                           of 1080x1920 (real textures; the frame is kept and drawn over);
//      BM_GrowEightFrames   three 7s grow into an 8 (its glow, its tap listener);
//      BM_FirstEightFrames  the same as the process's first 8, which brings the one-time hint;
//      BM_ExplodeFrames     three 8s: the target explodes and clears its neighbours;
//      BM_DealtEightFrames  the chain, with the tile engine seeded so the next piece holds an 8.
//    The moves after the chain also drawn as BM_CountUpFramesWindow draws them (`...Window`).
//    There the first move on the fresh back end meets what no frame before it drew (the
//    driver compiles the states of a glow's clip, say): `first_move_later_allocs` counts
//    its later allocations apart, `other_later_allocs` those of each move after it.
//    `first_move_later_c_allocs` and `other_later_c_allocs` count the same frames' calls of
//    malloc, calloc and realloc on the game thread outside operator new: SDL's, the GL
//    driver's, FreeType's (-1: not countable in this build).
//  - BM_FirstMoves (runs first, once): the chain's first three moves of the process, while
//    the engine's pools are still empty; `moveN_later_allocs` as above.
#include <benchmark/benchmark.h>

#include "CountingNew.h"

#include <atomic>
#include <new>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/GameApp.h"
#include "board/GameScene.h"
#include "board/rules/Geometry.h"
#include "board/rules/Merge.h"
#include "board/rules/Random.h"
#include "board/rules/SavedGame.h"
#include "engine/Animation.h"
#include "engine/AudioPlayer.h"
#include "engine/AutoreleasePool.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/Platform.h"
#include "engine/RecordingAudioPlayer.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextService.h"
#ifdef VEXEL_BENCH_TTF
#include "engine/sdl/SdlRenderBackend.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/sdl/TtfTextService.h"
#endif
#include "engine/Value.h"
#include "pieces/MaxTileIntro.h"
#include "services/InfoUtils.h"


using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kDrop = 18;

RecordingAudioPlayer g_audio;
// What the scenes are drawn by; nullptr: the headless back end.
RenderBackend* g_drawing = nullptr;

// Every cell not given in `fixed` (nor `empty`) holds the highest of `fillers` that none of
// its neighbours holds, so the fillers form no group of their own.
std::vector<int> filledBoard(const std::vector<std::pair<int, int>>& fixed, std::initializer_list<int> fillers,
                             int empty = kDrop) {
    std::vector<int> board(37, 0);
    for (const auto& [cell, v] : fixed) board[cell] = v;
    for (int i = 0; i < 37; ++i) {
        if (i == empty || board[i] != 0) continue;
        for (int v : fillers) {
            bool clash = false;
            for (int n : rules::neighbours(i)) clash |= board[n] == v;
            if (!clash) {
                board[i] = v;
                break;
            }
        }
    }
    return board;
}

rules::SavedGame gameWith(std::vector<int> board, int piece) {
    rules::SavedGame game;
    game.nextNums = {piece};
    game.board = std::move(board);
    return game;
}

// 18 is left empty for the placed 1. Around it, alternating neighbours start pairs of 1s
// (17-16, 12-6, 25-31) and of 2s (11-5, 19-20, 24-29): the 1 gathers seven 1s, grows to 2
// and gathers seven 2s. Every other cell holds a number none of its neighbours has.
rules::SavedGame chainGame() {
    std::vector<std::pair<int, int>> fixed;
    for (int c : {17, 16, 12, 6, 25, 31}) fixed.emplace_back(c, 1);
    for (int c : {11, 5, 19, 20, 24, 29}) fixed.emplace_back(c, 2);
    return gameWith(filledBoard(fixed, {8, 7, 6, 5, 4}), 1);
}

// A 7 placed on 18 gathers the 7s of 17 and 16 (16 slides into 17 first) and grows into
// an 8 after the first frame; no other 8 on the board.
rules::SavedGame eightGame() { return gameWith(filledBoard({{17, 7}, {16, 7}}, {6, 5, 4, 3, 2}), 7); }

// An 8 placed on 18 between the 8s of 17 and 19 explodes and clears the tiles around it.
rules::SavedGame explosionGame() { return gameWith(filledBoard({{17, 8}, {19, 8}}, {6, 5, 4, 3, 2}), 8); }

// A tile-engine seed whose first draw for a game with 8s is an 8.
uint32_t eightSeed() {
    for (uint32_t seed = 1;; ++seed) {
        rules::MinStd engine(seed);
        if (rules::randomNum(rules::kMaxNumber, engine) == rules::kMaxNumber) return seed;
    }
}

enum class EightHint { Seen, First };

struct Scenario {
    rules::SavedGame game;
    int tail = 0;             // frames played on after the move has ended
    EightHint hint = EightHint::Seen;   // First: the hint neither tried in this process nor recorded
    bool dealEight = false;   // the next piece's first number is an 8
};

void launch() {
    static bool once = false;
    FrameLoop* d = FrameLoop::getInstance();
    d->reset();
    d->setFrameSize(Size(1080.f, 1920.f));
    d->setDesignResolutionSize(768.f, 1366.f);
    if (g_drawing) d->setRenderBackend(g_drawing);
    if (once) return;
    once = true;
    bench::countCAllocationsOfThisThread();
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
    GameApp::connectLayers();  // toasts and hints
    platform::setRandomSourceValues({12345u});
}

// A scene with the scenario's board restored and its piece at rest in the tray.
GameScene* prepare(const Scenario& scenario) {
    launch();
    InfoUtils* store = InfoUtils::getInstance();
    if (scenario.hint == EightHint::First) {
        store->setValueForKey("Base", MaxTileIntro::kHintKey, engine::Value());
        MaxTileIntro::resetHintTriedForTesting();
    } else {
        store->setStringForKey("Base", MaxTileIntro::kHintKey, "1766455200");
    }
    // The recording player keeps every request: start each move with an empty log so the
    // figures are the scene's, not the log's.
    g_audio.clearRecords();
    store->setStringForKey(GameScene::kSaveRecord, GameScene::kSaveKey, rules::formatSavedGame(scenario.game));
    GameScene* scene = GameScene::create();
    FrameLoop::getInstance()->runScene(scene);
    for (int i = 0; i < 30; ++i) FrameLoop::getInstance()->step(kFrame);
    static const uint32_t seed = eightSeed();
    if (scenario.dealEight) rules::sharedEngine().seed(seed);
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
        GameScene* scene = prepare(Scenario{chainGame()});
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

// Each frame of a move, its time and allocations averaged over every move played.
struct MoveFrames {
    std::vector<double> sums;
    std::vector<int> counts;
    std::vector<long long> allocs;  // heap allocations inside the frames, per frame of the move
    int moves = 0;
    int movesDealingEight = 0;
    long long dropAllocs = 0;  // made by the drop itself: the move resolved and made ahead
    int drops = 0;
    // Allocations after the first frame: of the move being played, of the first move, of the
    // rest; the same for C allocations.
    long long moveLater = 0, firstMoveLater = -1, otherLater = 0;
    long long moveLaterC = 0, firstMoveLaterC = -1, otherLaterC = 0;
    void endMove() {
        if (firstMoveLater < 0) {
            firstMoveLater = moveLater;
            firstMoveLaterC = moveLaterC;
        } else {
            otherLater += moveLater;
            otherLaterC += moveLaterC;
        }
        moveLater = moveLaterC = 0;
    }

    void add(size_t frame, double us, long long made, long long madeC) {
        if (frame >= sums.size()) {
            sums.resize(frame + 1, 0.0);
            counts.resize(frame + 1, 0);
            allocs.resize(frame + 1, 0);
        }
        sums[frame] += us;
        allocs[frame] += made;
        if (frame > 0) {
            moveLater += made;
            moveLaterC += madeC;
        }
        ++counts[frame];
    }
    double meanAllocs(size_t i) const { return counts[i] ? double(allocs[i]) / counts[i] : 0.0; }

    void report(benchmark::State& state, const char* name) const {
        double slowest = 0.0, later = 0.0, mostLater = 0.0;
        size_t slowestFrame = 0, mostLaterFrame = 0;
        long long allFrames = 0, allAllocs = 0;
        const bool print = std::getenv("VEXEL_BENCH_FRAMES") != nullptr;
        for (size_t i = 0; i < sums.size(); ++i) {
            if (counts[i] == 0) continue;
            const double mean = sums[i] / counts[i];
            allFrames += counts[i];
            allAllocs += allocs[i];
            if (print)
                std::fprintf(stderr, "%s frame %zu: %.1f us, %.1f allocations, over %d moves\n", name, i, mean,
                             meanAllocs(i), counts[i]);
            if (mean > slowest) {
                slowest = mean;
                slowestFrame = i;
            }
            if (i == 0) continue;
            later += meanAllocs(i);
            if (meanAllocs(i) > mostLater) {
                mostLater = meanAllocs(i);
                mostLaterFrame = i;
            }
        }
        state.counters["max_frame_us"] = slowest;
        state.counters["max_frame"] = static_cast<double>(slowestFrame);
        state.counters["allocs_per_frame"] = allFrames ? double(allAllocs) / double(allFrames) : 0.0;
        state.counters["max_frame_allocs"] = sums.empty() ? 0.0 : meanAllocs(slowestFrame);
        state.counters["first_frame_allocs"] = sums.empty() ? 0.0 : meanAllocs(0);
        state.counters["later_allocs"] = later;
        state.counters["max_later_allocs"] = mostLater;
        state.counters["max_later_frame"] = static_cast<double>(mostLaterFrame);
        if (moves) state.counters["moves_dealing_8"] = double(movesDealingEight) / moves;
        if (drops) state.counters["drop_allocs"] = double(dropAllocs) / drops;
        if (firstMoveLater >= 0) state.counters["first_move_later_allocs"] = double(firstMoveLater);
        if (moves > 1) state.counters["other_later_allocs"] = double(otherLater) / (moves - 1);
        const bool countsC = bench::cAllocationCount() >= 0;
        if (firstMoveLater >= 0) state.counters["first_move_later_c_allocs"] = countsC ? double(firstMoveLaterC) : -1;
        if (moves > 1) state.counters["other_later_c_allocs"] = countsC ? double(otherLaterC) / (moves - 1) : -1;
    }
};

bool dealtEight(GameScene* scene) {
    GameScene::TrayInfo tray;
    if (!scene->trayInfo(&tray)) return false;
    for (int n : tray.nums)
        if (n == rules::kMaxNumber) return true;
    return false;
}

// Plays the scenario's move over and over, one frame per iteration, from the drop (frame 0)
// until `tail` frames after the move has ended.
void playMoveFrames(benchmark::State& state, const Scenario& scenario, const char* name) {
    GameScene* scene = nullptr;
    MoveFrames frames;
    size_t frame = 0;
    int after = 0;
    for (auto _ : state) {
        if (!scene || (!scene->isMoveResolving() && after >= scenario.tail)) {
            state.PauseTiming();
            if (scene) {
                ++frames.moves;
                frames.endMove();
                frames.movesDealingEight += dealtEight(scene);
            }
            scene = prepare(scenario);
            const long long d0 = bench::allocationCount();
            drop(scene);
            frames.dropAllocs += bench::allocationCount() - d0;
            ++frames.drops;
            frame = 0;
            after = 0;
            state.ResumeTiming();
        }
        const long long a0 = bench::allocationCount(), c0 = bench::cAllocationCount();
        const auto t0 = std::chrono::steady_clock::now();
        FrameLoop::getInstance()->step(kFrame);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        frames.add(frame++, us, bench::allocationCount() - a0, bench::cAllocationCount() - c0);
        if (!scene->isMoveResolving()) ++after;
    }
    frames.report(state, name);
    FrameLoop::getInstance()->reset();
}

// The move, then long enough for its gain to rise, count the score up and fade.
constexpr int kCountUpTail = 72;
// The move, then long enough for a grown 8 to show its glow and an explosion to end.
constexpr int kEightTail = 45;

void BM_FirstMoves(benchmark::State& state) {
    for (auto _ : state) {
        for (int move = 1; move <= 3; ++move) {
            GameScene* scene = prepare(Scenario{chainGame()});
            drop(scene);
            long long later = 0;
            for (bool first = true; first || scene->isMoveResolving(); first = false) {
                const long long a0 = bench::allocationCount();
                FrameLoop::getInstance()->step(kFrame);
                        if (!first) later += bench::allocationCount() - a0;
            }
            state.counters["move" + std::to_string(move) + "_later_allocs"] = double(later);
        }
    }
    FrameLoop::getInstance()->reset();
}
// First, so that its moves are the process's first.
BENCHMARK(BM_FirstMoves)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_WholeMove)->Unit(benchmark::kMicrosecond);

void BM_BusiestChainFrame(benchmark::State& state) { playMoveFrames(state, Scenario{chainGame()}, "chain"); }
BENCHMARK(BM_BusiestChainFrame)->Unit(benchmark::kMicrosecond);

void BM_CountUpFrames(benchmark::State& state) {
    playMoveFrames(state, Scenario{chainGame(), kCountUpTail}, "count-up");
}
BENCHMARK(BM_CountUpFrames)->Unit(benchmark::kMicrosecond);

#ifdef VEXEL_BENCH_TTF
void BM_CountUpFramesTtf(benchmark::State& state) {
    TtfTextService text;
    TextService::setCurrent(&text);
    playMoveFrames(state, Scenario{chainGame(), kCountUpTail}, "count-up-ttf");
    TextService::setCurrent(nullptr);
}
BENCHMARK(BM_CountUpFramesTtf)->Unit(benchmark::kMicrosecond);

// Plays the scenario's move drawn by the SDL back end into an off-screen frame of 1080x1920,
// with the atlas and the labels made for it.
// Draws from now on with `backend` (nullptr: the headless one): the atlas, and the
// animations made of its frames, are made again on it.
void drawWith(RenderBackend* backend) {
    g_drawing = backend;
    launch();
    SpriteFrameCache::getInstance()->removeAllFrames();
    AnimationCache::getInstance()->removeAll();
    AutoreleasePool::getInstance().drain();
    SpriteFrameCache::getInstance()->addAtlas("texture.plist");
}

void playMoveFramesInWindow(benchmark::State& state, const Scenario& scenario, const char* name) {
    std::string error;
    std::unique_ptr<SdlOffscreen> offscreen = SdlOffscreen::open(1080, 1920, &error);
    if (!offscreen) {
        state.SkipWithError(("no off-screen SDL frame: " + error).c_str());
        return;
    }
    drawWith(offscreen->backend());
    TtfTextService text;
    TextService::setCurrent(&text);
    playMoveFrames(state, scenario, name);
    TextService::setCurrent(nullptr);
    drawWith(nullptr);
}

void BM_CountUpFramesWindow(benchmark::State& state) {
    playMoveFramesInWindow(state, Scenario{chainGame(), kCountUpTail}, "count-up-window");
}
BENCHMARK(BM_CountUpFramesWindow)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_GrowEightFramesWindow(benchmark::State& state) {
    playMoveFramesInWindow(state, Scenario{eightGame(), kEightTail}, "grow-8-window");
}
void BM_FirstEightFramesWindow(benchmark::State& state) {
    playMoveFramesInWindow(state, Scenario{eightGame(), kEightTail, EightHint::First}, "first-8-window");
}
void BM_ExplodeFramesWindow(benchmark::State& state) {
    playMoveFramesInWindow(state, Scenario{explosionGame(), kEightTail}, "explode-window");
}
void BM_DealtEightFramesWindow(benchmark::State& state) {
    playMoveFramesInWindow(state, Scenario{chainGame(), 0, EightHint::Seen, true}, "dealt-8-window");
}
#endif

void BM_GrowEightFrames(benchmark::State& state) { playMoveFrames(state, Scenario{eightGame(), kEightTail}, "grow-8"); }
BENCHMARK(BM_GrowEightFrames)->Unit(benchmark::kMicrosecond);

void BM_FirstEightFrames(benchmark::State& state) {
    playMoveFrames(state, Scenario{eightGame(), kEightTail, EightHint::First}, "first-8");
}
BENCHMARK(BM_FirstEightFrames)->Unit(benchmark::kMicrosecond);

void BM_ExplodeFrames(benchmark::State& state) { playMoveFrames(state, Scenario{explosionGame(), kEightTail}, "explode"); }
BENCHMARK(BM_ExplodeFrames)->Unit(benchmark::kMicrosecond);

void BM_DealtEightFrames(benchmark::State& state) {
    playMoveFrames(state, Scenario{chainGame(), 0, EightHint::Seen, true}, "dealt-8");
}
BENCHMARK(BM_DealtEightFrames)->Unit(benchmark::kMicrosecond);

#ifdef VEXEL_BENCH_TTF
BENCHMARK(BM_GrowEightFramesWindow)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstEightFramesWindow)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExplodeFramesWindow)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DealtEightFramesWindow)->Iterations(300)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
