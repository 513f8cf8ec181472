// A tune (assets/music/*.json) as the game loads it: bytes through the JSON reader, LoadTune's
// check, then the synthesiser (at the lowest sample rate, to keep each run short). Whatever the
// bytes, nothing may crash, a refused tune must say why, and an accepted one must make a whole
// stereo clip no longer than a tune may be.
#include <string>

#include "FuzzSupport.h"
#include "platform/JsonText.h"
#include "platform/Synth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int kRate = 8000;
  const nlohmann::json j = tr::ParseJsonText(tr::fuzz::AsText(data, size));
  if (j.is_discarded()) return 0;
  std::string error;
  auto clip = tr::LoadTune(j, &error, kRate);
  if (!clip) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  clip->Synthesise();
  FUZZ_CHECK(clip->channels == 2 && clip->sampleRate == kRate);
  FUZZ_CHECK(clip->samples.size() % 2 == 0);
  FUZZ_CHECK(clip->samples.size() <= static_cast<size_t>(180 + 1) * kRate * 2);
  return 0;
}
