/*
 * Renders small JSON tunes to 16-bit stereo and measures the samples, since sound can't be
 * compared by ear in a test. Pitch is read by counting zero crossings and loudness by the highest
 * absolute sample. RenderTune, which makes every sample at once, serves as the reference for the
 * tunes that LoadTune leaves unsynthesised until they are streamed, readied in steps or
 * synthesised on request. The rest covers malformed input, which must give no clip and a reason,
 * and the music and effects in the asset directory.
 */
#include "platform/Audio.h"
#include "platform/Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace tr {
namespace {

constexpr int kRate = 44100;

// The text must be valid JSON, because parse throws otherwise; only the tune's content may be
// wrong. A caller that passes no error string gets a throwaway one.
std::shared_ptr<AudioClip> Render(const char* json, std::string* error = nullptr) {
  std::string ignored;
  return RenderTune(nlohmann::json::parse(json), error ? error : &ignored, kRate);
}

// Upward zero crossings of the left channel over [from, to) seconds, per second.
double Frequency(const AudioClip& clip, double from, double to) {
  // Samples are interleaved left, right, so frame i has its left sample at 2 * i. A 440 Hz note
  // over 0.2 to 0.8 s crosses about 264 times, and 264 / 0.6 is 440 again. The window must lie
  // inside the clip, as nothing here clamps it.
  const size_t a = static_cast<size_t>(from * kRate), b = static_cast<size_t>(to * kRate);
  int crossings = 0;
  for (size_t i = a + 1; i < b; ++i) crossings += clip.samples[2 * (i - 1)] < 0 && clip.samples[2 * i] >= 0;
  return crossings / (to - from);
}

// Covers both channels. The end is clamped to the clip's length, so the default range means the
// whole clip, and an empty range gives 0.
int Peak(const AudioClip& clip, double from = 0, double to = 1e9) {
  const size_t a = static_cast<size_t>(from * kRate);
  const size_t b = std::min(clip.samples.size() / 2, static_cast<size_t>(to * kRate));
  int peak = 0;
  for (size_t i = 2 * a; i < 2 * b; ++i) peak = std::max(peak, std::abs(static_cast<int>(clip.samples[i])));
  return peak;
}

TEST(SynthTest, NotesHaveTheirPitchOnEveryWave) {
  struct Case {
    const char* note;
    double hz;
  };
  // A#4 and Bb4 are two spellings of one pitch, so they share a frequency.
  const Case notes[] = {{"A4", 440.0}, {"C4", 261.63}, {"A#4", 466.16}, {"Bb4", 466.16}, {"E2", 82.41}, {"C6", 1046.5}};
  for (const char* wave : {"sine", "square", "triangle", "saw"})
    for (const Case& c : notes) {
      SCOPED_TRACE(std::string(wave) + " " + c.note);
      const std::string tune = std::string(R"({"bpm": 60, "tracks": [{"wave": ")") + wave +
                               R"(", "volume": 0.5, "notes": ")" + c.note + R"(:1"}]})";
      auto clip = Render(tune.c_str());
      ASSERT_NE(clip, nullptr);
      EXPECT_EQ(clip->channels, 2);
      EXPECT_EQ(clip->samples.size(), 2u * kRate);
      // The window is 0.6 s long, so one crossing more or less shifts the result by about 1.7 Hz.
      // The fixed 2 Hz absorbs that for low notes such as E2, where one percent is under 1 Hz.
      EXPECT_NEAR(Frequency(*clip, 0.2, 0.8), c.hz, c.hz * 0.01 + 2);
    }
}

