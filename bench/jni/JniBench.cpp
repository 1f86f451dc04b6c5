// Cost of the bridge's per-call look-up and of a report's trip to the game thread.

#include <benchmark/benchmark.h>

#include "engine/FrameLoop.h"
#include "engine/Scheduler.h"
#include "services/JavaBridge.h"
#include "services/VideoAds.h"
#include "services/desktop/DesktopJava.h"

namespace {

bool startJava() {
    DesktopJava::Options o;
    o.driverMode = true;
    o.videoReady = true;
    static bool ok = DesktopJava::start(VEXEL_DESKTOP_JAR_FILE, o);
    javabridge::setCallLogEnabled(false);  // the log would grow by one entry per call
    return ok;
}

// Class and method looked up, called, and the answer converted from UTF-16.
void BM_IsReadyCall(benchmark::State& state) {
    if (!startJava()) {
        state.SkipWithError("no JVM");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(VideoAds::isReady());
}
BENCHMARK(BM_IsReadyCall);

void BM_MissingMethodFallback(benchmark::State& state) {
    if (!startJava()) {
        state.SkipWithError("no JVM");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(javabridge::callVoid("noSuchMethod"));
}
BENCHMARK(BM_MissingMethodFallback);

void BM_ShareTextToUtf16AndBack(benchmark::State& state) {
    const std::string text = "I scored 12345 in Vexel \xF0\x9F\x8E\xB2 https://vexelgames.com/vexel";
    for (auto _ : state) benchmark::DoNotOptimize(javabridge::utf16ToUtf8(javabridge::utf8ToUtf16(text)));
}
BENCHMARK(BM_ShareTextToUtf16AndBack);

// A reward report queued for the game thread and delivered by the next frame.
void BM_RewardToGameThread(benchmark::State& state) {
    engine::FrameLoop* d = engine::FrameLoop::getInstance();
    for (auto _ : state) {
        javabridge::postVideoReward();
        d->getScheduler()->runPendingFunctions();
    }
}
BENCHMARK(BM_RewardToGameThread);

}  // namespace
