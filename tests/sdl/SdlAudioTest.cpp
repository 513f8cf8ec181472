// The sound device: CI has none, and the game must carry on silent without fuss.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Log.h"
#include "platform/Synth.h"
#include "platform/sdl/SdlAudioDevice.h"

namespace tr::sdl {
namespace {

std::shared_ptr<AudioClip> Beep(int rate, int channels) {
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = rate;
  clip->channels = channels;
  clip->samples.assign(static_cast<size_t>(rate * channels / 10), 0);
  for (size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = static_cast<int16_t>((i / 50) % 2 ? 3000 : -3000);
  return clip;
}

// Whatever this machine has (CI: nothing, SDL_AUDIODRIVER unset): a device or null, at most one
// warning, never a crash.
TEST(AudioDeviceTest, OpensOrSaysOnceThatThereIsNone) {
  Log::TakeCaptured();
  Log::SetCapture(true);
  auto device = OpenAudioDevice();
  Log::SetCapture(false);
  const auto lines = Log::TakeCaptured();
  if (device) {
    EXPECT_TRUE(lines.empty());
    device->PlaySound(Beep(44100, 2), 0.1f);
  } else {
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("playing silent"), std::string::npos);
  }
}

// The dummy driver is a device that plays into nothing: every call must be safe with any clip.
TEST(AudioDeviceTest, PlaysMusicAndEffectsOfAnyFormat) {
  const char* old = std::getenv("SDL_AUDIODRIVER");
  const std::string saved = old ? old : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto device = OpenAudioDevice();
  if (old)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  ASSERT_NE(device, nullptr);

  std::string error;
  auto tune = RenderTune(nlohmann::json::parse(R"({"tracks": [{"wave": "square", "notes": "C4 E4 G4"}]})"), &error);
  ASSERT_NE(tune, nullptr);
  device->PlayMusic(tune, 0.5f);
  device->SetMusicVolume(2.f);   // clamped
  device->SetMusicVolume(-1.f);  // clamped
  device->PlayMusic(tune, 1.f);  // the same clip again restarts it
  device->PlaySound(Beep(22050, 1), 1.f);  // converted to the device's format
  device->PlaySound(Beep(48000, 2), 0.3f);
  for (int i = 0; i < 40; ++i) device->PlaySound(Beep(44100, 2), 0.2f);  // more than there are channels: dropped
  device->PlaySound(std::make_shared<AudioClip>(), 1.f);  // empty
  device->PlaySound(nullptr, 1.f);
  auto odd = Beep(44100, 2);
  odd->channels = 7;
  device->PlaySound(odd, 1.f);
  device->SetPaused(true);
  device->PlaySound(Beep(44100, 2), 1.f);
  device->SetPaused(false);
  device->StopMusic();
  device->StopMusic();
}

}  // namespace
}  // namespace tr::sdl
