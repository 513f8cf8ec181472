// A stand-in sound device that records what the game plays: every effect counted, the effects by
// name (without "sfx_"), and for each music duck the effect that asked for it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/Audio.h"
#include "platform/Node.h"

namespace tr::test {

class SoundRecorder : public AudioDevice {
 public:
  SoundRecorder() = default;
  // Names only these effects; the others are still counted.
  explicit SoundRecorder(std::vector<std::string> only) : only_(std::move(only)) {}

  void PlayMusic(const std::shared_ptr<AudioClip>&, float) override {}
  void StopMusic() override {}
  void SetMusicVolume(float) override {}
  void SetPaused(bool) override {}
  void PlaySound(const std::shared_ptr<AudioClip>& clip, float) override {
    ++count;
    last = clip && clip->name.starts_with("sfx_") ? clip->name.substr(4) : "?";
    if (only_.empty() || std::find(only_.begin(), only_.end(), last) != only_.end()) played.push_back(last);
  }
  void DuckMusic(float level, float seconds) override {
    if (checkDucks) {
      EXPECT_LT(level, 1.f);
      EXPECT_GT(seconds, 0.f);
    }
    ducked.push_back(last);
  }
  std::vector<std::string> Take() { return std::exchange(played, {}); }
  int Count(const std::string& name) const { return static_cast<int>(std::count(played.begin(), played.end(), name)); }

  bool checkDucks = false;  // every duck must lower the music for a while
  int count = 0;
  std::vector<std::string> played, ducked;
  std::string last;

 private:
  std::vector<std::string> only_;
};

}  // namespace tr::test
