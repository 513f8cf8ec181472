// Where the records of the board and the hard stacks lie, for the cover test of every piece after
// a pick: one pass over the lists instead of one pass per piece (a level-2 pile has hundreds).
//
// Per board cell a mask of the layers (0..63) taken there, per hard stack its highest layer. It
// answers exactly as scanning the lists would; a board outside what it can hold (a layer outside
// 0..63, a spread-out grid) makes it unusable and the caller scans.
#pragma once
#include <cstdint>
#include <vector>

#include "vocabulary/PieceItem.h"

namespace tr {

class PlayField;

class CoverIndex {
 public:
  // The index of the field as it is now, made once for all the handlers of one send of the
  // refresh message (`send` is the bus's serial of that send) and again when the lists changed size.
  static const CoverIndex& ForSend(const PlayField* field, uint64_t send);

  void Build(const std::vector<PieceItemPtr>& board, const std::vector<PieceItemPtr>& stacks);
  bool usable() const { return usable_; }
  // The cover test's two answers for `me` (a record of the board, or of a stack); false for
  // `buried` unless covered. Only when usable().
  bool Covered(const PieceItem& me) const;
  bool Buried(const PieceItem& me) const;

 private:
  uint64_t Layers(int x, int y) const;

  bool usable_ = false;
  int x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;
  std::vector<uint64_t> cells_;  // w_ x h_, bit z: a board record at (x, y, z)
  int64_t stackTop_[4] = {};     // per PieceType: the highest layer in the hard stacks
  bool stackAny_[4] = {};
  // What it was made from.
  uint64_t send_ = UINT64_MAX;
  const void* boardData_ = nullptr;
  const void* stacksData_ = nullptr;
  size_t boardSize_ = 0, stacksSize_ = 0;
};

}  // namespace tr
