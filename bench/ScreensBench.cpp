// The screens a player looks at longest: the main screen, and the game-over screen over the game
// screen (its boss bar shrinking for the first 2 s). One frame and one offscreen render each.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/GameApp.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "platform/sdl/Offscreen.h"

namespace tr {
namespace {

constexpr float kStep = 1.0f / 60.0f;

class ScreenScene {
 public:
  explicit ScreenScene(bool gameOver) {
    Log::SetEcho(false);
    dir_ = std::filesystem::temp_directory_path() / "tile-rescue-bench-screens";
    std::filesystem::remove_all(dir_);
    engine_ = std::make_unique<Engine>(EngineConfig{TILE_ASSET_DIR, dir_, 1});
    BootGame(*engine_);
    engine_->Frame(kStep);
    if (gameOver) {
      engine_->panels().Find("RemoveGameMainPanel")->node()->FindDeep("Start_Button")->GetComponent<Button>()->Click();
      engine_->Frame(kStep);
      if (auto* hint = engine_->panels().Find("HintPanel")) hint->CloseSelf();
      engine_->input().keysDown.push_back("k");  // no pets: lost at once
      for (int i = 0; i < 3; ++i) engine_->Frame(kStep);
    }
    for (int i = 0; i < 30; ++i) engine_->Frame(kStep);
  }
  ~ScreenScene() {
    engine_.reset();
    std::filesystem::remove_all(dir_);
  }
  Engine& engine() { return *engine_; }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<Engine> engine_;
};

void FrameAndRender(benchmark::State& state, bool gameOver) {
  ScreenScene scene(gameOver);
  auto renderer = sdl::CreateOffscreenRenderer(scene.engine().resources());
  if (!renderer) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  for (auto _ : state) {
    scene.engine().Frame(kStep);
    renderer->Render(scene.engine().root());
  }
}

void BM_MainScreen(benchmark::State& state) { FrameAndRender(state, false); }
BENCHMARK(BM_MainScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_GameOverScreen(benchmark::State& state) { FrameAndRender(state, true); }
BENCHMARK(BM_GameOverScreen)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tr
