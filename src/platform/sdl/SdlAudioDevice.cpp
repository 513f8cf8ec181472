#include "platform/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "platform/Log.h"

namespace tr::sdl {

namespace {

constexpr int kRate = 44100;
constexpr int kMusicChannel = 0;
constexpr int kChannels = 16;  // one for music, the rest for effects
constexpr size_t kMaxChunks = 64;
// The music sits this much below the effects in the mix (about -8 dB), whatever volume the game
// gives it: effects are short and must stand out over a tune that never stops.
constexpr float kMusicBus = 0.4f;
// How fast a duck glides: down within a few milliseconds (before the effect's attack is over),
// back up over a fifth of a second.
constexpr float kDuckDownSeconds = 0.008f;
constexpr float kDuckUpSeconds = 0.2f;

int MixVolume(float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f); }

// The music channel's duck, run by the mixer on its own thread. The game thread only sets the
// level and the frame the duck ends at; the audio thread alone counts frames and moves the gain.
struct Duck {
  std::atomic<uint64_t> mixed{0};  // frames the music channel has been through
  std::atomic<uint64_t> until{0};  // duck while mixed < until
  std::atomic<float> level{1};
  float gain = 1;  // audio thread only
  int rate = kRate;
  int channels = 2;

  static void Apply(int /*channel*/, void* stream, int len, void* self) {
    auto* d = static_cast<Duck*>(self);
    auto* s = static_cast<int16_t*>(stream);
    const size_t frames = static_cast<size_t>(len) / sizeof(int16_t) / static_cast<size_t>(d->channels);
    const uint64_t start = d->mixed.load(std::memory_order_relaxed);
    const uint64_t until = d->until.load(std::memory_order_acquire);
    const float low = d->level.load(std::memory_order_relaxed);
    const float down = 1.f / (kDuckDownSeconds * static_cast<float>(d->rate));
    const float up = 1.f / (kDuckUpSeconds * static_cast<float>(d->rate));
    for (size_t i = 0; i < frames; ++i) {
      const float target = start + i < until ? low : 1.f;
      d->gain = d->gain > target ? std::max(target, d->gain - down) : std::min(target, d->gain + up);
      if (d->gain >= 1.f) continue;
      for (int c = 0; c < d->channels; ++c) {
        int16_t& x = s[i * static_cast<size_t>(d->channels) + static_cast<size_t>(c)];
        x = static_cast<int16_t>(static_cast<float>(x) * d->gain);
      }
    }
    d->mixed.store(start + frames, std::memory_order_relaxed);
  }
};

// The music as the mixer's hook plays it: the clip's stream a block at a time (or its samples),
// looping. The audio thread alone reads and moves it while it is hooked; the game thread swaps
// it through Mix_HookMusic, which waits for a running mix to finish.
struct MusicStream {
  std::shared_ptr<const AudioStream> stream;  // or, for a clip of samples only:
  std::shared_ptr<AudioClip> clip;
  size_t frames = 0;    // of the clip
  size_t position = 0;  // the next frame to play, within the clip
  size_t block = SIZE_MAX;
  std::vector<int16_t> blockSamples;
  std::unique_ptr<AudioStream::Reader> reader;
  std::vector<int16_t> out;

