// A fresh engine per test, the log captured with the time each line was written, and helpers to
// put the scripted AdMob client (or the stand-in) behind the real ad layer.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "ScriptedAdMobClient.h"
#include "ads/AdManager.h"
#include "ads/AdMob.h"
#include "ads/AdMobClientFactory.h"
#include "ads/AdText.h"
#include "ads/AdsConfig.h"
#include "ads/GameAdHelper.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace adtest {

struct LogLine {
  double time;
  std::string text;
};

class AdsTest : public ::testing::Test {
 protected:
  static constexpr size_t npos = static_cast<size_t>(-1);

  void SetUp() override {
    static std::atomic<int> counter{0};
    saveDir = std::filesystem::temp_directory_path() /
              ("tile-ads-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(saveDir);
    tr::Log::SetEcho(false);
    tr::Log::SetCapture(true);
    tr::Log::TakeCaptured();
    StartEngine(TILE_ASSET_DIR, 7);
    script = std::make_shared<ScriptState>();
  }

  void TearDown() override {
    engine.reset();
    tr::SetAdMobClientFactory(nullptr);
    tr::ClearAdsOverride();
    tr::Log::SetCapture(false);
    tr::Log::TakeCaptured();
    tr::Log::SetEcho(true);
    tr::Log::SetLevel(tr::LogLevel::Warning);
    std::error_code ec;
    std::filesystem::remove_all(saveDir, ec);
  }

  void StartEngine(const std::filesystem::path& assets, uint64_t seed) {
    engine.reset();
    engine = std::make_unique<tr::Engine>(tr::EngineConfig{assets, saveDir, seed});
    log.clear();
  }

  // The ad layer as the game sets it up, with the scripted client behind the AdMob unit.
  void SetupScripted(bool autoShowBanner = false) {
    auto s = script;
    tr::SetAdMobClientFactory([s](const tr::AdsConfig&) { return std::make_unique<ScriptedAdMobClient>(s); });
    tr::GameAdHelper::Setup(autoShowBanner);
    Drain();
  }

  tr::AdManager& Manager() { return tr::AdManager::Instance(); }
  tr::AdMob& Unit() {
    auto& items = Manager().adItems;
    EXPECT_EQ(items.size(), 1u);
    return dynamic_cast<tr::AdMob&>(*items.at(0));
  }

  // Runs frames for `seconds` of game time, calling `eachFrame` after every frame.
  void RunFor(double seconds, const std::function<void()>& eachFrame = {}) {
    double end = engine->time() + seconds - 1e-6;
    while (engine->time() < end) {
      engine->Frame(1 / 60.f);
      if (eachFrame) eachFrame();
      Drain();
    }
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      engine->Frame(1 / 60.f);
      Drain();
    }
  }

  void Drain() {
    for (auto& l : tr::Log::TakeCaptured()) log.push_back({engine ? engine->time() : 0, l});
  }
  // Index of the first line equal to `text` at or after `from`; npos when there is none.
  size_t Find(const std::string& text, size_t from = 0) {
    Drain();
    for (size_t i = from; i < log.size(); ++i)
      if (log[i].text == text) return i;
    return npos;
  }
  size_t Count(const std::string& text) {
    Drain();
    size_t n = 0;
    for (auto& l : log) n += l.text == text;
    return n;
  }
  // The lines written from index `from` on.
  std::vector<std::string> LinesFrom(size_t from) {
    Drain();
    std::vector<std::string> out;
    for (size_t i = from; i < log.size(); ++i) out.push_back(log[i].text);
    return out;
  }
  size_t Mark() {
    Drain();
    return log.size();
  }
  size_t CallIndex(const std::string& call, size_t from = 0) const {
    for (size_t i = from; i < script->calls.size(); ++i)
      if (script->calls[i] == call) return i;
    return npos;
  }

  std::filesystem::path saveDir;
  std::unique_ptr<tr::Engine> engine;
  std::shared_ptr<ScriptState> script;
  std::vector<LogLine> log;
};

}  // namespace adtest
