// Audio: PCM clips, the built-in synthesiser's output format, and the one music source.
// The device behind it is the front end's (SDL2_mixer); without one, everything is silent.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tr {

// A clip made as it is played, a block of frames at a time (a tune, from its note data). Once
// made it never changes, so any thread may read it; each reader keeps its own scratch.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // What one reader keeps from block to block (blocks read in order cost least).
  struct Reader {
    virtual ~Reader() = default;
  };
  virtual size_t frames() const = 0;       // the clip's length
  virtual size_t blockFrames() const = 0;  // frames in a block (the last one may be shorter)
  virtual std::unique_ptr<Reader> NewReader() const = 0;
  // Block `index` into `out` (room for blockFrames() interleaved frames). Only once Ready.
  virtual void RenderBlock(size_t index, int16_t* out, Reader& reader) const = 0;
  // The work a stream does once before it is read (a tune's peak), `blocks` blocks of it at a
  // time, so that it can be spread over frames; true once it is all done.
  virtual bool Ready(size_t blocks) {
    (void)blocks;
    return true;
  }
};

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  int channels = 2;
  std::vector<int16_t> samples;  // interleaved; made by Synthesise when the clip is note data

  // Note data is checked when loaded but made into sound only when played, so a run without a
  // sound device never pays for it. `make` readies the stream (`frames` long).
  void SetStream(std::function<std::shared_ptr<AudioStream>()> make, size_t frames) {
    makeStream_ = std::move(make);
    streamFrames_ = frames;
  }
  // The clip as a stream, readied now as far as it was not (null for a clip of samples only).
  // Music is played this way: a window of it at a time, never the whole tune.
  std::shared_ptr<const AudioStream> Stream() {
    ReadyStream(SIZE_MAX);
    return stream_;
  }
  // Readies the stream `blocks` blocks further (what Stream would do at once, spread over
  // frames ahead of the moment it plays); true once Stream has nothing left to do.
  bool ReadyStream(size_t blocks) {
    if (stream_ || !makeStream_) return true;
    if (!making_) making_ = makeStream_();
    if (making_ && !making_->Ready(blocks)) return false;
    stream_ = std::move(making_);
    return true;
  }
  // Makes the samples if they are still to be made (short clips, played whole: the effects).
  void Synthesise() {
    if (!samples.empty() || !makeStream_) return;
    auto stream = Stream();
    if (!stream) return;
    samples.assign(stream->frames() * static_cast<size_t>(channels), 0);
    auto reader = stream->NewReader();
    const size_t block = stream->blockFrames();
    for (size_t b = 0; b * block < stream->frames(); ++b)
      stream->RenderBlock(b, samples.data() + b * block * static_cast<size_t>(channels), *reader);
  }
  bool synthesised() const { return !samples.empty() || !makeStream_; }
  bool streamable() const { return static_cast<bool>(makeStream_); }
  float Seconds() const {
    const size_t frames = !samples.empty() ? samples.size() / static_cast<size_t>(std::max(1, channels)) : streamFrames_;
    return frames == 0 ? 0.f : static_cast<float>(frames) / static_cast<float>(sampleRate);
  }

 private:
  std::function<std::shared_ptr<AudioStream>()> makeStream_;
  std::shared_ptr<AudioStream> making_;  // made, not yet Ready
  std::shared_ptr<const AudioStream> stream_;
  size_t streamFrames_ = 0;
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
