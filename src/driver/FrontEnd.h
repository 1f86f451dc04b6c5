#pragma once
// Hooks for the window front end. It registers itself from main() (or a static
// initialiser in the executable) before the mode is chosen:
//   driver::setWindowFrontEnd(&runWindow);           // `vexel` / `vexel play`
//   driver::setFrameTargetFactory(&makeOffscreen);   // `vexel drive --backend sdl` (Session.h)
// Without them `vexel play` runs the driver and `--backend sdl` is refused.
//
// A window front end builds its own driver::Session (Session.h) from the options,
// hands it the window's back end and sound player (useRenderBackend, useAudioPlayer),
// launches it, then runs the loop: input to the frame loop's event dispatcher, real
// time as dt to FrameLoop::step, minimise/restore to enterBackground/enterForeground.
// Options::windowScale and Options::quitAfterFrames (--scale, --frames) are its own.

#include "driver/Options.h"

namespace driver {

// Runs the game in a window until it closes; returns the exit status.
using WindowFrontEnd = int (*)(const Options& options);
void setWindowFrontEnd(WindowFrontEnd frontEnd);
WindowFrontEnd windowFrontEnd();

}  // namespace driver
