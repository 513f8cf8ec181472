// Audio: PCM clips, the built-in synthesiser's output format, and the one music source.
// The device behind it is the front end's (SDL2_mixer); without one, everything is silent.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tr {

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  int channels = 2;
  std::vector<int16_t> samples;  // interleaved; made by Synthesise when the clip is note data
  // Makes the samples if they are still to be made: note data is checked when loaded but
  // synthesised only when first played, so a run without a sound device never pays for it.
  void Synthesise() {
    if (!synthesise_) return;
    auto make = std::move(synthesise_);
    synthesise_ = nullptr;
    make(*this);
  }
  void SetSynthesiser(std::function<void(AudioClip&)> make) { synthesise_ = std::move(make); }
  bool synthesised() const { return !synthesise_; }
  float Seconds() const {
    return samples.empty() ? 0.f : static_cast<float>(samples.size()) / static_cast<float>(sampleRate * channels);
  }

 private:
  std::function<void(AudioClip&)> synthesise_;
};

// What the front end supplies; a null device does nothing.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void PlayMusic(const std::shared_ptr<AudioClip>& clip, float volume) = 0;  // loops
  virtual void StopMusic() = 0;
  virtual void SetMusicVolume(float volume) = 0;
  virtual void PlaySound(const std::shared_ptr<AudioClip>& clip, float volume) = 0;
  virtual void SetPaused(bool paused) = 0;
  // Lowers the music to `level` (0..1 of its volume) for `seconds` from now, gliding down and
  // back up so that nothing clicks; an effect that must be heard plays over it. Overlapping
  // ducks last until the later end. The music source's own volume is not touched.
  virtual void DuckMusic(float /*level*/, float /*seconds*/) {}
};

class MusicSource {
 public:
  void SetDevice(AudioDevice* device) { device_ = device; }
  void SetClip(std::shared_ptr<AudioClip> clip);
  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  void Play();
  void Stop();
  void SetVolume(float volume);
  float volume() const { return volume_; }
  bool playing() const { return playing_; }

 private:
  AudioDevice* device_ = nullptr;
  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1;
  bool playing_ = false;
};

}  // namespace tr
