// Costs a help window or a game over adds: loading the largest scene file, one
// frame of its looping timeline, and one frame of the fireworks (step and draw).
#include <benchmark/benchmark.h>

#include "engine/AutoreleasePool.h"
#include "engine/FileUtils.h"
#include "engine/FrameLoop.h"
#include "engine/ParticleSystem.h"
#include "engine/Renderer.h"
#include "engine/SceneFile.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Timeline.h"

using namespace engine;

namespace {

void useAssets() {
    FileUtils::getInstance()->setResourceRoot(VEXEL_SOURCE_DIR "/assets/data");
    FileUtils::getInstance()->setSearchPaths({"res", "hd"});
    SpriteFrameCache::getInstance()->addAtlas("texture.plist");
}

void BM_LoadBombDemo(benchmark::State& state) {
    useAssets();
    for (auto _ : state) {
        RefPtr<Node> node(SceneFile::loadNodeTree("demo-help-bomb.csb"));
        RefPtr<Timeline> timeline(SceneFile::loadTimeline("demo-help-bomb.csb"));
        benchmark::DoNotOptimize(node.get());
        benchmark::DoNotOptimize(timeline.get());
        AutoreleasePool::getInstance().drain();
    }
}
BENCHMARK(BM_LoadBombDemo)->Unit(benchmark::kMicrosecond);

void BM_BombDemoTimelineFrame(benchmark::State& state) {
    useAssets();
    RefPtr<Node> node(SceneFile::loadNodeTree("demo-help-bomb.csb"));
    RefPtr<Timeline> timeline(SceneFile::loadTimeline("demo-help-bomb.csb"));
    timeline->startWithTarget(node.get());
    timeline->playFrom(0, true);
    for (auto _ : state) timeline->step(1.f / 60.f);
    timeline->stop();
}
BENCHMARK(BM_BombDemoTimelineFrame);

void BM_FireworksFrame(benchmark::State& state) {
    useAssets();
    RefPtr<ParticleSystem> ps(ParticleSystem::createWithFile("particle-fireworks.plist"));
    Renderer renderer;
    // One lifespan in (1.1 s): about as many sparks as it ever has.
    for (int i = 0; i < 66; ++i) ps->update(1.f / 60.f);
    state.counters["particles"] = ps->getParticleCount();
    for (auto _ : state) {
        ps->update(0.f);
        renderer.beginFrame();
        ps->draw(renderer, AffineTransform::IDENTITY, 255, Color3B::WHITE);
        renderer.endFrame();
        benchmark::DoNotOptimize(renderer.getCommands().data());
    }
}
BENCHMARK(BM_FireworksFrame);

}  // namespace
