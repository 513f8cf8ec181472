// One headless frame (Engine::Frame at the fixed 1/60 s step) of a busy scene: 400 images in a
// panel, 60 endless tweens and 20 routines. Goal: well under 0.1 ms a frame.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/Routine.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace {

namespace fs = std::filesystem;

// A unit that acts every frame, and one that acts every tenth of a second.
tr::Routine Ticker(tr::Node* node, int* work) {
  for (;;) {
    // Counting before the first suspension means each resume adds one, and the loop has no exit of
    // its own.
    ++*work;
    node->rect.localEulerAngles.z += 0.5f;
    co_await tr::NextFrame();
  }
}
tr::Routine Pulse(int* work) {
  for (;;) {
    ++*work;
    co_await tr::WaitSeconds(0.1f);
  }
}

// Routines hold the address of work, so a scene must stay where it was built for as long as its
// engine runs them.
struct BusyScene {
  fs::path saveDir;
  std::unique_ptr<tr::Engine> engine;
  int work = 0;

  BusyScene() {
    std::string pattern = (fs::temp_directory_path() / "tile-bench-frame-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern needs a writable buffer and afterwards holds
    // the real folder name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    saveDir = pattern;
    engine = std::make_unique<tr::Engine>(tr::EngineConfig{TILE_ASSET_DIR, saveDir, 1});

    tr::Node* area = engine->panels().LevelRoot(tr::UILevel::Common)->CreateChild("MainArea");
    area->rect.sizeDelta = {700, 1000};
    std::vector<tr::Node*> pieces;
    for (int i = 0; i < 400; ++i) {
      tr::Node* n = area->CreateChild("Piece" + std::to_string(i));
      n->rect.sizeDelta = {64, 64};
      // Twenty columns by twenty rows: piece 0 sits at (-330, -480) and piece 399 at (316, 432).
      // Steps of 34 and 48 are smaller than the 64-unit pieces, so neighbours overlap.
      n->rect.anchoredPosition = {static_cast<float>(i % 20) * 34 - 330, static_cast<float>(i / 20) * 48 - 480};
      auto* img = n->AddComponent<tr::Image>();
      img->sprite = "Game/RemoveGame/" + std::to_string(i % 18);
      pieces.push_back(n);
    }
    for (int i = 0; i < 60; ++i) {
      // Every sixth piece, up to index 354.
      tr::Node* n = pieces[static_cast<size_t>(i * 6)];
      tr::TweenHandle t;
      switch (i % 4) {
        case 0: t = tr::DOAnchorPos(n, n->rect.anchoredPosition + tr::Vec2{0, 40}, 0.7f); break;
        case 1: t = tr::DOScale(n, 1.2f, 0.5f); break;
        case 2: t = tr::DORotate(n, {0, 0, 360}, 2.f, tr::RotateMode::FastBeyond360); break;
        default: t = tr::DOColor(n->GetComponent<tr::Image>(), tr::Color{1, 1, 1, 0.4f}, 0.9f); break;
      }
      // A full turn ends at the angle it began with, so restarting shows no jump; the other kinds
      // must run back to their start.
      t->SetLoops(-1, i % 4 == 2 ? tr::LoopType::Restart : tr::LoopType::Yoyo);
    }
    for (int i = 0; i < 20; ++i) {
      // Indices 3, 23 up to 383 are odd while tweened ones are even, so Ticker never turns a piece
      // that a tween is also driving.
      tr::Node* host = pieces[static_cast<size_t>(i * 20 + 3)];
      if (i % 2) tr::StartRoutine(host, Ticker(host, &work));
      else tr::StartRoutine(host, Pulse(&work));
    }
    engine->Frame(1 / 60.f);  // Start everything once
  }
  ~BusyScene() {
    // The engine goes first, while work and the save folder still exist.
    engine.reset();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(saveDir, ec);
  }
};

void BM_HeadlessFrame(benchmark::State& state) {
  BusyScene scene;
  // The scene is built before this loop, so its setup is not timed.
  for (auto _ : state) scene.engine->Frame(1 / 60.f);
  benchmark::DoNotOptimize(scene.work);
  state.counters["tweens"] = static_cast<double>(scene.engine->tweens().ActiveCount());
  state.counters["routines"] = static_cast<double>(scene.engine->routines().Count());
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
