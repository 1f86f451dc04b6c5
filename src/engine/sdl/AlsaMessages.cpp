/*
 * Replaces ALSA's error handler with one that drops each message unread.
 */
#include "engine/sdl/AlsaMessages.h"

#include <alsa/asoundlib.h>

namespace engine {
namespace {

void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void silenceAlsaMessages() { snd_lib_error_set_handler(quietAlsa); }

}  // namespace engine
