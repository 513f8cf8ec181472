// Frame cost of a busy game screen: 400 images, 60 running tweens, 20 routines, drawn offscreen
// at 720 x 1280 by the software renderer (what headless screenshots use); the same frame without
// drawing; and the start-up costs (the picture atlas, the two tunes).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/Routine.h"
#include "platform/Synth.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "platform/sdl/Offscreen.h"
#include "platform/sdl/SceneRenderer.h"

namespace {

using namespace tr;

Node* Add(Node* parent, Vec2 pos, Vec2 size, std::string sprite) {
  Node* n = parent->CreateChild("N");
  n->rect.anchoredPosition = pos;
  n->rect.sizeDelta = size;
  n->AddComponent<Image>()->sprite = std::move(sprite);
  return n;
}

Routine Drift(Node* n) {
  for (int frame = 0;; ++frame) {
    n->rect.anchoredPosition.x += (frame / 30) % 2 ? 1.f : -1.f;
    co_await NextFrame();
  }
}

// The board: a sky, then 133 tiles of shadow, tile and animal (400 images), a third of them
// wobbling (tweens) and some drifting (routines).
struct Scene {
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Renderer> renderer;
  Scene() {
    Log::SetLevel(LogLevel::Error);
    engine = std::make_unique<Engine>(EngineConfig{TILE_ASSET_DIR, std::filesystem::temp_directory_path() / "tile-bench", 1});
    engine->resources().Init();
    renderer = sdl::CreateOffscreenRenderer(engine->resources());
    Node* root = engine->uiRoot();
    Add(root, {0, 0}, {720, 1280}, "Ui/Sky");
    int tweens = 0, routines = 0;
    for (int i = 0; i < 133; ++i) {
      const Vec2 at{-300.f + 85 * static_cast<float>(i % 8), 520 - 70.f * static_cast<float>(i / 8)};
      Add(root, {at.x + 3, at.y - 5}, {80, 82}, "Ui/TileShadow");
      Node* tile = Add(root, at, {77, 77.5f}, "Ui/Tile");
      Add(tile, {0, 2}, {64, 64}, "Game/RemoveGame/" + std::to_string(i % 18));
      if (tweens < 60 && i % 2 == 0) {
        DOScale(tile, 1.1f, 0.6f)->SetLoops(-1, LoopType::Yoyo);
        ++tweens;
      }
      if (routines < 20 && i % 6 == 1) {
        StartRoutine(tile, Drift(tile));
        ++routines;
      }
    }
    engine->Frame(1 / 60.f);
  }
};

Scene& SharedScene() {
  static Scene scene;
  return scene;
}

void BM_FrameAndRender(benchmark::State& state) {
  Scene& s = SharedScene();
  if (!s.renderer) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  for (auto _ : state) {
    s.engine->Frame(1 / 60.f);
    s.renderer->Render(s.engine->root());
  }
  if (auto* scene = sdl::SceneOf(s.renderer.get())) {
    state.counters["quads"] = static_cast<double>(scene->quadCount());
    state.counters["calls"] = static_cast<double>(scene->drawCalls());
  }
}
BENCHMARK(BM_FrameAndRender)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FrameOnly(benchmark::State& state) {
  Scene& s = SharedScene();
  for (auto _ : state) s.engine->Frame(1 / 60.f);
  state.counters["tweens"] = static_cast<double>(s.engine->tweens().ActiveCount());
  state.counters["routines"] = static_cast<double>(s.engine->routines().Count());
}
BENCHMARK(BM_FrameOnly)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Start-up: SDL, fonts and every picture of the manifest into the atlas.
void BM_CreateOffscreenRenderer(benchmark::State& state) {
  Log::SetLevel(LogLevel::Error);
  Resources resources(TILE_ASSET_DIR);
  resources.Init();
  auto keep = sdl::CreateOffscreenRenderer(resources, 72, 128);  // SDL itself stays up between runs
  for (auto _ : state) benchmark::DoNotOptimize(sdl::CreateOffscreenRenderer(resources));
}
BENCHMARK(BM_CreateOffscreenRenderer)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_RenderBothTunes(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::path(TILE_ASSET_DIR) / "music";
  nlohmann::json tunes[2];
  std::ifstream(dir / "Fendle.json") >> tunes[0];
  std::ifstream(dir / "Quenfirth.json") >> tunes[1];
  for (auto _ : state) {
    std::string error;
    for (const auto& t : tunes) benchmark::DoNotOptimize(RenderTune(t, &error));
  }
}
BENCHMARK(BM_RenderBothTunes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
