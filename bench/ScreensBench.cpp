// The screens a player looks at longest: the main screen, and the game-over screen over the game
// screen (its boss bar shrinking for the first 2 s). One frame and one offscreen render each.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/sdl/Offscreen.h"

namespace tr {
namespace {

class ScreenScene : public BenchGame {
 public:
  explicit ScreenScene(bool gameOver) : BenchGame("tile-rescue-bench-screens") {
    if (gameOver) {
      Start();
      engine_->input().keysDown.push_back("k");  // no pets: lost at once
      for (int i = 0; i < 3; ++i) engine_->Frame(kStep);
    }
    for (int i = 0; i < 30; ++i) engine_->Frame(kStep);
  }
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
