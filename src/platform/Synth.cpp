// The synthesiser renders every track into one float stereo buffer, then converts to int16.
//
// Track keys besides "wave", "volume" and "notes" (all optional):
//   "pan" -1..1, "attack"/"decay"/"release" seconds, "sustain" level 0..1, "cutoff" Hz of the
//   low-pass (square and saw have a gentle default so they are not harsh), "repeat" count.
// "notes" is one string or an array of strings (one bar a string reads best).
// A note's envelope ends inside the note, so a tune is exactly its beats long and loops cleanly.
// For noise, the note's pitch sets the brightness: low notes thump, high notes hiss.
#include "platform/Synth.h"

#include "platform/Audio.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tr {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxSeconds = 180;  // a longer tune is a typo in the data, not a tune
constexpr float kPeak = 0.89f;       // headroom left after normalising

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Note {
  double freq = 0;  // 0: rest
  double beats = 1;
};

struct Track {
  Wave wave = Wave::Square;
  float volume = 0.2f;
  float pan = 0;
  double attack = 0.01, decay = 0.08, sustain = 0.75, release = 0.04;
  double cutoff = 0;  // 0: none
  std::vector<Note> notes;
};

std::shared_ptr<AudioClip> Reject(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return nullptr;
}

bool Why(std::string* why, std::string reason) {
  *why = std::move(reason);
  return false;
}

bool ParseWave(std::string_view s, Wave* w) {
  static constexpr std::pair<std::string_view, Wave> kWaves[] = {
      {"sine", Wave::Sine}, {"square", Wave::Square}, {"triangle", Wave::Triangle}, {"saw", Wave::Saw}, {"noise", Wave::Noise}};
  for (auto& [name, wave] : kWaves)
    if (s == name) {
      *w = wave;
      return true;
    }
  return false;
}

// "C#4", "Bb3", "R": frequency (0 for a rest). False when the token is no note.
bool ParsePitch(std::string_view s, double* freq) {
  if (s == "R" || s == "r") {
    *freq = 0;
    return true;
  }
  if (s.size() < 2) return false;
  static constexpr int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  char n = s[0];
  if (n < 'A' || n > 'G') return false;
  int semi = kSemis[n - 'A'];
  size_t i = 1;
  if (s[i] == '#') {
    ++semi;
    ++i;
  } else if (s[i] == 'b') {
    --semi;
    ++i;
  }
  if (i + 1 != s.size() || s[i] < '0' || s[i] > '9') return false;
  int octave = s[i] - '0';
  int midi = 12 * (octave + 1) + semi;
  *freq = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  return true;
}

bool ParseNotes(std::string_view text, std::vector<Note>* out, std::string* why) {
  size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '|')) ++pos;
    if (pos >= text.size()) break;
    size_t end = pos;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' && text[end] != '|') ++end;
    std::string_view tok = text.substr(pos, end - pos);
    pos = end;
    Note note;
    size_t colon = tok.find(':');
    if (!ParsePitch(tok.substr(0, colon), &note.freq)) {
      *why = "bad note '" + std::string(tok) + "'";
      return false;
    }
    if (colon != std::string_view::npos) {
      std::string_view b = tok.substr(colon + 1);
      auto [ptr, ec] = std::from_chars(b.data(), b.data() + b.size(), note.beats);
      if (ec != std::errc() || ptr != b.data() + b.size() || !(note.beats > 0) || note.beats > 64) {
        *why = "bad length in '" + std::string(tok) + "'";
        return false;
      }
    }
    out->push_back(note);
  }
  return true;
}

bool ReadNumber(const nlohmann::json& t, const char* key, double lo, double hi, double* out, std::string* why) {
  if (!t.contains(key)) return true;
  const auto& v = t[key];
  if (!v.is_number() || !(v.get<double>() >= lo && v.get<double>() <= hi)) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "'%s' must be a number from %g to %g", key, lo, hi);
    return Why(why, buf);
  }
  *out = v.get<double>();
  return true;
}

