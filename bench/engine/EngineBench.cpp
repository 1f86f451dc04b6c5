// One steady frame of a busy scene: 500 nodes, 200 of them looping sequences of
// moves, scales, tints and callbacks, drawn through the headless back end.
// Target: <= 50 us per frame and no heap allocation in steady frames; the
// `allocs_per_frame` counter comes from the counting operator new of bench/support.
// BM_ReadAtlasFile reads the largest picture of the game as a launch does: `allocated_bytes`
// per read should be the file's size, `read_bytes`.

#include <benchmark/benchmark.h>

#include "CountingNew.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/ActionManager.h"
#include "engine/FileUtils.h"
#include "engine/AutoreleasePool.h"
#include "engine/FrameLoop.h"
#include "engine/InstantAction.h"
#include "engine/IntervalAction.h"
#include "engine/Layer.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"


using namespace engine;

namespace {

void buildScene(int nodes, int animated, long long* callbacks) {
    FrameLoop* d = FrameLoop::getInstance();
    d->reset();
    d->setFrameSize(Size(1080.f, 1920.f));
    d->setDesignResolutionSize(768.f, 1366.f);
    Scene* scene = Scene::create();
    // A few containers so transforms and colours really nest.
    Node* groups[10];
    for (Node*& g : groups) {
        g = Node::create();
        scene->addChild(g);
    }
    for (int i = 0; i < nodes; ++i) {
        auto* n = ColorLayer::create(Color4B(200, 100, 50, 255), 20.f, 20.f);
        n->setPosition(static_cast<float>(i % 30) * 25.f, static_cast<float>(i / 30) * 25.f);
        groups[i % 10]->addChild(n, i % 3);
        if (i < animated) {
            const float t = 0.1f + 0.01f * static_cast<float>(i % 7);
            n->runAction(RepeatForever::create(Sequence::create(
                MoveBy::create(t, Vec2(10.f, 0.f)),
                Parallel::create(ScaleTo::create(t, 1.2f), TintTo::create(t, 255, 0, 0), nullptr),
                Callback::create([callbacks] { ++*callbacks; }), MoveBy::create(t, Vec2(-10.f, 0.f)),
                Parallel::create(ScaleTo::create(t, 1.f), TintTo::create(t, 200, 100, 50), nullptr), nullptr)));
        }
    }
    d->runScene(scene);
    // Let every buffer reach its steady size.
    for (int i = 0; i < 240; ++i) d->step(1.f / 60.f);
}

void BM_SteadyFrame(benchmark::State& state) {
    long long callbacks = 0;
    buildScene(500, 200, &callbacks);
    FrameLoop* d = FrameLoop::getInstance();
    const long long before = bench::allocationCount();
    long long frames = 0;
    for (auto _ : state) {
        d->step(1.f / 60.f);
        ++frames;
    }
    const long long allocs = bench::allocationCount() - before;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / static_cast<double>(frames) : 0.0;
    state.counters["callbacks"] = static_cast<double>(callbacks);
    d->reset();
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMicrosecond);

// The same frame without drawing, to split update cost from command generation.
void BM_SteadyUpdateOnly(benchmark::State& state) {
    long long callbacks = 0;
    buildScene(500, 200, &callbacks);
    FrameLoop* d = FrameLoop::getInstance();
    for (auto _ : state) {
        d->getActionManager()->update(1.f / 60.f);
        d->getScheduler()->update(1.f / 60.f);
    }
    d->reset();
}
BENCHMARK(BM_SteadyUpdateOnly)->Unit(benchmark::kMicrosecond);

void BM_ReadAtlasFile(benchmark::State& state) {
    const std::string path = VEXEL_SOURCE_DIR "/assets/data/fhd/texture.png";
    long long reads = 0, bytes = 0;
    const long long before = bench::allocatedBytes();
    for (auto _ : state) {
        Data data;
        if (FileUtils::readFile(path, &data) != FileUtils::ReadStatus::Ok) {
            state.SkipWithError("the atlas picture could not be read");
            return;
        }
        bytes += static_cast<long long>(data.size());
        ++reads;
    }
    if (reads == 0) return;
    state.counters["read_bytes"] = static_cast<double>(bytes / reads);
    state.counters["allocated_bytes"] = static_cast<double>((bench::allocatedBytes() - before) / reads);
}
BENCHMARK(BM_ReadAtlasFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
