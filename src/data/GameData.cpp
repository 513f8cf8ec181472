#include "data/GameData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "data/LocalDataCodec.h"
#include "data/SaveDataStringTools.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace tr {

namespace {
constexpr float kMusicOnVolume = 0.6f;
constexpr float kFirstBossHp = 550;
constexpr float kBossHpPerPrincess = 25;
// The saved boss always keeps a hit point: worn down to nothing it would show no boss and fall
// to the first shot.
constexpr float kMinBossHp = 1;
}  // namespace

void GameData::OnInit() {
  SaveStore& saves = Engine::Current().saves();
  const char* key = SaveDataStringTools::LocalData;
  SaveStore::Loaded loaded = saves.Load(key);

  std::string problem;
  if (loaded.status == SaveStore::Status::Ok) {
    if (auto decoded = DecodeLocalData(loaded.value, &problem)) {
      LocalData = std::move(*decoded);
      // Saves of earlier versions may hold less (they had no floor).
      LocalData.BossHp = std::max(LocalData.BossHp, kMinBossHp);
      return;
    }
  } else if (loaded.status == SaveStore::Status::Corrupt) {
    problem = "it " + (loaded.error.empty() ? std::string("cannot be read") : loaded.error);
  }

  LocalData = tr::LocalData::FirstRun();
  if (problem.empty()) {  // first start
    Save();
    return;
  }

  // Keep the player's file: it may be repairable by hand, and overwriting it loses progress.
  const std::string file = saves.PathOf(key).string();
  if (auto kept = saves.Quarantine(key)) {
    Log::Error("GameData: save file " + file + " is unusable (" + problem + "); kept it as " + kept->string() +
               " and started from the first-run record");
    Save();
  } else {
    // Could not move it aside: the player's file outweighs this run's progress.
    holdSaves_ = true;
    Log::Error("GameData: save file " + file + " is unusable (" + problem +
               ") and could not be moved aside; playing from the first-run record without saving, so the file "
               "stays as it is");
  }
}

void GameData::ChangeChallengeNum() {
  int32_t& n = LocalData.ChallengeNum[LocalData.CurrentPrinvess];
  if (n < std::numeric_limits<int32_t>::max()) ++n;
  Save();
}

void GameData::BossCurrentHp(float hp) {
  if (!std::isfinite(hp)) {
    Log::Error("GameData: BossCurrentHp ignored a non-finite amount " + std::to_string(hp));
    return;
  }
  if (hp < 0) {
    // A loss wears the boss down, never builds it up.
    Log::Error("GameData: BossCurrentHp ignored a negative amount " + std::to_string(hp));
    hp = 0;
  }
  LocalData.BossHp = std::max(LocalData.BossHp - hp, kMinBossHp);
  Save();
}

void GameData::PassBarrier() {
  LocalData.PrincessesDic[LocalData.CurrentPrinvess] = true;
  if (LocalData.CurrentPrinvess != RemoveGamePrincess::Null)
    LocalData.CurrentPrinvess = static_cast<RemoveGamePrincess>(static_cast<int32_t>(LocalData.CurrentPrinvess) + 1);
  const float hp = kFirstBossHp + kBossHpPerPrincess * static_cast<float>(static_cast<int32_t>(LocalData.CurrentPrinvess));
  LocalData.BossHp = hp;
  LocalData.BossMaxHp = hp;
  Save();
}

void GameData::ChangeMusic() {
  LocalData.IsOpenMusic = !LocalData.IsOpenMusic;
  Engine::Current().music().SetVolume(LocalData.IsOpenMusic ? kMusicOnVolume : 0.f);
  Save();
}

int32_t GameData::CurrentChallengeNum() const {
  auto it = LocalData.ChallengeNum.find(LocalData.CurrentPrinvess);
  return it == LocalData.ChallengeNum.end() ? 0 : it->second;
}

void GameData::Save() {
  if (holdSaves_) return;
  // A failed write (disk full) is logged by the store; the old record stays and the run goes on.
  Engine::Current().saves().Save(SaveDataStringTools::LocalData, EncodeLocalData(LocalData));
}

}  // namespace tr
