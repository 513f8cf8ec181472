/*
 * Holds the fixed table of props and answers from it which rows exist, which row a prop has and
 * whether it may be used now, reading the manager's state through the row's member pointer.
 */
#include "core/PropTable.h"

#include <algorithm>

#include "core/RemoveGameManager.h"

namespace tr {

namespace {
// The order here is the order PropRules hands out. The bool after the cost is needsPieceInBar:
// undo and remove need a piece in the bar, shuffle does not.
constexpr PropRule kRules[] = {
    {RemoveGameProp::RemoveProp, "RemoveProp", "RemovePropNum", "canUseRemoveProp", "remove", PropCost::RewardedVideo, true,
     &RemoveGameManager::canUseRemoveProp, &RemoveGameManager::MoveToHoldingRow},
    {RemoveGameProp::RevocationProp, "RevocationProp", "RevocationPropNum", "canUseRevocationProp", "undo", PropCost::Free, true,
     &RemoveGameManager::canUseRevocationProp, &RemoveGameManager::Undo},
    {RemoveGameProp::ShuffleProp, "ShuffleProp", "ShufflePropNum", "canUseShuffleProp", "shuffle", PropCost::RewardedVideo, false,
     &RemoveGameManager::canUseShuffleProp, &RemoveGameManager::Shuffle},
};
}  // namespace

std::span<const PropRule> PropRules() { return kRules; }

const PropRule* FindPropRule(RemoveGameProp prop) {
  auto it = std::find_if(std::begin(kRules), std::end(kRules), [prop](const PropRule& r) { return r.prop == prop; });
  return it == std::end(kRules) ? nullptr : &*it;
}

bool MayUseProp(const PropRule& rule, const RemoveGameManager& manager, bool earned) {
  if (rule.cost == PropCost::RewardedVideo && !earned) return false;
  // Reads whichever flag of this manager the row points to.
  if (!(manager.*rule.unused)) return false;
  if (manager.RemoveGamePetState != RemoveGamePetState::Common) return false;
  return !rule.needsPieceInBar || !manager.RemoveItemList.empty();
}

}  // namespace tr
