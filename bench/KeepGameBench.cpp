// What keeping the game in progress costs: the snapshot of the field, its JSON, and the write of
// the record into the save folder (with and without waiting for the disk), on the largest
// level-2 pile the deal can make (330 tiles and both stacks); then reading it back (load and the
// whole check) as a start does.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "battle/RemoveGamePet.h"
#include "core/KeptGame.h"
#include "core/RemoveGameManager.h"
#include "screens/GameManager.h"
#include "screens/RemoveGamePanel.h"

namespace tr {
namespace {

class FullPile : public BenchGame {
 public:
  FullPile() : BenchGame("tile-rescue-bench-keep") {
    Start();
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
    // The level-2 boss as the game screen sets it up: the saved hit points.
    if (auto* unit = gm->Boss.get()->GetComponent<RemoveGamePet>()) {
      unit->Hp = GameManager::Data()->LocalData.BossHp;
      unit->MaxHp = GameManager::Data()->LocalData.BossMaxHp;
    }
    engine_->Frame(kStep);
  }
};

FullPile& Scene() {
  static FullPile scene;
  return scene;
}

void BM_KeepSnapshot(benchmark::State& state) {
  auto* gm = (Scene(), RemoveGameManager::Instance());
  for (auto _ : state) benchmark::DoNotOptimize(gm->Snapshot());
  state.counters["tiles"] = static_cast<double>(gm->PieceItemList.size() + gm->HardItemList.size());
}
BENCHMARK(BM_KeepSnapshot);

void BM_KeepEncode(benchmark::State& state) {
  auto game = (Scene(), RemoveGameManager::Instance()->Snapshot());
  for (auto _ : state) benchmark::DoNotOptimize(EncodeGameInProgress(game));
  state.counters["bytes"] = static_cast<double>(EncodeGameInProgress(game).dump(1, '\t').size());
}
BENCHMARK(BM_KeepEncode);

// The JSON text, as the save store writes it (indented) and without the indentation.
void BM_KeepDumpIndented(benchmark::State& state) {
  auto j = EncodeGameInProgress((Scene(), RemoveGameManager::Instance()->Snapshot()));
  for (auto _ : state) benchmark::DoNotOptimize(j.dump(1, '\t'));
}
BENCHMARK(BM_KeepDumpIndented);

void BM_KeepDumpCompact(benchmark::State& state) {
  auto j = EncodeGameInProgress((Scene(), RemoveGameManager::Instance()->Snapshot()));
  for (auto _ : state) benchmark::DoNotOptimize(j.dump());
}
BENCHMARK(BM_KeepDumpCompact);

// The whole write as the game makes it after a move: snapshot, JSON, file, rename.
void BM_KeepWrite(benchmark::State& state) {
  auto* gm = (Scene(), RemoveGameManager::Instance());
  for (auto _ : state) KeptGame::Write(gm->Snapshot());
}
BENCHMARK(BM_KeepWrite)->Unit(benchmark::kMicrosecond);

// The same waiting for the disk each time (fsync of the file and the folder), as the progress
// record is written.
void BM_KeepWriteDurable(benchmark::State& state) {
  auto* gm = (Scene(), RemoveGameManager::Instance());
  for (auto _ : state) Scene().engine().saves().Save(KeptGame::kKey, EncodeGameInProgress(gm->Snapshot()));
}
BENCHMARK(BM_KeepWriteDurable)->Unit(benchmark::kMicrosecond);

// A start's side: the record read back and checked whole.
void BM_KeepLoad(benchmark::State& state) {
  auto* gm = (Scene(), RemoveGameManager::Instance());
  KeptGame::Write(gm->Snapshot());
  GameData* data = GameManager::Data();
  for (auto _ : state) {
    auto kept = KeptGame::Load(data->LocalData);
    if (!kept) state.SkipWithError("the kept game did not load");
    benchmark::DoNotOptimize(kept);
  }
}
BENCHMARK(BM_KeepLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tr
