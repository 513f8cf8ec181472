// What a frame of the puzzle costs while it is played, drawn offscreen (and not drawn): the
// level-1 game screen standing still, and played by a very fast player (a free tile picked every sixth of a second,
// a pair completed first when there is one, so that triples burst one after the other; a new
// board when this one is cleared). Everything the game does to answer the picks is in it: the
// flights, lifts and landings, the triples' bursts and combo counts, the tray's warning.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "BenchGame.h"
#include "board/Piece.h"
#include "core/RemoveGameManager.h"
#include "platform/EventBus.h"
#include "platform/Input.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/sdl/Offscreen.h"
#include "vocabulary/Messages.h"

namespace tr {
namespace {

class LevelOne : public BenchGame {
 public:
  LevelOne() : BenchGame("tile-rescue-bench-puzzle") {
    Start();
    for (int i = 0; i < 30; ++i) engine_->Frame(kStep);
    renderer_ = sdl::CreateOffscreenRenderer(engine_->resources());
  }
  bool ok() const { return renderer_ != nullptr; }
  void Frame(bool play, bool render = true) {
    if (play && frame_ % 10 == 0) Pick();
    ++frame_;
    engine_->Frame(kStep);
    if (render) renderer_->Render(engine_->root());
  }
  int picks = 0;

 private:
  void Pick() {
    auto* gm = RemoveGameManager::Instance();
    if (gm->RemoveGamePetState != RemoveGamePetState::Common) {
      // Cleared: a fresh board at once, without the battle (or the saves it makes).
      gm->ClearData();
      engine_->bus().Send(RemoveGameStartGame{1});
      return;
    }
    std::map<int, int> inBar;
    for (auto& r : gm->RemoveItemList) ++inBar[r->Image_Type];
    Piece* best = nullptr;
    int bestScore = -1;
    for (auto& c : gm->MainArea.get()->children()) {
      auto* p = c->GetComponent<Piece>();
      if (!p || !p->PieceItem || !p->PieceItem->CanMove || !p->PieceItem->CanOnClick || c->IsDestroyPending()) continue;
      const int score = inBar[p->PieceItem->Image_Type];
      if (score > bestScore) best = p, bestScore = score;
    }
    if (best && PressButton(best->Piece_Button)) ++picks;
  }

  std::unique_ptr<Renderer> renderer_;  // a member: it goes before the base's engine
  uint64_t frame_ = 0;
};

void Run(benchmark::State& state, bool play, bool render = true) {
  LevelOne scene;
  if (!scene.ok()) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  for (int i = 0; i < 120; ++i) scene.Frame(play, render);
  for (auto _ : state) scene.Frame(play, render);
  state.counters["picks"] = scene.picks;
}

void BM_LevelOneStandingFrameAndRender(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_LevelOneStandingFrameAndRender)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_LevelOnePlayedFrameAndRender(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_LevelOnePlayedFrameAndRender)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same play without drawing: what the simulation spends on it (headless runs, the bot).
void BM_LevelOnePlayedFrame(benchmark::State& state) { Run(state, true, false); }
BENCHMARK(BM_LevelOnePlayedFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace tr
