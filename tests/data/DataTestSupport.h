// Shared fixture of the data tests: a fresh engine per test with its own empty save folder.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace tr::test {

namespace fs = std::filesystem;

inline fs::path MakeTempDir(const char* tag) { return tr::test::MakeTempDir("tile-data", tag); }

// Log lines written while it is alive.
class LogCapture {
 public:
  LogCapture() {
    Log::TakeCaptured();
    Log::SetCapture(true);
  }
  ~LogCapture() { Log::SetCapture(false); }
  std::vector<std::string> Take() { return Log::TakeCaptured(); }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saveDir_ = MakeTempDir("save");
    StartEngine();
  }
  void TearDown() override {
    engine_.reset();
    std::error_code ec;
    fs::remove_all(saveDir_, ec);
    if (!assetDir_.empty()) fs::remove_all(assetDir_, ec);
  }

  // Ends the run and starts a new one on the same save folder (a second start of the game).
  void Restart() {
    engine_.reset();
    StartEngine();
  }

  // Switches to a private assets folder (for broken tables or test templates); takes effect at
  // the next StartEngine/Restart.
  fs::path PrivateAssets() {
    if (assetDir_.empty()) assetDir_ = MakeTempDir("assets");
    return assetDir_;
  }

  void StartEngine() {
    EngineConfig config;
    config.assetDir = assetDir_.empty() ? fs::path(TILE_ASSET_DIR) : assetDir_;
    config.saveDir = saveDir_;
    config.seed = 12345;
    engine_ = std::make_unique<Engine>(config);
  }

  fs::path saveDir_;
  fs::path assetDir_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace tr::test
