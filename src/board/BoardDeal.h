// The deals of the board: lays out the pieces of a level (a record in the PlayField's board or
// stack list and a piece view in MainArea or HardArea for each) and deals their pictures, so that
// every picture occurs a multiple of three times. The game screen is a BoardDeal: it binds the two
// areas and runs the steps on each game start.
//
// Source files: BoardDeal.cpp (one piece, the level-1 board), BoardDealLevel2.cpp (the level-2
// pile, the hard stacks and their pictures).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Node.h"
#include "platform/Resources.h"
#include "vocabulary/GameEnums.h"
#include "vocabulary/PieceItem.h"

namespace tr {

class BoardDeal {
 public:
  // Level-2 picture pools: the widest choice, the middle band, the top band. They live from
  // InitLevel_2_PieceImage to InitLevel_2_HardPieceImage, which uses up what the first left.
  std::vector<int32_t> typeList;
  std::vector<int32_t> typeList2;
  std::vector<int32_t> typeList3;
  Node* MainArea = nullptr;
  Node* HardArea = nullptr;

  // Level 1: two layers of 3 x 3, then three pictures six times each.
  void InitPicePos();
  void InitPiectImage();
  // Level 2, in this order: the pile, the two stacks, the pile's pictures, the stacks' pictures.
  void InitLevel2Piece();
  void InitLevel_2_HardPiece();
  void InitLevel_2_PieceImage();
  void InitLevel_2_HardPieceImage();
  // The deals by name, as a level's record names them (GameLevelData::Deal): "Level1" runs the
  // two level-1 steps, "Level2" the four level-2 steps, in the order above.
  static std::span<const std::string_view> DealNames();
  static bool KnowsDeal(std::string_view deal);
  // Lays and deals the board `deal` names; false, with nothing laid, for a name it does not know.
  bool Deal(std::string_view deal);
  // One piece: its record (appended to the board or stack list) and its node in `area`.
  PieceItemPtr CreatePiece(Node* area, PieceType type, int32_t level, int32_t x, int32_t y, int32_t z);

 private:
  ResLoader loader_;
};

}  // namespace tr
