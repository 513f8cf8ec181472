// The record of one piece, of one pet, or of the boss. Shared by reference: the manager's lists,
// the piece view, a battle unit and messages in flight hold the same object.
#pragma once
#include <cstdint>
#include <memory>

#include "vocabulary/GameEnums.h"

namespace tr {

struct PieceItem {
  int32_t ID = 0;
  int32_t Level = 0;
  int32_t Image_Type = 0;
  bool CanMove = false;
  bool CanOnClick = true;
  tr::PieceType PieceType = tr::PieceType::Level_1;
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  int32_t PetLevel = 0;
};

using PieceItemPtr = std::shared_ptr<PieceItem>;

// One entry of the level-1 picture bag.
struct PieceData {
  int32_t Type = 0;
  int32_t ID = 0;
};

}  // namespace tr
