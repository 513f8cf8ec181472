// The built-in synthesiser: renders a tune's note data to a PCM clip at load time.
//
//   {"bpm": 112, "tracks": [{"wave": "square", "volume": 0.18, "notes": "C4:1 E4:1 G4:2 R:1"}]}
//
// Notes are <name><octave>[:beats] with names C D E F G A B and # or b; R is a rest. Waves:
// sine, square, triangle, saw, noise. Each note has a short attack and release, so loops are
// click-free.
#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Audio.h"

namespace tr {

// Null (and a reason in *error) when the data is malformed.
std::shared_ptr<AudioClip> RenderTune(const nlohmann::json& tune, std::string* error, int sampleRate = 44100);

}  // namespace tr
