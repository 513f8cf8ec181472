// The level-2 board: a tall random pile that thins out towards the top, two hard stacks of
// twelve, and a deal that makes every picture occur a multiple of three times over all of it.
#include "board/BoardDeal.h"
#include "platform/Engine.h"
#include "platform/EventBus.h"
#include "platform/Random.h"
#include "vocabulary/Messages.h"
#include "vocabulary/PlayField.h"

namespace tr {

namespace {
struct LayerCells {
  int chance, x0, x1, y0, y1;
};

// Gives layer z its range of cells and its chance per cell. The x range of an even layer is
// centred half a cell to the right of an odd one's, and CoverIndex picks the neighbours it tests
// by the same parity. The area widens at layers 8 and 16 while the chance falls: layer 7 is 3 x 3
// with 79, layer 8 is 4 x 4 with 51, and from layer 20 on it stays at 15.
LayerCells CellsOf(int z) {
  bool even = z % 2 == 0;
  if (z <= 7) return even ? LayerCells{100 - 3 * z, 0, 1, -1, 1} : LayerCells{100 - 3 * z, -1, 1, -1, 1};
  if (z <= 15) return even ? LayerCells{75 - 3 * z, -1, 2, -1, 2} : LayerCells{75 - 3 * z, -2, 2, -1, 2};
  int chance = z <= 19 ? 75 - 3 * z : 15;
  return even ? LayerCells{chance, -2, 3, -2, 2} : LayerCells{chance, -3, 3, -2, 2};
}

// Takes a random entry out of the pool; the pools are sized so that they never run dry.
int32_t Draw(std::vector<int32_t>& pool) {
  if (pool.empty()) return 0;
  int r = Engine::Current().random().Range(0, static_cast<int>(pool.size()));
  int32_t v = pool[static_cast<size_t>(r)];
  pool.erase(pool.begin() + r);
  return v;
}
}  // namespace

void BoardDeal::InitLevel2Piece() {
  PlayField* field = PlayField::Current();
  if (!field) return;
  auto& random = Engine::Current().random();
  const int layers = field->Level;
  for (int z = 0; z < layers; ++z) {
    LayerCells c = CellsOf(z);
    bool gap = z % 2 == 1 && z <= 4;
    for (int x = c.x0; x <= c.x1; ++x)
      for (int y = c.y0; y <= c.y1; ++y) {
        if (gap && x == 0 && y == 0) break;  // (0,0) and (0,1) stay empty in layers 1 and 3
        // r runs from 0 to 99, so the chance of 100 in layer 0 fills every cell.
        int r = random.Range(0, 100);
        if (r <= c.chance) CreatePiece(MainArea, PieceType::Level_2_Normal, 2, x, y, z);
      }
  }
  // The remainder is worked out anew after each piece, which rounds the pile up to a multiple of
  // three: 91 pieces leave 1, then 92 leave 2, and 93 leave 0, which ends the loop. A remainder
  // stored beforehand would stop at 92.
  for (int j = 0; j < static_cast<int>(field->PieceItemList.size() % 3); ++j)
    CreatePiece(MainArea, PieceType::Level_2_Normal, 2, j, j, layers);
}

void BoardDeal::InitLevel_2_HardPiece() {
  // Left and right alternate, so the last six records are the three highest pieces of both stacks;
  // InitLevel_2_HardPieceImage relies on this.
  for (int i = 0; i < 12; ++i) {
    CreatePiece(HardArea, PieceType::Level_2_LeftHard, 2, 0, 0, i);
    CreatePiece(HardArea, PieceType::Level_2_RightHard, 2, 0, 0, i);
  }
  Engine::Current().bus().Send(RemoveGameRefreshPieceItem{});
}

void BoardDeal::InitLevel_2_PieceImage() {
  PlayField* field = PlayField::Current();
  if (!field) return;
  auto& random = Engine::Current().random();
  typeList.clear();
  typeList2.clear();
  typeList3.clear();
  const int N = static_cast<int>(field->PieceItemList.size());
  const int P = static_cast<int>(field->ImageNumDic.size());
  // The pile's N / 3 triples are split into m, h and a - h. With N = 90 these are 10 each, while
  // the pools get 16, 10 and 12 triples, which leaves 18 entries in typeList and 6 in typeList3
  // for the 24 stack pieces.
  const int m = N / 9, a = N / 3 - N / 9, h = a / 2;
  auto fill = [&](std::vector<int32_t>& pool, int triples, int bound) {
    for (int t = 0; t < triples; ++t) {
      int32_t k = random.Range(0, bound);
      pool.insert(pool.end(), 3, k);
    }
  };
  fill(typeList, m + 6, P);
  if (a > 1) fill(typeList2, h, P - 4);
  // The range is empty unless ImageNumDic holds more than six entries.
  fill(typeList3, a - h + 2, P - 6);
  auto& list = field->PieceItemList;
  size_t i = 0;
  // Records stand in the list from the bottom layer up, so the lowest pieces draw from the widest
  // choice and the top ones from the narrowest.
  for (; i < static_cast<size_t>(3 * m) && i < list.size(); ++i) list[i]->Image_Type = Draw(typeList);
  for (size_t end = i + static_cast<size_t>(3 * h); i < end && i < list.size(); ++i) list[i]->Image_Type = Draw(typeList2);
  for (; i < list.size(); ++i) list[i]->Image_Type = Draw(typeList3);
  Engine::Current().bus().Send(RemoveGameRefreshPieceItem{});
}

void BoardDeal::InitLevel_2_HardPieceImage() {
  PlayField* field = PlayField::Current();
  if (!field) return;
  auto& hard = field->HardItemList;
  const int H = static_cast<int>(hard.size());
  // Of 24 records, 23 down to 18 take the 6 entries left in typeList3 and the other 18 empty
  // typeList. Only then is every triple complete across pile and stacks.
  for (int i = H - 1; i >= H - 6 && i >= 0; --i) hard[static_cast<size_t>(i)]->Image_Type = Draw(typeList3);
  for (int i = 0; i <= H - 7; ++i) hard[static_cast<size_t>(i)]->Image_Type = Draw(typeList);
  Engine::Current().bus().Send(RemoveGameRefreshPieceItem{});
}

}  // namespace tr
