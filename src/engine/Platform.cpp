/*
 * Answers what the engine asks of the operating system: time, processor clock, random bits and
 * language. Each query first looks at a replacement kept in this file's globals and turns to the
 * system only when that is empty. Only the random values sit behind a mutex, so the other setters
 * must not run while another thread reads.
 */
#include "engine/Platform.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <mutex>

namespace engine::platform {
namespace {

std::function<int64_t()> g_timeFn;
std::function<int64_t()> g_clockFn;
std::mutex g_randomMutex;
std::deque<uint32_t> g_randomValues;
std::string g_language;

}  // namespace

int64_t currentTime() {
    if (g_timeFn) return g_timeFn();
    return static_cast<int64_t>(std::time(nullptr));
}

void setCurrentTimeFunction(std::function<int64_t()> fn) { g_timeFn = std::move(fn); }

int64_t processorClock() {
    if (g_clockFn) return g_clockFn();
    // clock() is in CLOCKS_PER_SEC, which POSIX fixes at 1000000.
    return static_cast<int64_t>(std::clock()) * (1000000 / CLOCKS_PER_SEC);
}

void setProcessorClockFunction(std::function<int64_t()> fn) { g_clockFn = std::move(fn); }

// Yields 0 when the device cannot be opened or read, which a caller cannot tell from a genuine 0.
// The lock covers the injected queue, not the file read.
uint32_t readRandomSource() {
    {
        std::lock_guard<std::mutex> lock(g_randomMutex);
        if (!g_randomValues.empty()) {
            uint32_t v = g_randomValues.front();
            g_randomValues.pop_front();
            return v;
        }
    }
    uint32_t v = 0;
    if (FILE* f = std::fopen("/dev/urandom", "rb")) {
        if (std::fread(&v, sizeof v, 1, f) != 1) v = 0;
        std::fclose(f);
    }
    return v;
}

void setRandomSourceValues(std::vector<uint32_t> values) {
    std::lock_guard<std::mutex> lock(g_randomMutex);
    g_randomValues.assign(values.begin(), values.end());
}

std::string deviceLanguage() {
    if (!g_language.empty()) return g_language;
    // The first variable that is set, non-empty and neither C nor POSIX decides; later ones are
    // not consulted.
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v && std::string(v) != "C" && std::string(v) != "POSIX") {
            std::string s(v);
            // "zh_CN.UTF-8" -> "zh-CN"; LANGUAGE may hold a list "zh_CN:en".
            s = s.substr(0, s.find_first_of(":.@"));
            for (char& c : s) if (c == '_') c = '-';
            return s;
        }
    }
    return "en";
}

void setDeviceLanguage(std::string code) { g_language = std::move(code); }

}  // namespace engine::platform
