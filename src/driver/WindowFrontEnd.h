#pragma once
// The desktop window front end and the off-screen target of `--backend sdl`, both on
// the SDL back end. installSdlFrontEnd() registers them with the driver's hooks.

namespace driver {

void installSdlFrontEnd();

}  // namespace driver
