// Boots the real game headless in a fresh save folder and plays it through the script runner's
// commands, as a player would: taps, keys and time.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/GameApp.h"
#include "app/StateDump.h"
#include "board/Piece.h"
#include "core/RemoveGameManager.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/ScriptRunner.h"
#include "screens/GameManager.h"

namespace tr::test {

inline std::filesystem::path FreshDir(const std::string& tag) {
  static int counter = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("tile-rescue-test-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saveDir_ = FreshDir("game");
    // The first-run hint has its own test; elsewhere it would only stand in the way.
    if (skipHint_) std::ofstream(saveDir_ / "Settings.json") << R"({"hintShown": true})";
    Log::SetEcho(false);
    Log::SetCapture(true);
    Log::TakeCaptured();
    // Each test is a program of its own: a bot run before it in this process turned keeping off.
    RemoveGameManager::KeepsGames = true;
    Boot(seed_);
  }
  void TearDown() override {
    runner_.reset();
    engine_.reset();
    Log::SetCapture(false);
    std::filesystem::remove_all(saveDir_);
  }
  // A new program start on the same save folder. The program goes straight back into a game left
  // in progress; most tests mean a start on the main screen, so that game is dropped first
  // unless `resume`.
  void Boot(uint64_t seed, bool resume = false) {
    runner_.reset();
    engine_.reset();
    if (!resume) std::filesystem::remove(saveDir_ / "GameInProgress.json");
    EngineConfig config;
    config.assetDir = assetDir_;
    config.saveDir = saveDir_;
    config.seed = seed;
    engine_ = std::make_unique<Engine>(config);
    BootGame(*engine_);
    runner_ = std::make_unique<ScriptRunner>(*engine_, 1.0f / 60.0f);
    AddGameCommands(*runner_);
    Run("frames 1");
  }
  // Runs script lines; fails the test on a script error.
  void Run(const std::string& lines) {
    std::istringstream in(lines);
    std::string line;
    std::ostringstream out;
    while (std::getline(in, line)) {
      std::string err = runner_->Execute(line, out);
      ASSERT_EQ(err, "") << "script line: " << line;
    }
  }
  std::string Try(const std::string& line) {
    std::ostringstream out;
    return runner_->Execute(line, out);
  }
  nlohmann::json State() { return runner_->State(); }
  // A player's tap on the node, `offset` canvas units from its middle: through one frame's
  // input and the real hit test, unlike `tap` and `tap-piece`, which press the button directly.
  void TapAt(Node* n, Vec2 offset = {}) {
    ASSERT_TRUE(n);
    Vec2 p = n->WorldPosition() + offset;
    Run("tap-at " + std::to_string(p.x) + " " + std::to_string(p.y));
  }
  // The piece view that shows this record, wherever it lies (board, stacks, holding row, bar).
  Node* TileOf(const PieceItemPtr& record) {
    for (NodeRef* area : {&gm()->MainArea, &gm()->HardArea, &gm()->PropRemoveArea, &gm()->RemoveArea})
      if (Node* a = area->get())
        for (auto& c : a->children())
          if (auto* p = c->GetComponent<Piece>(); p && p->PieceItem == record && !c->IsDestroyPending()) return c.get();
    return nullptr;
  }
  void TapTile(const PieceItemPtr& record) { TapAt(TileOf(record)); }
  void StartGame() { Run("tap RemoveGameMainPanel/Start_Button\nframes 1"); }
  // Which tiles a triple is made from: the top layer (the free ones of the level-1 deal), or any free one.
  enum class Pick { TopLayer, AnyFree };
  // A battle with one pet: the first three such tiles given `picture` and picked, then the debug key
  // once the summon has landed. The attack starts some 3 s later.
  void OnePetBattle(int picture = 16, Pick pick = Pick::TopLayer) {
    auto& list = gm()->PieceItemList;
    for (int picked = 0; picked < 3; ++picked) {
      auto it = std::find_if(list.begin(), list.end(),
                             [&](const PieceItemPtr& r) { return pick == Pick::TopLayer ? r->z == 2 : r->CanMove; });
      ASSERT_NE(it, list.end()) << "no tile left to pick";
      (*it)->Image_Type = picture;
      Run("tap-piece board " + std::to_string(it - list.begin()));
    }
    Run("wait 0.6\nkey k");
  }
  RemoveGameManager* gm() { return RemoveGameManager::Instance(); }
  Engine& engine() { return *engine_; }

  uint64_t seed_ = 7;
  bool skipHint_ = true;
  std::filesystem::path assetDir_ = TILE_ASSET_DIR;  // a test may boot on a changed copy
  std::filesystem::path saveDir_;
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<ScriptRunner> runner_;
};

}  // namespace tr::test
