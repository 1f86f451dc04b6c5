#pragma once
// Hooks for the window front end. It registers itself from main() (or a static
// initialiser in the executable) before the mode is chosen:
//   driver::setWindowFrontEnd(&runWindow);           // `vexel` / `vexel play`
//   driver::setFrameTargetFactory(&makeOffscreen);   // `vexel drive --backend sdl` (Session.h)
// Without them `vexel play` runs the driver and `--backend sdl` is refused.

#include "driver/Options.h"

namespace driver {

// Runs the game in a window until it closes; returns the exit status.
using WindowFrontEnd = int (*)(const Options& options);
void setWindowFrontEnd(WindowFrontEnd frontEnd);
WindowFrontEnd windowFrontEnd();

}  // namespace driver