// Music streams: a block at a time, read through in windows of any length and past the loop's
// end, it is the tune made whole to the sample; readying the stream makes no samples.
TEST(SynthTest, StreamedTuneIsTheWholeTuneSampleForSample) {
  // The tracks differ in wave, pan and note lengths, so notes fall across block borders at
  // different places. One pass is 8 beats, 1 beat and 8 beats, the short one being repeated 12
  // times.
  const auto tune = nlohmann::json::parse(R"({"bpm": 133, "tracks": [
      {"wave": "square", "volume": 0.9, "pan": -0.4, "notes": "C4:1 E4:0.5 G4:2.5 R:1 C5:3"},
      {"wave": "noise", "volume": 0.7, "notes": "C2:0.25 C7:0.25 R:0.5", "repeat": 12},
      {"wave": "saw", "volume": 0.8, "pan": 0.6, "notes": ["A3:2 F3:2", "G3:4"]}]})");
  std::string error;
  auto whole = RenderTune(tune, &error, kRate);
  ASSERT_NE(whole, nullptr) << error;
  auto lazy = LoadTune(tune, &error, kRate);
  ASSERT_NE(lazy, nullptr);
  auto stream = lazy->Stream();
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(lazy->samples.empty()) << "a stream holds no samples";
  EXPECT_FLOAT_EQ(lazy->Seconds(), whole->Seconds());
  ASSERT_EQ(stream->frames() * 2, whole->samples.size());
  ASSERT_GT(stream->frames(), 2 * stream->blockFrames()) << "the tune spans several blocks";
  std::vector<int16_t> block(stream->blockFrames() * 2);
  auto scratch = stream->NewReader();
  // Differences are counted and checked once, so a broken stream gives one failure and not one per
  // sample.
  size_t mismatched = 0;
  for (size_t b = 0; b * stream->blockFrames() < stream->frames(); ++b) {
    stream->RenderBlock(b, block.data(), *scratch);
    // The last block may be partly filled, so only the frames the tune still has are compared.
    const size_t first = b * stream->blockFrames(), n = std::min(stream->blockFrames(), stream->frames() - first);
    for (size_t i = 0; i < n * 2; ++i) mismatched += block[i] != whole->samples[first * 2 + i];
  }
  EXPECT_EQ(mismatched, 0u);
  // Blocks asked for out of order (a loop's wrap, a restart) are the same again.
  stream->RenderBlock(1, block.data(), *scratch);
  // Block 1 can be compared in full because the tune was shown to be longer than two blocks. The
  // reader has just been at the end, so it has to find its way back.
  EXPECT_TRUE(std::equal(block.begin(), block.end(), whole->samples.begin() + static_cast<long>(stream->blockFrames() * 2)));
}

// A tune readied a block at a time ahead of its first play (the browser's spare frame time)
// takes as many steps as it has blocks, and then plays exactly as one readied at once.
TEST(SynthTest, TuneReadiedInStepsStreamsAsOneReadiedAtOnce) {
  // Both tracks last 7 beats, which at 100 bpm is 4.2 s, so 5 blocks.
  const auto tune = nlohmann::json::parse(R"({"bpm": 100, "tracks": [
      {"wave": "square", "volume": 1, "notes": "C4:1 G4:2 R:1 C5:3"},
      {"wave": "saw", "volume": 1, "pan": 0.5, "notes": "A2:4 F2:3"}]})");
  std::string error;
  auto atOnce = LoadTune(tune, &error, kRate);
  auto inSteps = LoadTune(tune, &error, kRate);
  ASSERT_NE(atOnce, nullptr) << error;
  ASSERT_NE(inSteps, nullptr);
  const size_t blocks = static_cast<size_t>(std::ceil(inSteps->Seconds()));  // a second a block
  ASSERT_GT(blocks, 2u);
  // Starts at 1 because the call that returns true ends the loop uncounted: four unfinished calls
  // and the final one make 5.
  size_t steps = 1;
  while (!inSteps->ReadyStream(1)) ++steps;
  EXPECT_EQ(steps, blocks);
  EXPECT_TRUE(inSteps->ReadyStream(1)) << "nothing left to do";
  atOnce->Synthesise();
  inSteps->Synthesise();
  EXPECT_EQ(inSteps->samples, atOnce->samples) << "the same gain, the same samples";
  EXPECT_GT(Peak(*inSteps), 20000) << "loud tracks are brought down to the peak, not silenced";
}

