// The game in progress: what of the field is kept (Snapshot), when (KeepGame, every frame in
// which the rules' state changed during a puzzle, and once as a battle begins), and how a kept
// game comes back (Restore).
#include <algorithm>
#include <numeric>

#include "battle/RemoveGamePet.h"
#include "board/Piece.h"
#include "core/KeptGame.h"
#include "core/PropTable.h"
#include "core/RemoveGameManager.h"
#include "data/DataManager.h"
#include "data/GameData.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Node.h"
#include "platform/EventBus.h"

namespace tr {

namespace {
bool IsStack(PieceType t) { return t == PieceType::Level_2_LeftHard || t == PieceType::Level_2_RightHard; }
}  // namespace

GameInProgress::Tile RemoveGameManager::TileOf(const PieceItem& r) const { return {r.x, r.y, r.z, r.PieceType, r.Image_Type}; }

PieceItemPtr RemoveGameManager::RecordOf(const GameInProgress::Tile& t, bool canOnClick) const {
  auto r = std::make_shared<PieceItem>();
  r->x = t.x;
  r->y = t.y;
  r->z = t.z;
  r->PieceType = t.PieceType;
  r->Image_Type = t.Image_Type;
  r->Level = t.PieceType == PieceType::Level_1 ? 1 : 2;  // as the deals make them
  r->CanOnClick = canOnClick;
  return r;
}

Node* RemoveGameManager::MakeTileNode(Node* area, const PieceItemPtr& record, std::optional<Vec2> place) {
  Node* n = area ? loader_.Instantiate("pieceitem", area) : nullptr;
  if (!n) return nullptr;
  if (auto* piece = n->GetComponent<Piece>()) {
    piece->PieceItem = record;
    piece->KeepPlace = place.has_value();
  }
  if (place) n->rect.anchoredPosition = *place;
  return n;
}

GameInProgress RemoveGameManager::Snapshot() const {
  if (RemoveGamePetState == tr::RemoveGamePetState::Battle && battleStart_) return *battleStart_;
  GameInProgress g;
  if (GameData* data = DataManager().GetData<GameData>()) g.princess = static_cast<int32_t>(data->LocalData.CurrentPrinvess);
  g.level = GameLevel;
  for (auto& r : PieceItemList) g.board.push_back(TileOf(*r));
  for (auto& r : HardItemList) g.hard.push_back(TileOf(*r));
  for (auto& r : RemoveItemList) g.tray.push_back(TileOf(*r));
  auto slotOf = [this](const PieceItemPtr& r) { return static_cast<size_t>(std::find(RemoveItemList.begin(), RemoveItemList.end(), r) - RemoveItemList.begin()); };
  for (auto& r : PropRemoveItemList) {
    GameInProgress::Held h;
    if (size_t s = slotOf(r); s < RemoveItemList.size()) {
      h.at = GameInProgress::HeldAt::Tray;
      h.slot = s;
    } else {
      const bool gone = std::find(removedInTriples_.begin(), removedInTriples_.end(), r) != removedInTriples_.end();
      h.at = gone ? GameInProgress::HeldAt::Gone : GameInProgress::HeldAt::Row;
      h.tile = TileOf(*r);
    }
    g.held.push_back(h);
  }
  // The undo prop takes back the latest pick still in the tray: the tray's slots by their latest pick.
  std::vector<size_t> lastPick(RemoveItemList.size(), 0);
  for (size_t p = 0; p < picks_.size(); ++p)
    if (size_t s = slotOf(picks_[p].item); s < RemoveItemList.size()) lastPick[s] = p + 1;
  g.pickOrder.resize(RemoveItemList.size());
  std::iota(g.pickOrder.begin(), g.pickOrder.end(), size_t{0});
  std::stable_sort(g.pickOrder.begin(), g.pickOrder.end(), [&](size_t a, size_t b) { return lastPick[a] < lastPick[b]; });
  for (size_t i = 0; i < PetItemList.size(); ++i) {
    GameInProgress::Pet p{PetItemList[i]->Image_Type, PetItemList[i]->PetLevel, 0, 0};
    if (Node* n = i < PetObjList.size() ? PetObjList[i].get() : nullptr) {
      p.x = n->rect.anchoredPosition.x;
      p.y = n->rect.anchoredPosition.y;
    }
    g.pets.push_back(p);
  }
  for (auto& r : pendingSummons_) g.summons.push_back(r->Image_Type);
  for (const PropRule& rule : PropRules()) g.unused[std::string(rule.flag)] = this->*rule.unused;
  g.getProp = GetProp;
  g.panelGetProp = earnedThisGame_;
  if (Node* b = Boss.get())
    if (auto* unit = b->GetComponent<RemoveGamePet>()) {
      g.bossHp = unit->Hp;
      g.bossMaxHp = unit->MaxHp;
    }
  g.random = Engine::Current().random().GetState();
  if (RemoveGamePetState == tr::RemoveGamePetState::Battle) {
    g.battle = true;
    g.passLevel = PassLevel;
    g.trayFilled = trayFilled_;
  }
  return g;
}

void RemoveGameManager::KeepGameIfDue() {
  // A move is kept in its own frame; moves in quick succession (a bot's, a fast player's) are
  // kept together a moment later, so the writes stay a few a second at most.
  if (keepDirty_ && Engine::Current().time() - keptAt_ >= kKeepInterval) KeepGame();
}

void RemoveGameManager::KeepGame() {
  if (!keepDirty_) return;
  keepDirty_ = false;
  keptAt_ = Engine::Current().time();
  if (!KeepsGames) return;
  // Only a game on the screen, and not once its outcome is known.
  if (GameLevel == 0 || !MainArea.get() || RemoveGamePetState == tr::RemoveGamePetState::GameOver || battleDecided_) return;
  if (RemoveGamePetState == tr::RemoveGamePetState::Battle && !battleStart_) return;
  KeptGame::Write(Snapshot());
}

void RemoveGameManager::DropKeptGame() {
  keepDirty_ = false;
  battleStart_.reset();
  KeptGame::Drop();
}

void RemoveGameManager::Restore(const GameInProgress& g) {
  battleRoutine_.Stop();
  level2Routine_.Stop();
  ClearData();
  battleDecided_ = false;
  trayFilled_ = false;
  picks_.clear();
  ++Round;
  boardCleared_ = false;
  removedInTriples_.clear();
  battleStart_.reset();
  RemoveGamePetState = tr::RemoveGamePetState::Common;
  GameLevel = g.level;
  GetProp = g.getProp;
  earnedThisGame_ = g.panelGetProp;
  for (const PropRule& rule : PropRules()) {
    auto it = g.unused.find(std::string(rule.flag));
    this->*rule.unused = it == g.unused.end() || it->second;
  }
  // The draws go on from where the kept game stood: the pets still to come, the battle, the
  // next level's deal come out the same at every return to it.
  Engine::Current().random().SetState(g.random);

  const bool locked = g.battle && g.trayFilled;  // a full tray locked every tile
  // Records in list order; nodes lowest layer first, so higher tiles draw over the lower ones
  // (an undone tile went back to the end of its list but among its layer on the screen).
  auto lay = [&](const std::vector<GameInProgress::Tile>& tiles, std::vector<PieceItemPtr>& list, Node* area) {
    for (auto& t : tiles) list.push_back(RecordOf(t, !locked));
    std::vector<size_t> order(list.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return list[a]->z < list[b]->z; });
    for (size_t i : order) MakeTileNode(area, list[i], std::nullopt);
  };
  lay(g.board, PieceItemList, MainArea.get());
  lay(g.hard, HardItemList, HardArea.get());
  for (size_t s = 0; s < g.tray.size(); ++s) {
    PieceItemPtr r = RecordOf(g.tray[s], false);
    RemoveItemList.push_back(r);
    RemoveObjList.emplace_back(MakeTileNode(RemoveArea.get(), r, SlotPosition(s)));
  }
  std::vector<std::optional<size_t>> heldOfSlot(g.tray.size());
  for (size_t j = 0; j < g.held.size(); ++j) {
    const auto& h = g.held[j];
    switch (h.at) {
      case GameInProgress::HeldAt::Tray:
        PropRemoveItemList.push_back(RemoveItemList[h.slot]);
        PropRemoveObjList.push_back(RemoveObjList[h.slot]);
        heldOfSlot[h.slot] = j;
        break;
      case GameInProgress::HeldAt::Row: {
        PieceItemPtr r = RecordOf(h.tile, !locked);
        PropRemoveItemList.push_back(r);
        PropRemoveObjList.emplace_back(MakeTileNode(PropRemoveArea.get(), r, HoldingPosition(j)));
        break;
      }
      case GameInProgress::HeldAt::Gone: {
        PieceItemPtr r = RecordOf(h.tile, false);
        PropRemoveItemList.push_back(r);
        PropRemoveObjList.emplace_back();
        removedInTriples_.push_back(r);
        break;
      }
    }
  }
  for (size_t s : g.pickOrder) {
    const PieceItemPtr& item = RemoveItemList[s];
    if (heldOfSlot[s])
      picks_.push_back({item, PropRemoveArea, HoldingPosition(*heldOfSlot[s]), true});
    else
      picks_.push_back({item, IsStack(item->PieceType) ? HardArea : MainArea, Piece::PlaceOf(*item).value_or(Vec2{}), false});
  }
  PetLvMax = 1;
  if (Node* area = BattleArea.get())
    for (auto& p : g.pets) {
      Node* pet = loader_.Instantiate("removegamepet", area);
      if (!pet) break;  // no template: said by the loader; the battle then has no pets to fight
      auto r = std::make_shared<PieceItem>();
      r->Image_Type = p.Image_Type;
      r->PetLevel = p.PetLevel;
      r->Level = GameLevel;
      pet->rect.anchoredPosition = {p.x, p.y};
      if (auto* unit = pet->GetComponent<RemoveGamePet>()) unit->PetItem = r;
      PetItemList.push_back(r);
      PetObjList.emplace_back(pet);
      PetLvMax = std::max(PetLvMax, p.PetLevel);
    }
  for (int32_t picture : g.summons) {
    auto r = std::make_shared<PieceItem>();
    r->Image_Type = picture;
    r->Level = GameLevel;
    r->CanOnClick = false;
    CreatPet(r);
  }
  Engine::Current().bus().Send(RemoveGameRefreshPieceItem{});
  Log::Info(std::string("continuing the game in progress: level ") + std::to_string(g.level) + (g.battle ? ", its battle from the start" : ", puzzle"));
  GameChanged();
  if (g.battle) {
    PassLevel = g.passLevel;
    trayFilled_ = g.trayFilled;
    battleRoutine_ = StartRoutine(node(), StartBattle());
  }
}

}  // namespace tr
