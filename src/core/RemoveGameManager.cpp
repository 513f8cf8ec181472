#include "core/RemoveGameManager.h"

#include "board/Piece.h"
#include "core/PropTable.h"
#include "data/DataManager.h"
#include "data/GameData.h"
#include "data/GameLevels.h"
#include "platform/Engine.h"
#include "platform/EventBus.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

namespace tr {

namespace {
NodeRef gInstanceNode;
// The component of gInstanceNode, set with it: alive while that node is (asked for many times a
// frame, it is not looked up on the node each time).
RemoveGameManager* gInstance = nullptr;
}

RemoveGameManager* RemoveGameManager::Instance() {
  if (Node* n = gInstanceNode.get()) {
    if (!gInstance) gInstance = n->GetComponent<RemoveGameManager>();
    if (gInstance) return gInstance;
  }
  Node* n = Engine::Current().persistent()->CreateChild("RemoveGameManager");
  auto* m = n->AddComponent<RemoveGameManager>();
  gInstanceNode = n;
  gInstance = m;
  m->Awake();
  return m;
}

bool RemoveGameManager::Exists() { return gInstanceNode.get() != nullptr; }

RemoveGameManager::RemoveGameManager() = default;

void RemoveGameManager::Awake() {
  GetProp = false;
  Level = 20;
  PetLvMax = 1;
  for (const PropRule& rule : PropRules()) this->*rule.unused = true;
  auto& bus = Engine::Current().bus();
  bus.Subscribe<RemoveGameMovePieceItem>(node(), [this](const RemoveGameMovePieceItem& m) { MovePieceItem(m.PieceItem, m.Go.get()); });
  bus.Subscribe<RemoveGameUseProp>(node(), [this](const RemoveGameUseProp& m) { UseProp(m.RemoveGameProp); });
  bus.Subscribe<RemoveGameReStartGame>(node(), [this](const RemoveGameReStartGame& m) { ReStartGame(m.Level); });
  bus.Subscribe<RemoveGameStartGame>(node(), [this](const RemoveGameStartGame& m) { InitStartGame(m.Level); });
  bus.Subscribe<RemoveGameGetProp>(node(), [this](const RemoveGameGetProp&) { GetPropHandle(); });
  bus.Subscribe<RemoveGamePetDie>(node(), [this](const RemoveGamePetDie& m) { PetDie(m.Pet.get(), m.PetPieceItem, m.IsBoss); });
  for (int32_t k = 0; k < 16; ++k) ImageNumDic[static_cast<PieceImageType>(k)] = 0;
}

void RemoveGameManager::Update(float) {
  // Debug key: straight to the battle. Only while a puzzle is on the screen, so a stray K on
  // the main screen or in a running battle does not start a second one.
  if (Engine::Current().input().GetKeyDown("k") && MainArea.get() && RemoveGamePetState == tr::RemoveGamePetState::Common) {
    PassLevel = false;
    battleRoutine_ = StartRoutine(node(), StartBattle());
  }
  if (!KeepsBetweenFrames) KeepGameIfDue();
}

void RemoveGameManager::InitStartGame(int level) {
  // A battle or a change of level still waiting from the game before must not reach into this one.
  battleRoutine_.Stop();
  level2Routine_.Stop();
  battleDecided_ = false;
  trayFilled_ = false;
  battleWithoutPets_ = false;
  picks_.clear();
  ++Round;
  boardCleared_ = false;
  removedInTriples_.clear();
  pendingSummons_.clear();
  battleStart_.reset();
  RemoveGamePetState = tr::RemoveGamePetState::Common;
  GameLevel = level;
  GetProp = false;
  if (GameLevels::StartsGame(level)) {
    for (const PropRule& rule : PropRules()) this->*rule.unused = true;
    earnedThisGame_ = false;
  }
  GameChanged();  // kept once the board is dealt, at the end of this frame's updates
}

void RemoveGameManager::ReStartGame(int) {
  DropKeptGame();  // first: a start cut short here leaves no game that counted no attempt
  if (auto* data = DataManager().GetData<GameData>()) data->ChangeChallengeNum();
  ClearData();
  Engine::Current().bus().Send(RemoveGameStartGame{1});
}

void RemoveGameManager::ClearData() {
  auto clearArea = [](NodeRef& area) {
    Node* a = area.get();
    if (!a) return;
    for (auto& child : a->children())
      if (auto* piece = child->GetComponent<Piece>()) piece->Swept = true;
    a->DestroyChildren();
  };
  PieceItemList.clear();
  GetProp = false;
  clearArea(MainArea);
  HardItemList.clear();
  clearArea(HardArea);
  RemoveItemList.clear();
  RemoveObjList.clear();
  clearArea(RemoveArea);
  PropRemoveItemList.clear();
  PropRemoveObjList.clear();
  clearArea(PropRemoveArea);
  PetItemList.clear();
  PetObjList.clear();
  clearArea(BattleArea);
  PetLvMax = 1;
  pendingSummons_.clear();  // their flights went with the tray
  picks_.clear();
  boardCleared_ = true;
}

Vec2 RemoveGameManager::SlotPosition(size_t index) const {
  return {PieceDis * static_cast<float>(index) + PieceDis * -3.f, 0};
}

Vec2 RemoveGameManager::HoldingPosition(size_t index) const { return {PieceDis * static_cast<float>(index) - PieceDis, 0}; }

TweenHandle RemoveGameManager::MoveToSlot(Node* go, size_t index) {
  if (!go) return nullptr;
  return DOAnchorPos(go, SlotPosition(index), PieceMoveTime);
}

}  // namespace tr