// A loaded tune is checked at once but made into samples only when first played.
TEST(SynthTest, LoadedTuneIsSynthesisedWhenFirstAskedAndThenAsRendered) {
  const auto tune = nlohmann::json::parse(R"({"bpm": 90, "tracks": [{"wave": "triangle", "notes": "C4:1 E4:1 G4:2"}]})");
  std::string error;
  auto lazy = LoadTune(tune, &error, kRate);
  ASSERT_NE(lazy, nullptr) << error;
  EXPECT_FALSE(lazy->synthesised());
  EXPECT_TRUE(lazy->samples.empty());
  lazy->Synthesise();
  EXPECT_TRUE(lazy->synthesised());
  auto now = RenderTune(tune, &error, kRate);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(lazy->samples, now->samples);
  EXPECT_EQ(LoadTune(nlohmann::json::parse(R"({"bpm": 90, "tracks": []})"), &error, kRate), nullptr) << "checked when loaded";
}

TEST(SynthTest, RestsAreSilentAndTheTuneIsExactlyItsBeats) {
  // A beat lasts half a second here, so the rest fills 0.5 to 1.5 s, the range checked for exact
  // silence.
  auto clip = Render(R"({"bpm": 120, "tracks": [{"wave": "square", "notes": "A4:1 R:2 A4:1"}]})");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->samples.size(), 2u * 2 * kRate);  // 4 beats at 120 bpm
  EXPECT_GT(Peak(*clip, 0, 0.5), 1000);
  EXPECT_EQ(Peak(*clip, 0.5, 1.5), 0);
  EXPECT_GT(Peak(*clip, 1.5, 2), 1000);
}

TEST(SynthTest, NotesStartAndEndAtSilenceSoLoopsDoNotClick) {
  // The hardest case: a square wave at full volume with no attack or release asked for would jump
  // straight to its peak. The ends must still be near zero, and the peak check rules out a clip
  // that is merely silent.
  auto clip = Render(R"({"bpm": 60, "tracks": [{"wave": "square", "volume": 1, "attack": 0, "release": 0, "notes": "C5:1"}]})");
  ASSERT_NE(clip, nullptr);
  EXPECT_LT(std::abs(clip->samples.front()), 200);
  EXPECT_LT(std::abs(clip->samples.back()), 200);
  EXPECT_GT(Peak(*clip), 10000);
}

TEST(SynthTest, PanAndNormalisation) {
  auto left = Render(R"({"tracks": [{"wave": "sine", "pan": -1, "notes": "A4"}]})");
  ASSERT_NE(left, nullptr);
  int right = 0;
  // Odd indices are the right channel, which a pan of -1 must leave at exactly 0.
  for (size_t i = 1; i < left->samples.size(); i += 2) right = std::max(right, std::abs(static_cast<int>(left->samples[i])));
  EXPECT_EQ(right, 0);

  // Eight loud tracks together would clip; the mix is scaled down instead.
  std::string loud = R"({"tracks": [)";
  for (int i = 0; i < 8; ++i) loud += std::string(i ? "," : "") + R"({"wave": "square", "volume": 1, "notes": "C4:2"})";
  loud += "]}";
  auto clip = Render(loud.c_str());
  ASSERT_NE(clip, nullptr);
  EXPECT_LT(Peak(*clip), 32000);
  // The lower bound matters too: the mix must stay loud, not just below the 16-bit limit of 32767.
  EXPECT_GT(Peak(*clip), 25000);
}

