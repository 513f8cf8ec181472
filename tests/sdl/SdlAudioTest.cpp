// The sound device: CI has none, and the game must carry on silent without fuss.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <unistd.h>

#include "platform/Audio.h"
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


// Sets an environment variable for the life of the object.
class Env {
 public:
  Env(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~Env() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Through the disk driver, which writes the mix to a file (here about twenty times faster than
// real time): the music sits 8 dB under its volume, and a duck lowers it by half for its length,
// then lets it glide back.
TEST(AudioDeviceTest, MusicIsMixedLowerAndDucksUnderAnEffect) {
  const auto file = std::filesystem::temp_directory_path() / ("tile-rescue-duck-" + std::to_string(::getpid()) + ".raw");
  auto size = [&] {
    std::error_code ec;
    auto n = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<size_t>(n);
  };
  auto waitFor = [&](size_t bytes) {
    for (int i = 0; i < 500 && size() < bytes; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  constexpr size_t kSecond = 44100 * 2 * sizeof(int16_t);
  std::vector<int16_t> pcm;
  {
    Env driver("SDL_AUDIODRIVER", "disk"), out("SDL_DISKAUDIOFILE", file.string()), delay("SDL_DISKAUDIODELAY", "1");
    auto device = OpenAudioDevice();
    ASSERT_NE(device, nullptr);
    auto tone = std::make_shared<AudioClip>();  // a square wave of amplitude 16000, one second
    tone->samples.resize(44100 * 2);
    for (size_t i = 0; i < tone->samples.size(); ++i) tone->samples[i] = (i / 100) % 2 ? 16000 : -16000;
    device->PlayMusic(tone, 1.f);
    waitFor(size() + kSecond / 2);  // some undisturbed music first
    device->DuckMusic(0.5f, 0.5f);
    waitFor(size() + 2 * kSecond);
    device.reset();
    pcm.resize(size() / sizeof(int16_t));
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * sizeof(int16_t)));
  }
  std::filesystem::remove(file);
  // The loudest sample of each 10 ms block (left channel).
  std::vector<int> peaks;
  for (size_t b = 0; (b + 1) * 441 * 2 <= pcm.size(); ++b) {
    int p = 0;
    for (size_t i = b * 441 * 2; i < (b + 1) * 441 * 2; i += 2) p = std::max(p, std::abs(static_cast<int>(pcm[i])));
    peaks.push_back(p);
  }
  const int full = 6400;  // 16000 at volume 1, mixed 8 dB down
  size_t start = 0;  // the file begins with the silence before the music
  while (start < peaks.size() && peaks[start] < 100) ++start;
  ASSERT_LT(start + 20, peaks.size());
  EXPECT_NEAR(peaks[start + 10], full, 200) << "mixed lower";
  size_t duck = start;
  while (duck < peaks.size() && peaks[duck] > full * 3 / 4) ++duck;
  ASSERT_LT(duck + 95, peaks.size()) << "ducked";
  EXPECT_NEAR(peaks[duck + 10], full / 2, 200) << "half the level while it lasts";
  EXPECT_NEAR(peaks[duck + 45], full / 2, 200);
  EXPECT_NEAR(peaks[duck + 90], full, 200) << "back to full after the glide";
}

}  // namespace
}  // namespace tr::sdl
