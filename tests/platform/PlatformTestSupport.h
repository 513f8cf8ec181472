// Shared pieces of the platform tests: a fresh engine per test (own empty save folder, the small
// test assets of tests/platform/assets), frame stepping at the headless 1/60 s, and log capture.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "TestFiles.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"

namespace tr::test {

namespace fs = std::filesystem;

constexpr float kStep = 1 / 60.f;

inline fs::path TestAssetDir() { return fs::path(TILE_TEST_DIR) / "platform" / "assets"; }

inline fs::path MakeTempDir(const char* tag) { return tr::test::MakeTempDir("tile-plat", tag); }

// Log lines written while it is alive (nothing echoed to stderr meanwhile).
class LogCapture {
 public:
  explicit LogCapture(LogLevel level = LogLevel::Max) : oldLevel_(Log::Level()) {
    Log::TakeCaptured();
    Log::SetLevel(level);
    Log::SetEcho(false);
    Log::SetCapture(true);
  }
  ~LogCapture() {
    Log::SetCapture(false);
    Log::SetEcho(true);
    Log::SetLevel(oldLevel_);
    Log::TakeCaptured();
  }
  std::vector<std::string> Take() { return Log::TakeCaptured(); }
  // True when some captured line contains `part` (the captured lines are consumed).
  bool Saw(const std::string& part) {
    for (auto& l : Take())
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  LogLevel oldLevel_;
};

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saveDir_ = MakeTempDir("save");
    StartEngine();
  }
  void TearDown() override {
    engine_.reset();
    std::error_code ec;
    fs::remove_all(saveDir_, ec);
  }
  void StartEngine() {
    EngineConfig config;
    config.assetDir = TestAssetDir();
    config.saveDir = saveDir_;
    config.seed = 7;
    engine_ = std::make_unique<Engine>(config);
  }

  Engine& engine() { return *engine_; }
  Node* root() { return engine_->root(); }
  // Frames of the fixed headless step.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->Frame(kStep);
  }

  fs::path saveDir_;
  std::unique_ptr<Engine> engine_;
};

// Writes what happens to it into a shared journal ("Start:A", "Update:A", "OnDestroy:A").
class Recorder : public Component {
 public:
  explicit Recorder(std::vector<std::string>* journal) : journal_(journal) {}
  void Start() override { Note("Start"); }
  void Update(float) override { Note("Update"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* what) { journal_->push_back(std::string(what) + ":" + node()->name); }
  std::vector<std::string>* journal_;
};

}  // namespace tr::test