  // `count` frames from the position on, wrapping at the end, into `to` (stereo).
  void Read(int16_t* to, size_t count) {
    while (count > 0) {
      size_t n = 0;
      if (stream) {
        const size_t perBlock = stream->blockFrames();
        const size_t b = position / perBlock;
        if (b != block) {
          blockSamples.resize(perBlock * 2);
          stream->RenderBlock(b, blockSamples.data(), *reader);
          block = b;
        }
        const size_t inBlock = position - b * perBlock;
        n = std::min({count, perBlock - inBlock, frames - position});
        std::memcpy(to, blockSamples.data() + inBlock * 2, n * 2 * sizeof(int16_t));
      } else {
        n = std::min(count, frames - position);
        std::memcpy(to, clip->samples.data() + position * 2, n * 2 * sizeof(int16_t));
      }
      to += n * 2;
      count -= n;
      position += n;
      if (position >= frames) position = 0;
    }
  }
};

struct ChunkFree {
  void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};

// A clip ready for the mixer. Mix_QuickLoad_RAW does not copy, so the chunk keeps its samples
// (declared after them: it goes first).
struct Chunk {
  std::shared_ptr<AudioClip> clip;
  std::vector<Uint8> converted;  // when the clip's format is not the device's
  std::unique_ptr<Mix_Chunk, ChunkFree> chunk;
};

class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice(int rate, Uint16 format, int channels) : rate_(rate), format_(format), channels_(channels) {
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(1);  // effects never take the music's channel
    duck_.rate = rate;
    duck_.channels = channels;
  }
  ~SdlAudioDevice() override {
    Mix_HaltChannel(-1);
    Unhook();
    chunks_.clear();  // before the mixer closes
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void PlayMusic(const std::shared_ptr<AudioClip>& clip, float volume) override {
    StopMusic();
    musicVolume_.store(MixVolume(volume * kMusicBus), std::memory_order_relaxed);
    if (Stream(clip)) return;
    // A clip the device cannot take as it is (another rate or channel count) is converted whole
    // and played on the music's channel.
    Mix_Chunk* chunk = Prepare(clip);
    if (!chunk) return;
    Mix_Volume(kMusicChannel, MixVolume(volume * kMusicBus));
    Mix_PlayChannel(kMusicChannel, chunk, -1);
    // The mixer drops a channel's effects whenever the channel stops or plays anew.
    if (format_ == AUDIO_S16SYS) {
      Mix_UnregisterEffect(kMusicChannel, &Duck::Apply);
      Mix_RegisterEffect(kMusicChannel, &Duck::Apply, nullptr, &duck_);
    }
    if (paused_) Mix_Pause(kMusicChannel);
  }
  void StopMusic() override {
    Mix_HaltChannel(kMusicChannel);
    Unhook();
  }
  void SetMusicVolume(float volume) override {
    Mix_Volume(kMusicChannel, MixVolume(volume * kMusicBus));
    musicVolume_.store(MixVolume(volume * kMusicBus), std::memory_order_relaxed);
  }
  void DuckMusic(float level, float seconds) override {
    if (!(seconds > 0)) return;
    duck_.level.store(std::clamp(level, 0.f, 1.f), std::memory_order_relaxed);
    const uint64_t end = duck_.mixed.load(std::memory_order_relaxed) + static_cast<uint64_t>(seconds * static_cast<float>(rate_));
    if (end > duck_.until.load(std::memory_order_relaxed)) duck_.until.store(end, std::memory_order_release);
  }
  void PlaySound(const std::shared_ptr<AudioClip>& clip, float volume) override {
    if (paused_) return;
    Mix_Chunk* chunk = Prepare(clip);
    if (!chunk) return;
    const int channel = Mix_PlayChannel(-1, chunk, 0);  // -1 when every channel is busy: dropped
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
  }
  void SetPaused(bool paused) override {
    paused_ = paused;
    musicPaused_.store(paused, std::memory_order_relaxed);
    if (paused)
      Mix_Pause(-1);
    else
      Mix_Resume(-1);
  }

 private:
  // Hooks the clip into the mixer as a stream; false when it cannot be played that way.
  bool Stream(const std::shared_ptr<AudioClip>& clip) {
    if (!clip || clip->sampleRate != rate_ || clip->channels != 2 || channels_ != 2 || format_ != AUDIO_S16SYS) return false;
    auto music = std::make_unique<MusicStream>();
    if (!clip->samples.empty()) {
      music->clip = clip;
      music->frames = clip->samples.size() / 2;
    } else if (auto stream = clip->Stream()) {
      music->stream = std::move(stream);
      music->frames = music->stream->frames();
      music->reader = music->stream->NewReader();
    }
    if (music->frames == 0) return false;
    music_ = std::move(music);  // unhooked (StopMusic ran): the audio thread reads nothing of it
    Mix_HookMusic(&SdlAudioDevice::Fill, this);
    return true;
  }
  void Unhook() {
    if (!music_) return;
    Mix_HookMusic(nullptr, nullptr);  // returns once no mix is using the stream
    music_.reset();
  }
  // The mixer's music hook, on the audio thread. It runs before the channels are added, on
  // silence, so mixing the music in here at its volume gives what its own channel would.
  static void Fill(void* self, Uint8* stream, int len) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    if (!device || !device->music_ || len <= 0 || device->musicPaused_.load(std::memory_order_relaxed)) return;
    MusicStream& music = *device->music_;
    const size_t frames = static_cast<size_t>(len) / (2 * sizeof(int16_t));
    music.out.resize(frames * 2);
    music.Read(music.out.data(), frames);
    const int bytes = static_cast<int>(frames * 2 * sizeof(int16_t));
    Duck::Apply(kMusicChannel, music.out.data(), bytes, &device->duck_);
    SDL_MixAudioFormat(stream, reinterpret_cast<const Uint8*>(music.out.data()), AUDIO_S16SYS, static_cast<Uint32>(bytes),
                       device->musicVolume_.load(std::memory_order_relaxed));
  }

