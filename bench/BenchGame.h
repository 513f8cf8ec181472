// The game booted headless for a benchmark, one frame in, on a save folder of its own that is
// emptied first and removed with it (a benchmark must not start from another run's progress).
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "core/RemoveGameManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/UI.h"
#include "screens/RemoveGamePanel.h"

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
  // After Start: the level-2 board laid over every cell of every layer (the pile the random
  // draws can at most make), its hard stacks and the pictures dealt.
  void DealFullLevel2Pile() {
    auto* gm = RemoveGameManager::Instance();
    auto* panel = engine_->panels().Get<RemoveGamePanel>();
    gm->ClearData();
    engine_->FlushDestroyed();
    gm->InitStartGame(2);
    for (int z = 0; z < 20; ++z) {
      bool even = z % 2 == 0;
      int x0, x1, y0, y1;
      if (z <= 7) even ? (x0 = 0, x1 = 1, y0 = -1, y1 = 1) : (x0 = -1, x1 = 1, y0 = -1, y1 = 1);
      else if (z <= 15) even ? (x0 = -1, x1 = 2, y0 = -1, y1 = 2) : (x0 = -2, x1 = 2, y0 = -1, y1 = 2);
      else even ? (x0 = -2, x1 = 3, y0 = -2, y1 = 2) : (x0 = -3, x1 = 3, y0 = -2, y1 = 2);
      for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y) {
          if (z % 2 == 1 && z <= 4 && x == 0 && y == 0) break;
          panel->CreatePiece(panel->MainArea, PieceType::Level_2_Normal, 2, x, y, z);
        }
    }
    panel->InitLevel_2_HardPiece();
    panel->InitLevel_2_PieceImage();
    panel->InitLevel_2_HardPieceImage();
  }
  Engine& engine() { return *engine_; }

 protected:
  std::filesystem::path dir_;
  std::unique_ptr<Engine> engine_;
};

}  // namespace tr
