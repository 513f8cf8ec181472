/*
 * Builds a board in two passes: first the piece records with their nodes, then the pictures,
 * written into those same records. Deal picks the steps by name, and CreatePiece makes each piece
 * and files its record in one of the PlayField's two lists. The picture pass works from these
 * lists, so it has to come after the pieces are laid; it ends by sending
 * RemoveGameRefreshPieceItem.
 */
#include "board/BoardDeal.h"

#include <algorithm>

#include "board/Piece.h"
#include "platform/Engine.h"
#include "vocabulary/Messages.h"
#include "vocabulary/PlayField.h"

namespace tr {

PieceItemPtr BoardDeal::CreatePiece(Node* area, PieceType type, int32_t level, int32_t x, int32_t y, int32_t z) {
  auto item = std::make_shared<PieceItem>();
  item->PieceType = type;
  item->Level = level;
  item->x = x;
  item->y = y;
  item->z = z;
  // Without an area or a usable template the record is still listed and returned; only its view is
  // missing.
  if (Node* n = area ? loader_.Instantiate("pieceitem", area) : nullptr)
    if (auto* piece = n->GetComponent<Piece>()) piece->PieceItem = item;
  if (PlayField* field = PlayField::Current())
    (type == PieceType::Level_2_LeftHard || type == PieceType::Level_2_RightHard ? field->HardItemList : field->PieceItemList).push_back(item);
  return item;
}

namespace {
// Has to stay in step with the branches of Deal: KnowsDeal looks only here, while a name without a
// branch makes Deal return false.
constexpr std::string_view kDealNames[] = {"Level1", "Level2"};
}

std::span<const std::string_view> BoardDeal::DealNames() { return kDealNames; }

bool BoardDeal::KnowsDeal(std::string_view deal) {
  return std::find(std::begin(kDealNames), std::end(kDealNames), deal) != std::end(kDealNames);
}

bool BoardDeal::Deal(std::string_view deal) {
  if (deal == "Level1") {
    InitPicePos();
    InitPiectImage();
    return true;
  }
  if (deal == "Level2") {
    InitLevel2Piece();
    InitLevel_2_HardPiece();
    InitLevel_2_PieceImage();
    InitLevel_2_HardPieceImage();
    return true;
  }
  return false;
}

void BoardDeal::InitPicePos() {
  for (int32_t x = -1; x <= 1; ++x) {
    for (int32_t y = -1; y <= 1; ++y) CreatePiece(MainArea, PieceType::Level_1, 1, x, y, 1);
    for (int32_t y = -1; y <= 1; ++y) CreatePiece(MainArea, PieceType::Level_1, 1, x, y, 2);
  }
}

void BoardDeal::InitPiectImage() {
  PlayField* field = PlayField::Current();
  if (!field) return;
  auto& list = field->PieceItemList;
  auto& random = Engine::Current().random();
  const int n = static_cast<int>(list.size());
  std::vector<int32_t> chosen;
  std::vector<PieceData> pool;
  // Three different pictures with six entries each fill the 18 places of the two 3 x 3 layers, so
  // each picture makes two triples.
  for (int t = 0; t < 3 && n > 0; ++t) {
    int32_t k = random.Range(0, n);
    // With fewer than three pictures to choose from the loop could never end; the board has 18.
    while (std::find(chosen.begin(), chosen.end(), k) != chosen.end() && static_cast<int>(chosen.size()) < n) k = random.Range(0, n);
    chosen.push_back(k);
    for (int i = 0; i < 6; ++i) pool.push_back(PieceData{k, 0});
  }
  for (auto& record : list) {
    if (pool.empty()) break;
    // Each entry drawn leaves the pool, so the count of six per picture holds whatever the random
    // order.
    int r = random.Range(0, static_cast<int>(pool.size()));
    record->Image_Type = pool[static_cast<size_t>(r)].Type;
    pool.erase(pool.begin() + r);
  }
  Engine::Current().bus().Send(RemoveGameRefreshPieceItem{});
}

}  // namespace tr
