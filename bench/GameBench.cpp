// The game's heaviest scene: level 2 with the largest pile (330 pieces), both hard stacks, 12 pets
// and 40 projectiles in flight. One headless frame of it; one offscreen render of it standing
// still, the same drawn item by item (no cache), and frames with their renders while the pets
// bob and the shots fly. Then the same pile lost (the tray full) and the battle fought over it by
// the 12 pets and the boss: frames with their renders as the fight runs.
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchGame.h"
#include "battle/RemoveGamePet.h"
#include "core/RemoveGameManager.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/Resources.h"
#include "platform/Routine.h"
#include "platform/Tween.h"
#include "platform/sdl/Offscreen.h"
#include "platform/sdl/SceneRenderer.h"
#include "screens/RemoveGamePanel.h"

namespace tr {
namespace {

class HeavyScene : public BenchGame {
 public:
  HeavyScene() : BenchGame("tile-rescue-bench") {
    Start();
    DealFullLevel2Pile();
    auto* gm = RemoveGameManager::Instance();
    pieces_ = gm->PieceItemList.size();
    for (int i = 0; i < 12; ++i) {
      auto r = std::make_shared<PieceItem>();
      r->Image_Type = i;
      gm->CreatPet(r);
    }
    for (int i = 0; i < 90; ++i) engine_->Frame(kStep);  // pets shown, sizes settled
  }
  // Keeps 40 projectiles in flight, as a busy battle does.
  void TopUpProjectiles() {
    auto* gm = RemoveGameManager::Instance();
    Node* fx = gm->EffectArea.get();
    size_t flying = 0;
    for (auto& c : fx->children()) flying += c->name == "PetBullet" || c->GetComponentInChildren<Image>() != nullptr;
    for (size_t i = flying; i < 40; ++i) {
      Node* shot = engine_->resources().Instantiate("petbullet", fx);
      Node* from = gm->PetObjList[i % gm->PetObjList.size()].get();
      shot->SetWorldPosition(from->WorldPosition());
    }
  }
  // The puzzle lost with everything on the board (every tile locked, as a full tray leaves it),
  // the battle started and fought until every unit shoots. Nobody falls: the fight stays busy.
  void IntoBattle() {
    auto* gm = RemoveGameManager::Instance();
    for (auto* list : {&gm->PieceItemList, &gm->HardItemList})
      for (auto& r : *list) r->CanOnClick = false;
    gm->PassLevel = false;
    StartRoutine(gm->node(), gm->StartBattle());
    for (int i = 0; i < 60 * 5; ++i) {
      Immortal();
      engine_->Frame(kStep);
    }
  }
  void Immortal() {
    auto* gm = RemoveGameManager::Instance();
    for (auto& p : gm->PetObjList)
      if (auto* unit = p.get()->GetComponent<RemoveGamePet>()) unit->Hp = 1e9f;
    if (auto* boss = gm->Boss.get()->GetComponent<RemoveGamePet>()) boss->Hp = boss->MaxHp = 1e9f;
  }
  size_t pieces() const { return pieces_; }

