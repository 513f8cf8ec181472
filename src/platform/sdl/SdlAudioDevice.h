// The sound device on SDL2_mixer: the mixer's music hook plays the looping music, made as it plays
// (a second of it at a time, never the whole tune); the channels play sound effects (a busy mixer
// drops a new effect rather than wait), straight from their PCM (converted once when their format
// differs from the device's). The music is mixed about 8 dB below the effects and can be ducked
// under them.
#pragma once
#include <memory>

#include "platform/Audio.h"

namespace tr::sdl {

// Null and at most one log line (a warning) when there is no sound device; the game then runs
// silent.
std::unique_ptr<AudioDevice> OpenAudioDevice();

}  // namespace tr::sdl
