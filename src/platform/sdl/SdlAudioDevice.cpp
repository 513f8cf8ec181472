#include "platform/sdl/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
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

int MixVolume(float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * MIX_MAX_VOLUME + 0.5f); }

// A clip ready for the mixer. Mix_QuickLoad_RAW does not copy, so the chunk keeps its samples.
struct Chunk {
  std::shared_ptr<AudioClip> clip;
  std::vector<Uint8> converted;  // when the clip's format is not the device's
  Mix_Chunk* chunk = nullptr;
};

class SdlAudioDevice : public AudioDevice {
 public:
  SdlAudioDevice(int rate, Uint16 format, int channels) : rate_(rate), format_(format), channels_(channels) {
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(1);  // effects never take the music's channel
  }
  ~SdlAudioDevice() override {
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks_) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void PlayMusic(const std::shared_ptr<AudioClip>& clip, float volume) override {
    Mix_Chunk* chunk = Prepare(clip);
    if (!chunk) return;
    Mix_Volume(kMusicChannel, MixVolume(volume));
    Mix_PlayChannel(kMusicChannel, chunk, -1);
    if (paused_) Mix_Pause(kMusicChannel);
  }
  void StopMusic() override { Mix_HaltChannel(kMusicChannel); }
  void SetMusicVolume(float volume) override { Mix_Volume(kMusicChannel, MixVolume(volume)); }
  void PlaySound(const std::shared_ptr<AudioClip>& clip, float volume) override {
    if (paused_) return;
    Mix_Chunk* chunk = Prepare(clip);
    if (!chunk) return;
    const int channel = Mix_PlayChannel(-1, chunk, 0);  // -1 when every channel is busy: dropped
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
  }
  void SetPaused(bool paused) override {
    paused_ = paused;
    if (paused)
      Mix_Pause(-1);
    else
      Mix_Resume(-1);
  }

 private:
  Mix_Chunk* Prepare(const std::shared_ptr<AudioClip>& clip) {
    if (!clip || clip->samples.empty() || clip->channels < 1 || clip->channels > 2 || clip->sampleRate <= 0) return nullptr;
    if (auto it = chunks_.find(clip.get()); it != chunks_.end()) return it->second.chunk;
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
    c.chunk = Mix_QuickLoad_RAW(raw, bytes);
    if (!c.chunk) return nullptr;
    return chunks_.emplace(clip.get(), std::move(c)).first->second.chunk;
  }
  // Frees a chunk no channel is playing (clips are few; this only bounds a runaway caller).
  void Evict() {
    for (auto it = chunks_.begin(); it != chunks_.end(); ++it) {
      bool busy = false;
      for (int ch = 0; ch < kChannels; ++ch) busy = busy || (Mix_Playing(ch) && Mix_GetChunk(ch) == it->second.chunk);
      if (!busy) {
        Mix_FreeChunk(it->second.chunk);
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
