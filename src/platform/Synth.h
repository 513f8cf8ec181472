// The built-in synthesiser: turns a tune's note data into a PCM clip.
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

// Null (and a reason in *error) when the data is malformed. The samples are made at once.
std::shared_ptr<AudioClip> RenderTune(const nlohmann::json& tune, std::string* error, int sampleRate = 44100);
// The same check, but nothing is made yet: the clip's Stream readies it to be made a second at a
// time as it plays (music), its Synthesise makes the samples whole (effects). Both give the same
// samples.
std::shared_ptr<AudioClip> LoadTune(const nlohmann::json& tune, std::string* error, int sampleRate = 44100);

}  // namespace tr