TEST(SynthTest, MalformedDataGivesNoClipAndAReason) {
  // Each entry is valid JSON with one thing wrong in the tune. The last is well formed but lasts
  // 256 beats at 10 bpm, 1536 seconds.
  const char* cases[] = {
      R"([1, 2])",
      R"({"bpm": 120})",
      R"({"tracks": []})",
      R"({"tracks": {"wave": "sine"}})",
      R"({"tracks": [5]})",
      R"({"bpm": 0, "tracks": [{"notes": "C4"}]})",
      R"({"bpm": "fast", "tracks": [{"notes": "C4"}]})",
      R"({"tracks": [{"wave": "organ", "notes": "C4"}]})",
      R"({"tracks": [{"notes": "H4"}]})",
      R"({"tracks": [{"notes": "C"}]})",
      R"({"tracks": [{"notes": "C44"}]})",
      R"({"tracks": [{"notes": "C4:x"}]})",
      R"({"tracks": [{"notes": "C4:0"}]})",
      R"({"tracks": [{"notes": "C4:-1"}]})",
      R"({"tracks": [{"notes": "C4:1.5.2"}]})",
      R"({"tracks": [{"volume": 2, "notes": "C4"}]})",
      R"({"tracks": [{"pan": -3, "notes": "C4"}]})",
      R"({"tracks": [{"notes": 7}]})",
      R"({"tracks": [{"notes": ["C4", 3]}]})",
      R"({"tracks": [{"wave": "sine"}]})",
      R"({"tracks": [{"notes": ""}]})",
      R"({"bpm": 10, "tracks": [{"notes": "C4:64 C4:64 C4:64 C4:64"}]})",  // far too long
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    std::string error;
    EXPECT_EQ(Render(c, &error), nullptr);
    EXPECT_FALSE(error.empty());
  }
  std::string error;
  Render(R"({"tracks": [{"notes": "C4"}, {"notes": "Q9"}]})", &error);
  // Tracks are numbered from 0, so the second one is track 1.
  EXPECT_NE(error.find("track 1"), std::string::npos) << error;
  EXPECT_NE(error.find("Q9"), std::string::npos) << error;
  EXPECT_EQ(RenderTune(nlohmann::json::parse("[]"), nullptr), nullptr);  // no reason wanted: no crash
}

TEST(SynthTest, ShippedTunesAndEffectsRender) {
  const std::filesystem::path dir = std::filesystem::path(TILE_ASSET_DIR) / "music";
  auto load = [&](const std::string& name) -> std::shared_ptr<AudioClip> {
    std::ifstream in(dir / (name + ".json"));
    // A missing file gives null, which the caller's ASSERT_NE turns into a failure under that
    // tune's name.
    if (!in) return nullptr;
    std::string error;
    auto clip = RenderTune(nlohmann::json::parse(in), &error);
    // EXPECT is needed here, as ASSERT macros return without a value and won't compile in a lambda
    // that returns a clip.
    EXPECT_TRUE(clip) << name << ": " << error;
    return clip;
  };
  for (const char* tune : {"Fendle", "Quenfirth"}) {
    SCOPED_TRACE(tune);
    auto clip = load(tune);
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->Seconds(), 16.f);
    EXPECT_LT(clip->Seconds(), 150.f);
    EXPECT_GT(Peak(*clip), 8000);
    // The seam of the loop: both ends at silence.
    EXPECT_LT(std::abs(clip->samples.front()), 300);
    EXPECT_LT(std::abs(clip->samples.back()), 300);
  }
  for (const char* sfx : {"tap", "land", "triple", "summon", "merge", "shot", "hit", "death", "levelup", "win", "lose", "click",
                          "blocked", "pop", "heartbeat", "full", "fanfare", "undo", "remove", "shuffle"}) {
    SCOPED_TRACE(sfx);
    auto clip = load(std::string("sfx_") + sfx);
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->Seconds(), 0.02f);
    // Effects are short; the fanfares of a beaten boss and a won game, and the sting of a lost
    // one, take their time.
    const bool fanfare = std::string(sfx) == "win" || std::string(sfx) == "fanfare" || std::string(sfx) == "lose";
    EXPECT_LT(clip->Seconds(), fanfare ? 2.5f : 1.f);
    EXPECT_GT(Peak(*clip), 3000);
  }
}

}  // namespace
}  // namespace tr
