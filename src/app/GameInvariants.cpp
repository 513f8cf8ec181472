#include "app/GameInvariants.h"

#include <algorithm>
#include <cstring>

#include "board/Piece.h"
#include "core/RemoveGameManager.h"
#include "platform/Node.h"

namespace tr {

namespace {
// The records the piece views of an area show.
void ShownRecords(Node* area, RecordCounts& shown) {
  shown.Clear(area ? area->ChildCount() : 0);
  if (area)
    for (auto& c : area->children())
      if (auto* p = c->GetComponent<Piece>(); p && p->PieceItem && !c->IsDestroyPending()) shown.Add(p->PieceItem.get());
}
bool Alive(const NodeRef& r) { return r.get() && !r.get()->IsDestroyPending(); }

// A fingerprint of what the checks below read from the records and nodes themselves (the
// pictures, the nodes' serials), cheap enough for every frame: the checks treat lists and areas
// as sets, so each one folds into a sum of its members' scrambled values (the same in any order,
// a few instructions a member, no sorting). Lists read for their members alone are kept whole.
struct Print {
  uint64_t sum = 0, count = 0;
  void Add(uint64_t v) {
    sum += (v ^ (v >> 29)) * 0xbf58476d1ce4e5b9ull;
    ++count;
  }
  uint64_t Value(uint64_t salt) const { return (sum ^ salt) * 0x94d049bb133111ebull + count; }
};
uint64_t Bits(const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); }

uint64_t Records(const std::vector<PieceItemPtr>& list, uint64_t salt) {
  Print p;
  for (const auto& r : list)
    p.Add(r ? Bits(r.get()) ^ (static_cast<uint64_t>(static_cast<uint32_t>(r->Image_Type)) << 40) ^ (r->CanOnClick ? 1ull << 63 : 0)
            : 0);
  return p.Value(salt);
}
uint64_t Nodes(const std::vector<NodeRef>& list, uint64_t salt) {
  Print p;
  for (const auto& n : list) p.Add(n.get() ? n.get()->serial() << 1 | (n.get()->IsDestroyPending() ? 1 : 0) : 0);
  return p.Value(salt);
}
// The area's children by serial and whether they are going. Which record a piece shows is left
// out: a piece gets its record when it is made (a new child, so a changed print), and reading
// every piece's component each frame would cost as much as the checks it spares.
uint64_t Area(Node* area, uint64_t salt) {
  Print p;
  if (area)
    for (const auto& c : area->children()) p.Add(c->serial() << 1 | (c->IsDestroyPending() ? 1 : 0));
  return p.Value(salt + (area ? area->serial() : 0));
}
}  // namespace

void GameInvariants::KeptShown::Check(Node* area, const std::vector<PieceItemPtr>& list, const char* fault, RecordCounts& shown,
                                      std::vector<std::string>& bad) {
  // While the area's children stand as they were (a piece's record is given when it is made) and
  // the list is byte for byte the one checked, the answer is the one found then.
  const uint64_t serial = area ? area->serial() : 0, version = area ? area->childrenVersion() : 0;
  const bool listSame = records.Same(list);
  if (!(made && serial == serial_ && version == version_ && listSame)) {
    made = true;
    serial_ = serial;
    version_ = version;
    missing = 0;
    ShownRecords(area, shown);
    for (auto& r : list)
      if (!shown.Count(r.get())) ++missing;
  }
  for (size_t i = 0; i < missing; ++i) bad.push_back(fault);
}

uint64_t GameInvariants::AreaPrint(Node* area, uint64_t salt, KeptArea& kept) {
  // While the area's children stand as they were (none added, gone or marked for destruction),
  // the print made last time holds.
  const uint64_t serial = area ? area->serial() : 0, version = area ? area->childrenVersion() : 0;
  if (kept.made && kept.serial == serial && kept.salt == salt && kept.version == version) return kept.print;
  kept = {true, serial, salt, version, Area(area, salt)};
  return kept.print;
}

