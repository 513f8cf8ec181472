// The fourteen messages of the game's event bus. Each is a small value record copied on send.
#pragma once
#include "platform/NodeRef.h"
#include "vocabulary/GameEnums.h"
#include "vocabulary/PieceItem.h"

namespace tr {

// Every piece view repeats its cover test.
struct RemoveGameRefreshPieceItem {};
// A piece view was tapped while its record could still go to the slot bar.
struct RemoveGameMovePieceItem {
  PieceItemPtr PieceItem;
  NodeRef Go;
};
struct RemoveGameUseProp {
  tr::RemoveGameProp RemoveGameProp = tr::RemoveGameProp::RemoveProp;
};
// Sent after the pictures were re-dealt; every piece plays its shuffle animation.
struct RemoveGameUseShuffleProp {};
struct RemoveGameStartGame {
  int32_t Level = 1;
};
// The receiver always restarts at level 1, whatever Level says.
struct RemoveGameReStartGame {
  int32_t Level = 1;
};
// The player earned the remove and shuffle props.
struct RemoveGameGetProp {};
struct RemoveGameRefreshPetLevel {
  PieceItemPtr PieceItem;  // the first of the merged pets
  NodeRef PetRect;         // the new pet's node
};
struct RemoveGameLvUP {};
// A projectile arrived. IsBoss is the node of the unit that is hit, the name notwithstanding.
struct RemoveGameGetAttack {
  NodeRef IsBoss;
  float Attack = 0;
};
struct RemoveGameStartAttack {};
struct RemoveGameOverAttack {};
struct RemoveGamePetDie {
  NodeRef Pet;
  PieceItemPtr PetPieceItem;
  bool IsBoss = false;
};
// The boss's hit points as a fraction of its maximum (1 full, 0 or less dead).
struct BossHpChange {
  float Hp = 1;
};

}  // namespace tr