bool ParseTrack(const nlohmann::json& t, Track* tr, std::string* why) {
  if (!t.is_object()) return Why(why, "is not an object");
  if (t.contains("wave")) {
    if (!t["wave"].is_string() || !ParseWave(t["wave"].get<std::string>(), &tr->wave))
      return Why(why, "unknown wave (sine, square, triangle, saw or noise)");
  }
  switch (tr->wave) {
    case Wave::Square: tr->cutoff = 2600; break;
    case Wave::Saw: tr->cutoff = 3200; break;
    case Wave::Noise: tr->attack = 0.001, tr->decay = 0.09, tr->sustain = 0, tr->release = 0.02; break;
    default: break;
  }
  double volume = tr->volume, pan = 0, repeat = 1;
  if (!ReadNumber(t, "volume", 0, 1, &volume, why) || !ReadNumber(t, "pan", -1, 1, &pan, why) ||
      !ReadNumber(t, "attack", 0, 10, &tr->attack, why) || !ReadNumber(t, "decay", 0, 10, &tr->decay, why) ||
      !ReadNumber(t, "sustain", 0, 1, &tr->sustain, why) || !ReadNumber(t, "release", 0, 10, &tr->release, why) ||
      !ReadNumber(t, "cutoff", 0, 30000, &tr->cutoff, why) || !ReadNumber(t, "repeat", 1, 1000, &repeat, why))
    return false;
  tr->volume = static_cast<float>(volume);
  tr->pan = static_cast<float>(pan);
  if (!t.contains("notes")) return Why(why, "has no notes");
  const auto& n = t["notes"];
  std::vector<Note> once;
  if (n.is_string()) {
    if (!ParseNotes(n.get<std::string>(), &once, why)) return false;
  } else if (n.is_array()) {
    for (const auto& bar : n) {
      if (!bar.is_string()) return Why(why, "notes must be strings");
      if (!ParseNotes(bar.get<std::string>(), &once, why)) return false;
    }
  } else {
    return Why(why, "notes must be a string or an array of strings");
  }
  for (int i = 0; i < static_cast<int>(repeat); ++i) tr->notes.insert(tr->notes.end(), once.begin(), once.end());
  return true;
}

uint32_t NextNoise(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// Raw waveform of one note into v. The phase is a 32-bit fraction of a cycle, so it wraps by
// itself and every note starts at phase 0 (notes begin the same way every time).
void Oscillate(Wave wave, double freq, int rate, uint32_t& noise, std::vector<float>& v) {
  static const std::vector<float> kSine = [] {
    std::vector<float> t(1025);
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>(std::sin(2 * kPi * static_cast<double>(i) / 1024));
    return t;
  }();
  const size_t n = v.size();
  const uint32_t inc = static_cast<uint32_t>(std::llround(freq / rate * 4294967296.0));
  constexpr float kToUnit = 1.0f / 4294967296.0f;
  uint32_t phase = 0;
  switch (wave) {
    case Wave::Sine:
      for (size_t i = 0; i < n; ++i, phase += inc) {
        const uint32_t idx = phase >> 22;  // 10 bits of table, 22 bits of interpolation
        const float f = static_cast<float>(phase & 0x3fffff) * (1.0f / 4194304.0f);
        v[i] = kSine[idx] + (kSine[idx + 1] - kSine[idx]) * f;
      }
      break;
    case Wave::Square:
      for (size_t i = 0; i < n; ++i, phase += inc) v[i] = (phase >> 31) ? -0.8f : 0.8f;
      break;
    case Wave::Triangle:
      for (size_t i = 0; i < n; ++i, phase += inc) {
        const float p = static_cast<float>(phase) * kToUnit;
        v[i] = p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
      }
      break;
    case Wave::Saw:
      for (size_t i = 0; i < n; ++i, phase += inc) v[i] = 0.8f * (2 * static_cast<float>(phase) * kToUnit - 1);
      break;
    case Wave::Noise:
      for (size_t i = 0; i < n; ++i) v[i] = static_cast<float>(NextNoise(noise)) * (2 * kToUnit) - 1;
      break;
  }
}

// Attack to 1, decay to the sustain level, hold, release to 0 at the end of the note. Attack and
// release shrink to fit a short note; the release starts from wherever the level had got to, so
// nothing jumps.
void ApplyEnvelope(const Track& tr, int rate, std::vector<float>& v) {
  const double n = static_cast<double>(v.size());
  double a = tr.attack * rate, d = tr.decay * rate, r = tr.release * rate;
  const double minRamp = std::min(0.002 * rate, n / 4);  // never start or stop with a click
  a = std::max(a, minRamp);
  r = std::max(r, minRamp);
  if (a + r > n) {
    double k = n / (a + r);
    a *= k;
    r *= k;
  }
  const double rel = n - r;
  auto levelAt = [&](double t) {
    if (t < a) return t / a;
    if (t < a + d) return 1 - (1 - tr.sustain) * (t - a) / d;
    return tr.sustain;
  };
  // Piecewise linear, one segment at a time: the level of sample i is from + step * (i - first).
  // The release lands on exactly 0 at the last sample.
  const double marks[] = {0, std::min(a, rel), std::min(a + d, rel), rel, n};
  float* __restrict p = v.data();
  size_t i = 0;
  for (int seg = 0; seg < 4; ++seg) {
    const bool release = seg == 3;
    const size_t end = std::min(v.size(), static_cast<size_t>(std::ceil(marks[seg + 1])));
    if (i >= end) continue;
    const double first = static_cast<double>(i);
    const double from = release ? levelAt(rel) * (n - 1 - first) / std::max(1.0, r - 1) : levelAt(first);
    const double to = release ? 0 : levelAt(marks[seg + 1]);
    const double span = release ? (n - 1) - first : marks[seg + 1] - first;
    const float f0 = static_cast<float>(from), fs = static_cast<float>((to - from) / std::max(1.0, span));
    const size_t i0 = i;
    for (; i < end; ++i) p[i] *= std::max(0.f, f0 + fs * static_cast<float>(i - i0));
  }
}

// The two loops over every sample of the tune, written four lanes wide: the build's -O2 leaves
// them scalar, and they are most of the load time.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));

Float4 Load4(const float* p) {
  Float4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void MixInto(float* out, const float* in, size_t n, float gl, float gr) {
  const Float4 gains = {gl, gr, gl, gr};
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const Float4 v = Float4{in[i], in[i], in[i + 1], in[i + 1]} * gains + Load4(out + 2 * i);
    std::memcpy(out + 2 * i, &v, sizeof v);
  }
  for (; i < n; ++i) {
    out[2 * i] += in[i] * gl;
    out[2 * i + 1] += in[i] * gr;
  }
}

void ToInt16(const float* in, size_t n, float gain, int16_t* out) {
  const Float4 lo = {-32767.f, -32767.f, -32767.f, -32767.f}, hi = -lo;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    Float4 x = Load4(in + i) * (gain * 32767.f);
    x = x < lo ? lo : x;
    x = x > hi ? hi : x;
    const Float4 half = x >= 0 ? Float4{0.5f, 0.5f, 0.5f, 0.5f} : Float4{-0.5f, -0.5f, -0.5f, -0.5f};
    const Int4 r = __builtin_convertvector(x + half, Int4);
    for (int k = 0; k < 4; ++k) out[i + k] = static_cast<int16_t>(r[k]);
  }
  for (; i < n; ++i) {
    const float x = std::clamp(in[i] * gain, -1.f, 1.f) * 32767.f;
    out[i] = static_cast<int16_t>(x + (x >= 0 ? 0.5f : -0.5f));
  }
}

