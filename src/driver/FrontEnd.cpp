/*
 * Keeps one process-wide window front end pointer, null until set; setting again replaces it.
 */
#include "driver/FrontEnd.h"

namespace driver {
namespace {

WindowFrontEnd g_window = nullptr;

}  // namespace

void setWindowFrontEnd(WindowFrontEnd frontEnd) { g_window = frontEnd; }
WindowFrontEnd windowFrontEnd() { return g_window; }

}  // namespace driver
