/*
 * Tells whether a piece has others on top of it without comparing it with every record. Build
 * folds the board into a grid of 64-bit masks, one per cell, where bit z stands for a piece in
 * layer z, and notes the highest layer of each stack; Covered and Buried then test a few masks.
 * ForSend keeps one shared index and rebuilds it when its keys change. The queries do not look at
 * usable_, so their answers count only after a build that reached its end.
 */
#include "board/CoverIndex.h"

#include <algorithm>

#include "vocabulary/PlayField.h"

namespace tr {

namespace {

constexpr int kMaxLayer = 63;
constexpr int64_t kMaxCells = 4096;
constexpr uint64_t kOddLayers = 0xAAAAAAAAAAAAAAAAull;

int TypeIndex(PieceType t) { return static_cast<int>(t); }

}  // namespace

// The key is the send number with the address and size of both lists. A record changed in place
// alters neither address nor size, so it is noticed only under a new send number. The reference is
// to one shared object that a later call may rebuild.
const CoverIndex& CoverIndex::ForSend(const PlayField* field, uint64_t send) {
  static CoverIndex index;
  static const std::vector<PieceItemPtr> kNone;
  const auto& board = field ? field->PieceItemList : kNone;
  const auto& stacks = field ? field->HardItemList : kNone;
  if (index.send_ != send || index.boardData_ != board.data() || index.boardSize_ != board.size() ||
      index.stacksData_ != stacks.data() || index.stacksSize_ != stacks.size()) {
    index.Build(board, stacks);
    index.send_ = send;
    index.boardData_ = board.data();
    index.boardSize_ = board.size();
    index.stacksData_ = stacks.data();
    index.stacksSize_ = stacks.size();
  }
  return index;
}

void CoverIndex::Build(const std::vector<PieceItemPtr>& board, const std::vector<PieceItemPtr>& stacks) {
  // Stays false on every early return below, when a type, a layer or the grid's size is out of
  // range.
  usable_ = false;
  cells_.clear();
  std::fill(std::begin(stackTop_), std::end(stackTop_), 0);
  std::fill(std::begin(stackAny_), std::end(stackAny_), false);
  for (const auto& o : stacks) {
    const int t = TypeIndex(o->PieceType);
    if (t < 0 || t >= 4) return;
    stackTop_[t] = stackAny_[t] ? std::max<int64_t>(stackTop_[t], o->z) : o->z;
    stackAny_[t] = true;
  }
  w_ = h_ = 0;
  if (!board.empty()) {
    int64_t xMin = board[0]->x, xMax = xMin, yMin = board[0]->y, yMax = yMin;
    for (const auto& o : board) {
      if (o->z < 0 || o->z > kMaxLayer) return;
      xMin = std::min<int64_t>(xMin, o->x), xMax = std::max<int64_t>(xMax, o->x);
      yMin = std::min<int64_t>(yMin, o->y), yMax = std::max<int64_t>(yMax, o->y);
    }
    // Taken in 64 bits, since the distance between two 32-bit coordinates may not fit an int.
    const int64_t w = xMax - xMin + 1, h = yMax - yMin + 1;
    if (w * h > kMaxCells) return;
    x0_ = static_cast<int>(xMin), y0_ = static_cast<int>(yMin);
    w_ = static_cast<int>(w), h_ = static_cast<int>(h);
    cells_.assign(static_cast<size_t>(w * h), 0);
    for (const auto& o : board)
      cells_[static_cast<size_t>(o->y - y0_) * static_cast<size_t>(w_) + static_cast<size_t>(o->x - x0_)] |= uint64_t{1} << o->z;
  }
  usable_ = true;
}

// Cells outside the grid count as empty, so the neighbour tests need no care at the edges.
uint64_t CoverIndex::Layers(int x, int y) const {
  const int64_t i = static_cast<int64_t>(x) - x0_, j = static_cast<int64_t>(y) - y0_;
  if (i < 0 || j < 0 || i >= w_ || j >= h_) return 0;
  return cells_[static_cast<size_t>(j) * static_cast<size_t>(w_) + static_cast<size_t>(i)];
}

// For a piece in layer 2 the mask keeps bits 3 to 63. Layer 63 is handled apart because shifting a
// 64-bit value by 64 is undefined.
bool CoverIndex::Covered(const PieceItem& me) const {
  // Layers above the piece's own (none above the top one; a piece below 0 has every layer above).
  const uint64_t above = me.z >= kMaxLayer ? 0 : me.z < 0 ? ~uint64_t{0} : ~uint64_t{0} << (me.z + 1);
  switch (me.PieceType) {
    case PieceType::Level_1: return (Layers(me.x, me.y) & above) != 0;
    case PieceType::Level_2_Normal: {
      // A higher layer of the other parity, over the piece's cell and its neighbours towards
      // where that layer is shifted.
      const bool even = me.z % 2 == 0;
      const uint64_t other = above & (even ? kOddLayers : ~kOddLayers);
      // An even piece at (0,0) tests x and y of -1 and 0, an odd one 0 and 1.
      const int d = even ? -1 : 1;
      for (int dx : {0, d})
        for (int dy : {0, d})
          if (Layers(me.x + dx, me.y + dy) & other) return true;
      return false;
    }
    case PieceType::Level_2_LeftHard:
    case PieceType::Level_2_RightHard: {
      const int t = TypeIndex(me.PieceType);
      return stackAny_[t] && stackTop_[t] > me.z;
    }
  }
  return false;
}

// True when a piece lies in the same cell two layers up, or when all four cells that Covered tests
// are filled in the very next layer; a single gap among them makes it false.
bool CoverIndex::Buried(const PieceItem& me) const {
  if (me.PieceType != PieceType::Level_2_Normal) return false;
  // The layer is checked before the shift, and it is 64 bits wide so that adding 2 cannot
  // overflow.
  auto has = [&](int x, int y, int64_t z) { return z >= 0 && z <= kMaxLayer && (Layers(x, y) >> z & 1) != 0; };
  if (has(me.x, me.y, int64_t{me.z} + 2)) return true;
  const int d0 = me.z % 2 == 0 ? -1 : 0;
  for (int dx = 0; dx <= 1; ++dx)
    for (int dy = 0; dy <= 1; ++dy)
      if (!has(me.x + d0 + dx, me.y + d0 + dy, int64_t{me.z} + 1)) return false;
  return true;
}

}  // namespace tr
