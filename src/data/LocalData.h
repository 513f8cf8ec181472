// The player's saved progress: one record, kept under SaveDataStringTools::LocalData.
#pragma once
#include <cstdint>
#include <map>

#include "data/RemoveGamePrincess.h"

namespace tr {

struct LocalData {
  // Whether each princess has been freed. Binggan..Monv; PassBarrier may add Null.
  std::map<RemoveGamePrincess, bool> PrincessesDic;
  // The princess the player fights for now (Null once all four are free).
  RemoveGamePrincess CurrentPrinvess = RemoveGamePrincess::Binggan;
  // Attempts made for each princess. Binggan..Monv; in free play a Null entry counts the attempts.
  std::map<RemoveGamePrincess, int32_t> ChallengeNum;
  // Hit points of the level-2 boss, carried from attempt to attempt; may go to 0 or below.
  float BossHp = 0;
  float BossMaxHp = 0;
  bool IsOpenMusic = false;

  // The record a first start writes: nobody freed, no attempts, 550 of 550, music on.
  static LocalData FirstRun();

  bool operator==(const LocalData&) const = default;
};

}  // namespace tr
