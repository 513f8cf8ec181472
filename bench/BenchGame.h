// The game booted headless for a benchmark, one frame in, on a save folder of its own that is
// emptied first and removed with it (a benchmark must not start from another run's progress).
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/UI.h"

namespace tr {

inline constexpr float kStep = 1.0f / 60.0f;

class BenchGame {
 public:
  // `folder`: the save folder's name in the temporary directory, one for each benchmark file.
  explicit BenchGame(const std::string& folder) {
    Log::SetEcho(false);
    dir_ = std::filesystem::temp_directory_path() / folder;
    std::filesystem::remove_all(dir_);
    engine_ = std::make_unique<Engine>(EngineConfig{TILE_ASSET_DIR, dir_, 1});
    BootGame(*engine_);
    engine_->Frame(kStep);
  }
  ~BenchGame() {
    engine_.reset();
    std::filesystem::remove_all(dir_);
  }
  BenchGame(const BenchGame&) = delete;
  BenchGame& operator=(const BenchGame&) = delete;

  // The main screen's start button, then the first-run hint closed: level 1 dealt.
  void Start() {
    engine_->panels().Find("RemoveGameMainPanel")->node()->FindDeep("Start_Button")->GetComponent<Button>()->Click();
    engine_->Frame(kStep);
    if (auto* hint = engine_->panels().Find("HintPanel")) hint->CloseSelf();
  }
  Engine& engine() { return *engine_; }

 protected:
  std::filesystem::path dir_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace tr
