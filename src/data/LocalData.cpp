/*
 * Builds the starting record, with an explicit entry per princess in both maps, which decoding
 * then overwrites selectively.
 */
#include "data/LocalData.h"

namespace tr {

LocalData LocalData::FirstRun() {
  LocalData d;
  for (int32_t i = 0; i < kPrincessCount; ++i) {
    auto p = static_cast<RemoveGamePrincess>(i);
    d.PrincessesDic[p] = false;
    d.ChallengeNum[p] = 0;
  }
  d.CurrentPrinvess = RemoveGamePrincess::Binggan;
  d.BossHp = 550;
  d.BossMaxHp = 550;
  d.IsOpenMusic = true;
  return d;
}

}  // namespace tr
