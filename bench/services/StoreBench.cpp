// Cost of saving the game: setStringForKey of a ~120-character saved-game text into a
// record of 20 entries, with the side-file write, the token and the settings flush.
// The directory is under /tmp by default; VEXEL_BENCH_DIR picks another disk.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/FileUtils.h"
#include "engine/SettingsStore.h"
#include "services/InfoUtils.h"

namespace {

std::string makeDir() {
    const char* base = std::getenv("VEXEL_BENCH_DIR");
    std::string tmpl = std::string(base ? base : "/tmp") + "/vexel-bench-XXXXXX";
    const char* p = ::mkdtemp(&tmpl[0]);
    return p ? std::string(p) + "/" : std::string();
}

std::string savedGame(int64_t n) {
    std::string t = std::to_string(n) + "|";
    for (int i = 0; t.size() < 120; ++i) t += std::to_string((n + i) % 8 + 1) + (i % 2 ? "|" : ",");
    return t;
}

void BM_SaveGame(benchmark::State& state) {
    const bool sync = state.range(0) != 0;
    const std::string dir = makeDir();
    engine::FileUtils::getInstance()->setWritableDirectory(dir);
    InfoUtils::destroyInstance();
    engine::SettingsStore::destroyInstance();
    InfoUtils* store = InfoUtils::getInstance();
    engine::FileUtils::setSyncWrites(false);
    for (int i = 0; i < 19; ++i)
        store->setStringForKey("Game", "KEY-" + std::to_string(i) + "-7AD1-4F07-B3EE-2EF57E32FFD5", std::to_string(i * 1000));
    engine::FileUtils::setSyncWrites(sync);

    int64_t n = 0;
    for (auto _ : state) {
        if (!store->setStringForKey("Game", "B623EC36-9B7F-48E7-B191-FAEDFA71F722", savedGame(++n)))
            state.SkipWithError("write failed");
    }
    state.SetLabel(sync ? "with fsync" : "without fsync");
    engine::FileUtils::setSyncWrites(true);
    InfoUtils::destroyInstance();
    engine::SettingsStore::destroyInstance();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace

BENCHMARK(BM_SaveGame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
