// The battle flow around the fighting: the start (level-up bonus, 3 s pause, attack), deaths,
// the way to level 2, and the outcome saved and shown.
#include <charconv>

#include "battle/RemoveGamePet.h"
#include "core/RemoveGameManager.h"
#include "data/DataManager.h"
#include "data/GameData.h"
#include "data/GameLevels.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "sound/SoundEffects.h"

namespace tr {

namespace {
// Shortest text that reads back as the same float ("0.6", "12.5").
std::string FloatText(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

template <class Key>
void CountInto(std::vector<std::pair<Key, int>>& counts, Key key) {
  for (auto& [k, n] : counts)
    if (k == key) {
      ++n;
      return;
    }
  counts.emplace_back(key, 1);
}
}  // namespace

Routine RemoveGameManager::StartBattle() {
  std::vector<std::pair<int32_t, int>> byLevel, byType;
  for (auto& p : PetItemList) {
    CountInto(byLevel, p->PetLevel);
    CountInto(byType, p->Image_Type);
  }
  for (auto& [level, n] : byLevel) Log::Info("等级：" + std::to_string(level) + "   数量：" + std::to_string(n));
  for (auto& [type, n] : byType) Log::Info("种类：" + std::to_string(type) + "   数量：" + std::to_string(n));
  RemoveGamePetState = tr::RemoveGamePetState::Battle;
  bossDie = false;
  battleDecided_ = false;
  battleWithoutPets_ = PetItemList.empty();
  auto& bus = Engine::Current().bus();
  if (PetItemList.empty()) {
    DropKeptGame();  // decided at once: nothing to come back to
    battleDecided_ = true;
    bus.Send(RemoveGameOverAttack{});
    if (ShowOutcome) ShowOutcome(false, 0);
    ClearData();
    co_return;
  }
  // Kept as the battle finds the field (before the level-up bonus below): a game closed during
  // its battle comes back to this moment.
  battleStart_.reset();
  battleStart_ = Snapshot();
  GameChanged();
  if (PassLevel)
    if (Node* area = MainArea.get())
      if (Node* fx = loader_.Instantiate("resources://Effect/LvUPEffect", area)) fx->SetWorldPosition(area->WorldPosition());
  co_await WaitSeconds{3};
  bus.Send(RemoveGameStartAttack{});
}

void RemoveGameManager::PetDie(Node* pet, PieceItemPtr pieceItem, bool isBoss) {
  if (RemoveGamePetState != tr::RemoveGamePetState::Battle) return;
  auto& bus = Engine::Current().bus();
  if (!isBoss) {
    // A pet felled leaves the field, also by a projectile that lands after the battle was
    // decided; such a late death changes nothing else: no second outcome, nothing saved twice.
    std::erase(PetItemList, pieceItem);
    std::erase_if(PetObjList, [pet](const NodeRef& r) { return r.get() == pet; });
    if (pet) pet->Destroy();
    if (battleDecided_ || !PetItemList.empty()) return;
    battleDecided_ = true;
    bus.Send(RemoveGameOverAttack{});
    GameOver(false);
    ClearData();
    return;
  }
  if (bossDie || battleDecided_) return;
  battleDecided_ = true;
  bus.Send(RemoveGameOverAttack{});
  if (GameLevels::LeadsOn(GameLevel)) {
    level2Routine_ = StartRoutine(node(), EnterLevel2());
  } else {
    GameOver(true);
    ClearData();
  }
  bossDie = true;
}

Routine RemoveGameManager::EnterLevel2() {
  co_await WaitSeconds{0.5f};
  ClearData();
  Engine::Current().bus().Send(RemoveGameStartGame{GameLevel + 1});
}

void RemoveGameManager::GameOver(bool isWin) {
  // Dropped before the outcome is saved: a stop in between must not bring the battle back to be
  // counted twice.
  DropKeptGame();
  RemoveGamePetState = tr::RemoveGamePetState::GameOver;
  GameData* data = DataManager().GetData<GameData>();
  // A lost game's sting comes with the game-over screen's entrance, which may wait a moment.
  if (isWin) {
    SoundEffects::Play("win");
    if (ShowOutcome) ShowOutcome(true, 0);
    if (data) data->PassBarrier();
    return;
  }
  float damage = 0;
  if (Node* b = Boss.get())
    if (auto* unit = b->GetComponent<RemoveGamePet>()) damage = (unit->MaxHp - unit->Hp) * 0.1f;
  Log::Info("bossHp    " + FloatText(damage));
  if (data) data->BossCurrentHp(damage);
  if (ShowOutcome) ShowOutcome(false, damage);
}

}  // namespace tr