// One note of a track, from silence to silence. A pure function of (track, pitch, length), so
// repeated notes are made once: tunes repeat a lot, and this keeps load time short.
std::vector<float> Voice(const Track& tr, double freq, size_t n, int rate) {
  std::vector<float> voice(n, 0.f);
  uint32_t noise = 0x9e3779b9u;
  Oscillate(tr.wave, freq, rate, noise, voice);
  double cutoff = tr.cutoff;
  if (tr.wave == Wave::Noise) cutoff = std::min(18000.0, freq * 4);
  if (cutoff > 0) {
    // Two one-pole stages: gentle enough to keep the character, enough to take the fizz off a
    // square wave.
    const float alpha = static_cast<float>(1 - std::exp(-2 * kPi * cutoff / rate));
    float lp1 = 0, lp2 = 0;
    for (float& x : voice) {
      lp1 += alpha * (x - lp1);
      lp2 += alpha * (lp1 - lp2);
      x = lp2;
    }
  }
  ApplyEnvelope(tr, rate, voice);
  return voice;
}

// A track's notes where they start, each with its voice (equal notes share one).
struct PlacedTrack {
  float gl = 0, gr = 0;
  std::map<std::pair<double, size_t>, std::vector<float>> voices;
  std::vector<std::pair<size_t, const std::vector<float>*>> notes;  // start frame, voice
};

