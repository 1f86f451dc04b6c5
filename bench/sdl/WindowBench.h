#pragma once
// What the benchmarks of the real window share: opening it, the process's processor
// time, and ending its loop from a timer.
#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/sdl/SdlWindow.h"

namespace bench {

// Processor time of the whole process (all threads), in seconds.
inline double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The window, or nullptr after one line on standard error that names the program.
inline std::unique_ptr<engine::SdlWindow> openWindow(const char* program, const engine::WindowConfig& config) {
    std::string error;
    std::unique_ptr<engine::SdlWindow> window = engine::SdlWindow::open(config, &error);
    if (!window) std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return window;
}

// The optional frame size (WIDTHxHEIGHT) and renderer (gl|gles2) at argv[at] and
// argv[at + 1], as `vexel play --frame --renderer` take them; false after one line on
// standard error.
inline bool frameAndRenderer(const char* program, int argc, char** argv, int at, engine::WindowConfig& config) {
    if (argc > at && std::sscanf(argv[at], "%dx%d", &config.frameWidth, &config.frameHeight) != 2) {
        std::fprintf(stderr, "%s: the frame size is WIDTHxHEIGHT, not %s\n", program, argv[at]);
        return false;
    }
    if (argc > at + 1) {
        const char* driver = engine::rendererDriverName(argv[at + 1]);
        if (!driver) {
            std::fprintf(stderr, "%s: the renderer is gl or gles2, not %s\n", program, argv[at + 1]);
            return false;
        }
        config.renderer = driver;
    }
    return true;
}

// Asks the window's loop to end; safe from a timer's thread.
inline void endLoop() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

}  // namespace bench