bool GameInvariants::KeptBytes::Same(const std::vector<PieceItemPtr>& list) {
  // The handles' own bytes: the same bytes are the same records in the same places (the records
  // themselves unread), and a compare of the storage as one block is a fraction of a pass over it.
  const auto* data = reinterpret_cast<const unsigned char*>(list.data());
  const size_t size = list.size() * sizeof(PieceItemPtr);
  if (made && bytes.size() == size && (size == 0 || std::memcmp(bytes.data(), data, size) == 0)) return true;
  bytes.assign(data, data + size);
  made = true;
  return false;
}

bool GameInvariants::Unchanged(RemoveGameManager& gm) {
  uint64_t h = static_cast<uint64_t>(gm.RemoveGamePetState) | gm.boardGeneration() << 8 | (gm.boardCleared() ? 1ull << 7 : 0);
  uint64_t salt = 1;
  bool same = true;
  // The checks read the pictures of the board, the stacks and the bar only while the puzzle is
  // played (the phase is in the print too); the holding row's records always. Lists whose
  // records they only count and compare are kept as they stood, byte for byte.
  const bool pictures = gm.RemoveGamePetState == RemoveGamePetState::Common;
  size_t slot = 0;
  for (const auto* list : {&gm.PieceItemList, &gm.HardItemList, &gm.RemoveItemList}) {
    if (pictures) {
      h = h * 31 + Records(*list, ++salt);
      keptLists_[slot++].made = false;
    } else {
      same &= keptLists_[slot++].Same(*list);
    }
  }
  h = h * 31 + Records(gm.PropRemoveItemList, ++salt);
  same &= keptLists_[slot++].Same(gm.PetItemList);
  same &= keptLists_[slot++].Same(gm.removedInTriples());
  for (const auto* list : {&gm.RemoveObjList, &gm.PropRemoveObjList, &gm.PetObjList}) h = h * 31 + Nodes(*list, ++salt);
  h = h * 31 + AreaPrint(gm.MainArea.get(), ++salt, mainArea_);
  h = h * 31 + AreaPrint(gm.HardArea.get(), ++salt, hardArea_);
  same &= haveState_ && h == statePrint_;
  statePrint_ = h;
  return same;
}

std::vector<std::string> GameInvariants::Check() {
  std::vector<std::string> bad;
  if (!RemoveGameManager::Exists()) return bad;
  ++checks_;
  auto* gm = RemoveGameManager::Instance();
  const auto phase = gm->RemoveGamePetState;

  // The phase moves only as the rules allow: a game start gives Common; the battle follows the
  // puzzle; the outcome follows the battle.
  if (havePhase_ && phase != lastPhase_) {
    bool ok = phase == RemoveGamePetState::Common || (lastPhase_ == RemoveGamePetState::Common && phase == RemoveGamePetState::Battle) ||
              (lastPhase_ == RemoveGamePetState::Battle && phase == RemoveGamePetState::GameOver);
    if (!ok) bad.push_back(std::string("phase moved from ") + PhaseName(lastPhase_) + " to " + PhaseName(phase));
  }
  lastPhase_ = phase;
  havePhase_ = true;

  // The rest follows from the lists, the piece views and the deal alone: while none of them
  // changed (most frames: the bot thinks, pieces fly, pets shoot) the answer is the last one.
  if (!Unchanged(*gm)) {
    stateBad_ = CheckState(*gm);
    haveState_ = true;
    ++fullChecks_;
  }
  bad.insert(bad.end(), stateBad_.begin(), stateBad_.end());
  return bad;
}

