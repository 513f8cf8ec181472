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
#include <tuple>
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

// Raw waveform of samples [first, first + v.size()) of one note. The phase is a 32-bit fraction
// of a cycle, so it wraps by itself and every note starts at phase 0 (notes begin the same way
// every time); noise goes on from the state the samples before left.
void Oscillate(Wave wave, uint32_t inc, size_t first, uint32_t& noise, float* v, size_t n) {
  static const std::vector<float> kSine = [] {
    std::vector<float> t(1025);
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>(std::sin(2 * kPi * static_cast<double>(i) / 1024));
    return t;
  }();
  constexpr float kToUnit = 1.0f / 4294967296.0f;
  uint32_t phase = static_cast<uint32_t>(static_cast<uint64_t>(inc) * first);  // inc added `first` times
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
// nothing jumps. Piecewise linear: in each segment the level of sample i is f0 + fs * (i - begin);
// the release lands on exactly 0 at the last sample.
struct Envelope {
  struct Segment {
    size_t begin = 0, end = 0;
    float f0 = 0, fs = 0;
  };
  Segment segments[4];
  int count = 0;
};

Envelope MakeEnvelope(const Track& tr, int rate, size_t length) {
  Envelope env;
  const double n = static_cast<double>(length);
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
  const double marks[] = {0, std::min(a, rel), std::min(a + d, rel), rel, n};
  size_t i = 0;
  for (int seg = 0; seg < 4; ++seg) {
    const bool release = seg == 3;
    const size_t end = std::min(length, static_cast<size_t>(std::ceil(marks[seg + 1])));
    if (i >= end) continue;
    const double first = static_cast<double>(i);
    const double from = release ? levelAt(rel) * (n - 1 - first) / std::max(1.0, r - 1) : levelAt(first);
    const double to = release ? 0 : levelAt(marks[seg + 1]);
    const double span = release ? (n - 1) - first : marks[seg + 1] - first;
    env.segments[env.count++] = {i, end, static_cast<float>(from), static_cast<float>((to - from) / std::max(1.0, span))};
    i = end;
  }
  return env;
}

// The envelope over samples [first, first + n) of the note.
void ApplyEnvelope(const Envelope& env, size_t first, float* __restrict p, size_t n) {
  for (int s = 0; s < env.count; ++s) {
    const Envelope::Segment& seg = env.segments[s];
    const size_t from = std::max(seg.begin, first), to = std::min(seg.end, first + n);
    for (size_t i = from; i < to; ++i) p[i - first] *= std::max(0.f, seg.f0 + seg.fs * static_cast<float>(i - seg.begin));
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

// One note of a track, from silence to silence: where it starts and how to make it.
struct PlacedNote {
  size_t start = 0, length = 0;
  double freq = 0;
  uint32_t inc = 0;  // phase step
  float alpha = 0;   // of the low-pass (0: none)
  Envelope envelope;
};

// A track's notes in order, with its wave and gains.
struct PlacedTrack {
  float gl = 0, gr = 0;
  Wave wave = Wave::Square;
  std::vector<PlacedNote> notes;
};

PlacedTrack PlaceTrack(const Track& tr, double samplesPerBeat, int rate) {
  PlacedTrack out;
  out.gl = tr.volume * std::min(1.f, 1.f - tr.pan);
  out.gr = tr.volume * std::min(1.f, 1.f + tr.pan);
  out.wave = tr.wave;
  double beat = 0;
  for (const Note& note : tr.notes) {
    // The start follows the beat grid; the length depends on the note alone, so equal notes are
    // equal to the sample (a one-sample overlap is silent: notes end at 0).
    const size_t start = static_cast<size_t>(std::llround(beat * samplesPerBeat));
    const size_t n = static_cast<size_t>(std::llround(note.beats * samplesPerBeat));
    beat += note.beats;
    if (note.freq <= 0 || n == 0) continue;
    PlacedNote p;
    p.start = start;
    p.length = n;
    p.freq = note.freq;
    p.inc = static_cast<uint32_t>(std::llround(note.freq / rate * 4294967296.0));
    double cutoff = tr.cutoff;
    if (tr.wave == Wave::Noise) cutoff = std::min(18000.0, note.freq * 4);
    // Two one-pole stages: gentle enough to keep the character, enough to take the fizz off a
    // square wave.
    if (cutoff > 0) p.alpha = static_cast<float>(1 - std::exp(-2 * kPi * cutoff / rate));
    p.envelope = MakeEnvelope(tr, rate, n);
    out.notes.push_back(p);
  }
  return out;
}

// Where a note being played has got to: its samples are made in order, a block's worth at a time.
struct Voice {
  size_t track = 0, note = 0;
  size_t made = 0;  // samples of the note made so far
  uint32_t noise = 0x9e3779b9u;
  float lp1 = 0, lp2 = 0;
  bool used = false;  // in the block being mixed
};

// Short notes come back again and again (a beat, a bass line): those are kept whole, up to a
// budget, the ones used longest ago going first. A note is a pure function of its track, pitch
// and length, so a kept one is the one that would be made again.
constexpr size_t kKeptNoteLength = 88200;     // samples: two seconds at 44.1 kHz
constexpr size_t kKeptSamples = 1024 * 1024;  // 4 MB of floats
struct KeptNote {
  std::vector<float> samples;
  uint64_t used = 0;
};

// What a reader of a tune keeps between blocks: the notes sounding, the short notes kept, its
// buffers.
struct TuneReader {
  std::vector<Voice> voices;
  std::map<std::tuple<size_t, double, size_t>, KeptNote> kept;
  size_t keptSamples = 0;
  uint64_t uses = 0;
  std::vector<float> mix, samples;
};

// The next `n` samples of a note into out.
void Sing(const PlacedTrack& track, const PlacedNote& note, Voice& v, float* out, size_t n) {
  Oscillate(track.wave, note.inc, v.made, v.noise, out, n);
  if (note.alpha > 0) {
    float lp1 = v.lp1, lp2 = v.lp2;
    const float alpha = note.alpha;
    for (size_t i = 0; i < n; ++i) {
      lp1 += alpha * (out[i] - lp1);
      lp2 += alpha * (lp1 - lp2);
      out[i] = lp2;
    }
    v.lp1 = lp1;
    v.lp2 = lp2;
  }
  ApplyEnvelope(note.envelope, v.made, out, n);
  v.made += n;
}

// The whole of a short note, made now if it is not kept.
const std::vector<float>& Kept(const PlacedTrack& track, size_t t, const PlacedNote& note, TuneReader& reader) {
  auto [it, fresh] = reader.kept.try_emplace({t, note.freq, note.length});
  it->second.used = ++reader.uses;
  if (!fresh) return it->second.samples;
  while (reader.keptSamples + note.length > kKeptSamples && reader.kept.size() > 1) {
    auto oldest = reader.kept.end();
    for (auto k = reader.kept.begin(); k != reader.kept.end(); ++k)
      if (k != it && (oldest == reader.kept.end() || k->second.used < oldest->second.used)) oldest = k;
    reader.keptSamples -= oldest->second.samples.size();
    reader.kept.erase(oldest);
  }
  Voice v{t, 0};
  it->second.samples.resize(note.length);
  Sing(track, note, v, it->second.samples.data(), note.length);
  reader.keptSamples += note.length;
  return it->second.samples;
}

// Frames [first, first + count) of the tune, every track in order and every note of a track in
// order: each sample adds up its parts in the same order as a whole-tune buffer would. A note
// goes on from where the last block left it; asked for elsewhere (a loop, a restart) it is made
// again from its start.
void MixBlock(const std::vector<PlacedTrack>& tracks, size_t first, size_t count, TuneReader& reader) {
  std::vector<float>& block = reader.mix;
  block.assign(count * 2 + 8, 0.f);  // slack: as the whole-tune buffer had
  for (Voice& v : reader.voices) v.used = false;
  for (size_t t = 0; t < tracks.size(); ++t) {
    const PlacedTrack& track = tracks[t];
    for (size_t k = 0; k < track.notes.size(); ++k) {
      const PlacedNote& note = track.notes[k];
      const size_t end = note.start + note.length;
      if (end <= first || note.start >= first + count) continue;
      const size_t from = std::max(note.start, first), to = std::min(end, first + count);
      if (note.length <= kKeptNoteLength) {
        MixInto(block.data() + 2 * (from - first), Kept(track, t, note, reader).data() + (from - note.start), to - from, track.gl,
                track.gr);
        continue;
      }
      auto it = std::find_if(reader.voices.begin(), reader.voices.end(), [&](const Voice& v) { return v.track == t && v.note == k; });
      if (it == reader.voices.end()) it = reader.voices.insert(reader.voices.end(), Voice{t, k});
      Voice& v = *it;
      if (v.made > from - note.start) v = Voice{t, k};
      reader.samples.resize(to - from);
      while (v.made < from - note.start) Sing(track, note, v, reader.samples.data(), std::min(to - from, from - note.start - v.made));
      Sing(track, note, v, reader.samples.data(), to - from);
      v.used = true;
      MixInto(block.data() + 2 * (from - first), reader.samples.data(), to - from, track.gl, track.gr);
    }
  }
  // Notes that ended, or were not in this block, are let go.
  std::erase_if(reader.voices, [&](const Voice& v) { return !v.used || v.made >= tracks[v.track].notes[v.note].length; });
}

// A tune mixed a second at a time, in the same blocks whether it streams or is made whole (so
// both give the same samples). Readying it mixes it once through for the peak, which sets the
// gain (a block at a time if asked: Ready). It keeps the notes, never their samples: a reader
// makes each note as it sounds.
class TuneStream : public AudioStream {
  struct Cursor : Reader {
    TuneReader tune;
  };

 public:
  TuneStream(const std::vector<Track>& tracks, size_t frames, double samplesPerBeat, int rate)
      : frames_(frames), block_(static_cast<size_t>(rate)) {
    for (const Track& t : tracks) placed_.push_back(PlaceTrack(t, samplesPerBeat, rate));
  }
  bool Ready(size_t blocks) override {
    if (!peakReader_) return true;
    for (; blocks > 0 && scanned_ < frames_; --blocks, scanned_ += block_) {
      const size_t count = std::min(block_, frames_ - scanned_);
      MixBlock(placed_, scanned_, count, *peakReader_);
      for (size_t i = 0; i < count * 2; ++i) peak_ = std::max(peak_, std::fabs(peakReader_->mix[i]));
    }
    if (scanned_ < frames_) return false;
    gain_ = peak_ > kPeak ? kPeak / peak_ : 1.f;
    peakReader_.reset();
    return true;
  }
  size_t frames() const override { return frames_; }
  size_t blockFrames() const override { return block_; }
  std::unique_ptr<Reader> NewReader() const override { return std::make_unique<Cursor>(); }
  void RenderBlock(size_t index, int16_t* out, Reader& reader) const override {
    const size_t first = index * block_;
    if (first >= frames_) return;
    const size_t count = std::min(block_, frames_ - first);
    TuneReader& tune = static_cast<Cursor&>(reader).tune;
    MixBlock(placed_, first, count, tune);
    ToInt16(tune.mix.data(), count * 2, gain_, out);
  }

 private:
  std::vector<PlacedTrack> placed_;
  size_t frames_, block_;
  float gain_ = 1;
  // The peak's scan while the tune is readied: gone once it is done.
  std::unique_ptr<TuneReader> peakReader_ = std::make_unique<TuneReader>();
  size_t scanned_ = 0;
  float peak_ = 0;
};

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
  clip->SetStream(
      [tracks = std::move(tracks), frames, samplesPerBeat, sampleRate]() -> std::shared_ptr<AudioStream> {
        return std::make_shared<TuneStream>(tracks, frames, samplesPerBeat, sampleRate);
      },
      frames);
  return clip;
}

std::shared_ptr<AudioClip> RenderTune(const nlohmann::json& tune, std::string* error, int sampleRate) {
  auto clip = LoadTune(tune, error, sampleRate);
  if (clip) clip->Synthesise();
  return clip;
}

}  // namespace tr
