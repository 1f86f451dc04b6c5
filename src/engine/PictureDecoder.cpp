/*
 * Keeps one process-wide decoder pointer, null until set; the installer keeps ownership.
 */
#include "engine/PictureDecoder.h"

namespace engine {

namespace {
PictureDecoder* g_current = nullptr;
}

PictureDecoder* PictureDecoder::current() { return g_current; }
void PictureDecoder::setCurrent(PictureDecoder* decoder) { g_current = decoder; }

}  // namespace engine