  Mix_Chunk* Prepare(const std::shared_ptr<AudioClip>& clip) {
    if (clip) clip->Synthesise();
    if (!clip || clip->samples.empty() || clip->channels < 1 || clip->channels > 2 || clip->sampleRate <= 0) return nullptr;
    if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk.get();
    if (chunks_.size() >= kMaxChunks) Evict();
    Chunk c;
    c.clip = clip;
    auto* raw = reinterpret_cast<Uint8*>(clip->samples.data());
    Uint32 bytes = static_cast<Uint32>(clip->samples.size() * sizeof(int16_t));
    if (clip->sampleRate != rate_ || clip->channels != channels_ || format_ != AUDIO_S16SYS) {
      SDL_AudioCVT cvt;
      if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels), clip->sampleRate, format_,
                            static_cast<Uint8>(channels_), rate_) < 0)
        return nullptr;
      cvt.len = static_cast<int>(bytes);
      c.converted.resize(static_cast<size_t>(bytes) * static_cast<size_t>(std::max(1, cvt.len_mult)));
      std::memcpy(c.converted.data(), raw, bytes);
      cvt.buf = c.converted.data();
      if (SDL_ConvertAudio(&cvt) != 0) return nullptr;
      c.converted.resize(static_cast<size_t>(cvt.len_cvt));
      raw = c.converted.data();
      bytes = static_cast<Uint32>(c.converted.size());
    }
    c.chunk.reset(Mix_QuickLoad_RAW(raw, bytes));
    if (!c.chunk) return nullptr;
    return chunks_.emplace(clip.get(), std::move(c)).first->second.chunk.get();
  }
  // Frees a chunk no channel is playing (clips are few; this only bounds a runaway caller).
  void Evict() {
    for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
      bool busy = false;
      for (int ch = 0; ch < kChannels; ++ch) busy = busy || (Mix_Playing(ch) && Mix_GetChunk(ch) == it->second.chunk.get());
      if (!busy) {
        chunks_.erase(it);
        return;
      }
    }
  }

  int rate_;
  Uint16 format_;
  int channels_;
  bool paused_ = false;
  std::map<const AudioClip*, Chunk> chunks_;
  Duck duck_;
  std::unique_ptr<MusicStream> music_;
  std::atomic<int> musicVolume_{0};
  std::atomic<bool> musicPaused_{false};
};

// A Linux machine without sound cards and without a sound server (a container, CI): asking SDL
// anyway only makes the ALSA library print a screenful of errors before it fails.
bool NothingToPlayOn() {
#if defined(__linux__) && !defined(__ANDROID__)
  if (SDL_getenv("SDL_AUDIODRIVER") || SDL_getenv("PULSE_SERVER")) return false;
  std::error_code ec;
  if (std::filesystem::exists("/dev/snd", ec)) return false;
  if (const char* run = SDL_getenv("XDG_RUNTIME_DIR")) {
    const std::filesystem::path dir(run);
    if (std::filesystem::exists(dir / "pulse" / "native", ec) || std::filesystem::exists(dir / "pipewire-0", ec)) return false;
  }
  return true;
#else
  return false;
#endif
}

}  // namespace

std::unique_ptr<AudioDevice> OpenAudioDevice() {
  if (NothingToPlayOn()) {
    Log::Warning("no sound device (no sound card or sound server): playing silent");
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("no sound device (") + SDL_GetError() + "): playing silent");
    return nullptr;
  }
  // No format changes allowed: SDL converts to the hardware, so the mixer runs at the clips' format.
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    Log::Warning(std::string("no sound device (") + Mix_GetError() + "): playing silent");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  int rate = kRate, channels = 2;
  Uint16 format = AUDIO_S16SYS;
  Mix_QuerySpec(&rate, &format, &channels);
  return std::make_unique<SdlAudioDevice>(rate, format, channels);
}

}  // namespace tr::sdl
