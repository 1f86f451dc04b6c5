#pragma once
// The desktop's sound goes through SDL to ALSA, whose library writes its complaints (no
// default device, a missing configuration) to standard error; a machine without sound
// should simply play none. Only the desktop build has this: a phone's SDL has no ALSA.

namespace engine {

void silenceAlsaMessages();

}  // namespace engine