std::vector<std::string> GameInvariants::CheckState(RemoveGameManager& gmRef) {
  std::vector<std::string> bad;
  auto* gm = &gmRef;
  const auto phase = gm->RemoveGamePetState;

  if (gm->RemoveItemList.size() > 7) bad.push_back("slot bar holds " + std::to_string(gm->RemoveItemList.size()) + " records");
  if (gm->RemoveItemList.size() != gm->RemoveObjList.size()) bad.push_back("slot bar records and nodes differ in number");
  if (gm->PropRemoveItemList.size() != gm->PropRemoveObjList.size()) bad.push_back("holding row records and nodes differ");
  if (gm->PetItemList.size() != gm->PetObjList.size()) bad.push_back("pet records and nodes differ in number");

  // Every record in a list has a living node.
  mainShown_.Check(gm->MainArea.get(), gm->PieceItemList, "a board record has no piece node", shown_, bad);
  hardShown_.Check(gm->HardArea.get(), gm->HardItemList, "a stack record has no piece node", shown_, bad);
  for (auto& n : gm->RemoveObjList)
    if (!Alive(n)) bad.push_back("a slot bar record has no living node");
  for (size_t i = 0; i < gm->PropRemoveObjList.size(); ++i)
    if (gm->PropRemoveItemList[i]->CanOnClick && !Alive(gm->PropRemoveObjList[i])) bad.push_back("a held record has no living node");
  for (auto& n : gm->PetObjList)
    if (!n.get()) bad.push_back("a pet record has no node");

  // No piece lost or duplicated: every dealt piece is on the board, in a stack, in the bar, in
  // the holding row, or gone in a triple.
  if (gm->boardGeneration() != generation_) {
    generation_ = gm->boardGeneration();
    dealt_.clear();
    haveDeal_ = false;
  }
  if (!haveDeal_ && !gm->boardCleared() && phase == RemoveGamePetState::Common && !gm->PieceItemList.empty()) {
    dealt_ = gm->PieceItemList;
    dealt_.insert(dealt_.end(), gm->HardItemList.begin(), gm->HardItemList.end());
    haveDeal_ = gm->RemoveItemList.empty() && gm->PropRemoveItemList.empty();
    if (!haveDeal_) dealt_.clear();
  }
  if (haveDeal_ && !gm->boardCleared()) {
    // Every place a record is found: each dealt record must appear exactly once.
    const auto& gone = gm->removedInTriples();
    auto& places = places_;
    places.Clear(gm->PieceItemList.size() + gm->HardItemList.size() + gm->RemoveItemList.size() +
                 gm->PropRemoveItemList.size() + gone.size());
    for (auto* list : {&gm->PieceItemList, &gm->HardItemList, &gm->RemoveItemList})
      for (auto& r : *list) places.Add(r.get());
    auto inRow = [&](const PieceItemPtr& r) {  // held and not tapped back since
      return std::find(gm->RemoveItemList.begin(), gm->RemoveItemList.end(), r) == gm->RemoveItemList.end() &&
             std::find(gone.begin(), gone.end(), r) == gone.end();
    };
    for (auto& r : gm->PropRemoveItemList)
      if (inRow(r)) places.Add(r.get());
    for (auto& r : gone) places.Add(r.get());
    for (auto& r : dealt_)
      if (const size_t n = places.Count(r.get()); n != 1) bad.push_back("a dealt piece is in " + std::to_string(n) + " places");
    if (places.total() != dealt_.size()) bad.push_back("a piece appeared that was never dealt");
    if (phase == RemoveGamePetState::Common) {
      // Each picture's count, from the pictures sorted (a buffer kept, no map to allocate).
      auto& pictures = pictures_;
      pictures.clear();
      for (auto* list : {&gm->PieceItemList, &gm->HardItemList, &gm->RemoveItemList})
        for (auto& r : *list) pictures.push_back(r->Image_Type);
      for (auto& r : gm->PropRemoveItemList)
        if (inRow(r)) pictures.push_back(r->Image_Type);
      std::sort(pictures.begin(), pictures.end());
      for (size_t i = 0, j = 0; i < pictures.size(); i = j) {
        while (j < pictures.size() && pictures[j] == pictures[i]) ++j;
        if (const size_t n = j - i; n % 3 != 0)
          bad.push_back("picture " + std::to_string(pictures[i]) + " occurs " + std::to_string(n) + " times");
      }
    }
  }
  return bad;
}

}  // namespace tr