PlacedTrack PlaceTrack(const Track& tr, double samplesPerBeat, int rate) {
  PlacedTrack out;
  out.gl = tr.volume * std::min(1.f, 1.f - tr.pan);
  out.gr = tr.volume * std::min(1.f, 1.f + tr.pan);
  double beat = 0;
  for (const Note& note : tr.notes) {
    // The start follows the beat grid; the length depends on the note alone, so equal notes are
    // equal to the sample and share one voice (a one-sample overlap is silent: voices end at 0).
    const size_t start = static_cast<size_t>(std::llround(beat * samplesPerBeat));
    const size_t n = static_cast<size_t>(std::llround(note.beats * samplesPerBeat));
    beat += note.beats;
    if (note.freq <= 0 || n == 0) continue;
    auto [it, fresh] = out.voices.try_emplace({note.freq, n});
    if (fresh) it->second = Voice(tr, note.freq, n, rate);
    out.notes.emplace_back(start, &it->second);
  }
  return out;
}

// Frames [first, first + count) of the tune, every track in order and every note of a track in
// order: each sample adds up its parts in the same order as a whole-tune buffer would.
void MixBlock(const std::vector<PlacedTrack>& tracks, size_t first, size_t count, std::vector<float>& block) {
  block.assign(count * 2 + 8, 0.f);  // slack: as the whole-tune buffer had
  for (const PlacedTrack& t : tracks)
    for (const auto& [start, voice] : t.notes) {
      const size_t end = start + voice->size();
      if (end <= first || start >= first + count) continue;
      const size_t from = std::max(start, first), to = std::min(end, first + count);
      MixInto(block.data() + 2 * (from - first), voice->data() + (from - start), to - from, t.gl, t.gr);
    }
}

}  // namespace

std::shared_ptr<AudioClip> LoadTune(const nlohmann::json& tune, std::string* error, int sampleRate) {
  if (sampleRate < 8000 || sampleRate > 192000) return Reject(error, "sample rate out of range");
  if (!tune.is_object()) return Reject(error, "tune is not a JSON object");
  double bpm = 120;
  std::string why;
  if (!ReadNumber(tune, "bpm", 10, 1000, &bpm, &why)) return Reject(error, why);
  if (!tune.contains("tracks") || !tune["tracks"].is_array() || tune["tracks"].empty())
    return Reject(error, "tune needs a non-empty 'tracks' array");
  if (tune["tracks"].size() > 32) return Reject(error, "tune has more than 32 tracks");

  std::vector<Track> tracks;
  double beats = 0;
  for (size_t i = 0; i < tune["tracks"].size(); ++i) {
    Track t;
    if (!ParseTrack(tune["tracks"][i], &t, &why)) return Reject(error, "track " + std::to_string(i) + ": " + why);
    double b = 0;
    for (const Note& n : t.notes) b += n.beats;
    beats = std::max(beats, b);
    tracks.push_back(std::move(t));
  }
  const double samplesPerBeat = 60.0 * sampleRate / bpm;
  const double seconds = beats * 60.0 / bpm;
  if (beats <= 0) return Reject(error, "tune has no notes");
  if (seconds > kMaxSeconds) return Reject(error, "tune is longer than " + std::to_string(static_cast<int>(kMaxSeconds)) + " s");

  const size_t frames = static_cast<size_t>(std::llround(beats * samplesPerBeat));
  auto clip = std::make_shared<AudioClip>();
  clip->sampleRate = sampleRate;
  clip->channels = 2;
  clip->SetSynthesiser([tracks = std::move(tracks), frames, samplesPerBeat](AudioClip& c) {
    // Mixed a second at a time, twice: once for the peak (the gain), once into the samples. A
    // whole-tune float buffer would be twice the size of the samples themselves.
    std::vector<PlacedTrack> placed;
    for (const Track& t : tracks) placed.push_back(PlaceTrack(t, samplesPerBeat, c.sampleRate));
    const size_t step = static_cast<size_t>(c.sampleRate);
    std::vector<float> block;
    float peak = 0;
    for (size_t first = 0; first < frames; first += step) {
      const size_t count = std::min(step, frames - first);
      MixBlock(placed, first, count, block);
      for (size_t i = 0; i < count * 2; ++i) peak = std::max(peak, std::fabs(block[i]));
    }
    const float gain = peak > kPeak ? kPeak / peak : 1.f;
    c.samples.resize(frames * 2);
    for (size_t first = 0; first < frames; first += step) {
      const size_t count = std::min(step, frames - first);
      MixBlock(placed, first, count, block);
      ToInt16(block.data(), count * 2, gain, c.samples.data() + 2 * first);
    }
  });
  return clip;
}

std::shared_ptr<AudioClip> RenderTune(const nlohmann::json& tune, std::string* error, int sampleRate) {
  auto clip = LoadTune(tune, error, sampleRate);
  if (clip) clip->Synthesise();
  return clip;
}

}  // namespace tr
