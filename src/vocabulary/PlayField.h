// What the board and the battle see of the running game: the records on the board and in the
// hard stacks (the cover test, the deals), the pets and the boss (the targets), the overlay for
// effects, and the two numbers the level-2 deal is sized by. RemoveGameManager is the one field of
// a run and keeps it up to date; the piece views, the deals and the battle units read it here, so
// that they never reach up into the manager.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "platform/NodeRef.h"
#include "vocabulary/GameEnums.h"
#include "vocabulary/PieceItem.h"

namespace tr {

class PlayField {
 public:
  // The field of the running game; null while no game core manager exists.
  static PlayField* Current();

  std::vector<PieceItemPtr> PieceItemList;  // the board, insertion order
  std::vector<PieceItemPtr> HardItemList;   // both hard stacks
  std::vector<PieceItemPtr> PetItemList;    // the pets' records, parallel to PetObjList
  std::vector<NodeRef> PetObjList;
  std::map<PieceImageType, int32_t> ImageNumDic;  // one entry per picture; its size bounds the level-2 deal
  int32_t Level = 0;                              // layers of the level-2 pile
  NodeRef EffectArea;
  NodeRef Boss;
  // Counts the boards dealt (each level of each game). A projectile hits only in the round it
  // was fired in: the boss node lives on into the next level with fresh hit points.
  uint64_t Round = 0;

 protected:
  // The latest field made is the current one, until it is destroyed.
  PlayField();
  ~PlayField();
  PlayField(const PlayField&) = delete;
  PlayField& operator=(const PlayField&) = delete;
};

}  // namespace tr