 private:
  size_t pieces_ = 0;
};

void BM_Level2Frame(benchmark::State& state) {
  HeavyScene scene;
  for (auto _ : state) {
    scene.TopUpProjectiles();
    scene.engine().Frame(kStep);
  }
  state.counters["pieces"] = static_cast<double>(scene.pieces());
  state.counters["tweens"] = static_cast<double>(scene.engine().tweens().ActiveCount());
}
BENCHMARK(BM_Level2Frame)->Unit(benchmark::kMicrosecond);

void CacheCounters(benchmark::State& state, Renderer& renderer) {
  if (auto* scene = sdl::SceneOf(&renderer)) {
    state.counters["static"] = static_cast<double>(scene->cacheStats().staticItems);
    state.counters["live"] = static_cast<double>(scene->cacheStats().liveItems);
    state.counters["composes"] = static_cast<double>(scene->cacheStats().composes);
  }
}

void Level2Render(benchmark::State& state, bool cached, bool moving) {
  HeavyScene scene;
  scene.TopUpProjectiles();
  scene.engine().Frame(kStep);
  auto renderer = sdl::CreateOffscreenRenderer(scene.engine().resources());
  if (!renderer) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  sdl::SceneOf(renderer.get())->SetCaching(cached);
  for (auto _ : state) {
    if (moving) {
      scene.TopUpProjectiles();
      scene.engine().Frame(kStep);
    }
    renderer->Render(scene.engine().root());
  }
  CacheCounters(state, *renderer);
}

void BM_Level2Render(benchmark::State& state) { Level2Render(state, true, false); }
BENCHMARK(BM_Level2Render)->Unit(benchmark::kMillisecond);

void BM_Level2RenderUncached(benchmark::State& state) { Level2Render(state, false, false); }
BENCHMARK(BM_Level2RenderUncached)->Unit(benchmark::kMillisecond);

// A frame and its render: what a window on the software renderer spends a frame of the battle.
void BM_Level2FrameAndRender(benchmark::State& state) { Level2Render(state, true, true); }
BENCHMARK(BM_Level2FrameAndRender)->Unit(benchmark::kMillisecond);

void BM_Level2FrameAndRenderUncached(benchmark::State& state) { Level2Render(state, false, true); }
BENCHMARK(BM_Level2FrameAndRenderUncached)->Unit(benchmark::kMillisecond);

// A level-2 fight on the software renderer: `warmFrames` frames first (120, two seconds: every
// picture painted, every size baked, the cache filled, as a window open a while shows it; 0: a
// fresh renderer's first frames), then frames with their renders. `renderOnly` leaves the
// frame's own update out of the time.
void Level2Battle(benchmark::State& state, int warmFrames, bool renderOnly) {
  HeavyScene scene;
  scene.IntoBattle();
  auto renderer = sdl::CreateOffscreenRenderer(scene.engine().resources());
  if (!renderer) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  for (int i = 0; i < warmFrames; ++i) {
    scene.Immortal();
    scene.engine().Frame(kStep);
    renderer->Render(scene.engine().root());
  }
  const uint64_t composesBefore = sdl::SceneOf(renderer.get())->cacheStats().composes;
  for (auto _ : state) {
    if (renderOnly) state.PauseTiming();
    scene.Immortal();
    scene.engine().Frame(kStep);
    if (renderOnly) state.ResumeTiming();
    renderer->Render(scene.engine().root());
  }
  CacheCounters(state, *renderer);
  state.counters["composes"] = static_cast<double>(sdl::SceneOf(renderer.get())->cacheStats().composes - composesBefore);
  state.counters["shots"] = static_cast<double>(RemoveGameManager::Instance()->EffectArea.get()->ChildCount());
}
void BM_Level2BattleFrameAndRender(benchmark::State& state) { Level2Battle(state, 0, false); }
BENCHMARK(BM_Level2BattleFrameAndRender)->Unit(benchmark::kMillisecond);
void BM_Level2BattleSteadyFrameAndRender(benchmark::State& state) { Level2Battle(state, 120, false); }
BENCHMARK(BM_Level2BattleSteadyFrameAndRender)->Unit(benchmark::kMillisecond);
void BM_Level2BattleSteadyRender(benchmark::State& state) { Level2Battle(state, 120, true); }
BENCHMARK(BM_Level2BattleSteadyRender)->Unit(benchmark::kMillisecond);

// The main screen as a window shows it: its clouds, bird and pulsing button move every frame.
void BM_MainScreenFrameAndRender(benchmark::State& state) {
  BenchGame game("tile-rescue-bench-main");
  Engine& engine = game.engine();
  for (int i = 1; i < 60; ++i) engine.Frame(kStep);
  auto renderer = sdl::CreateOffscreenRenderer(engine.resources(), static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  if (!renderer) {
    state.SkipWithError("no offscreen renderer");
    return;
  }
  for (auto _ : state) {
    engine.Frame(kStep);
    renderer->Render(engine.root());
  }
  CacheCounters(state, *renderer);
}
BENCHMARK(BM_MainScreenFrameAndRender)->Args({450, 800})->Args({720, 1280})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tr
