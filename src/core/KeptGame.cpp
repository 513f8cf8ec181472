#include "core/KeptGame.h"

#include "data/GameLevels.h"
#include "data/LocalData.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace tr::KeptGame {

namespace {
// The rules' record and the kept game must tell the same story: a game kept for another princess,
// or for a level-2 boss the save no longer has, belongs to a progress that is gone.
std::string Mismatch(const GameInProgress& game, const LocalData& progress) {
  if (game.princess != static_cast<int32_t>(progress.CurrentPrinvess)) return "it was played for another princess";
  if (GameLevels::Of(game.level).BossHp == BossHpSource::Saved && (game.bossHp != progress.BossHp || game.bossMaxHp != progress.BossMaxHp))
    return "its boss's hit points are not the saved ones";
  return "";
}
}  // namespace

std::optional<GameInProgress> Load(const LocalData& progress) {
  SaveStore& saves = Engine::Current().saves();
  SaveStore::Loaded loaded = saves.Load(kKey);
  if (loaded.status == SaveStore::Status::Missing) return std::nullopt;
  std::string problem;
  if (loaded.status == SaveStore::Status::Corrupt) {
    problem = "it " + (loaded.error.empty() ? std::string("cannot be read") : loaded.error);
  } else if (auto game = DecodeGameInProgress(loaded.value, &problem)) {
    problem = Mismatch(*game, progress);
    if (problem.empty()) return game;
  }
  const std::string file = saves.PathOf(kKey).string();
  if (auto kept = saves.Quarantine(kKey))
    Log::Error("the game in progress " + file + " cannot be continued (" + problem + "); kept it as " + kept->string() +
               " and starting afresh");
  else
    Log::Error("the game in progress " + file + " cannot be continued (" + problem +
               ") and could not be moved aside; starting afresh (the next game kept replaces it)");
  return std::nullopt;
}

// Not waited for on the disk: it is written after every move, and a power cut that takes it only
// costs the game in progress (a broken one is moved aside at the next start); the progress
// record itself is always durable.
bool Write(const GameInProgress& game) {
  return Engine::Current().saves().Save(kKey, EncodeGameInProgress(game), SaveStore::Durability::Quick);
}

void Drop() { Engine::Current().saves().Remove(kKey); }

}  // namespace tr::KeptGame
