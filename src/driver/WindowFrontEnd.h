#pragma once
// The SDL window front end, the program on the desktop (`vexel play`) and on a phone
// (the Android library's SDL_main), and the off-screen target of `--backend sdl`.
// installSdlFrontEnd() registers both with the driver's hooks.

#include "driver/Options.h"

namespace driver {

void installSdlFrontEnd();

// Runs the game in an SDL window until it closes; returns the exit status. Without
// --data-dir the records live in SDL's per-user folder, without --lang the language is
// SDL's preferred one (the environment's rule where SDL has none); options.fullscreen
// (a phone) takes the display's size unless --frame was given.
int runSdlWindow(const Options& options);

}  // namespace driver
