#include "battle/RemoveGamePet.h"

#include <nlohmann/json.hpp>
#include <string>

#include "battle/EffectController.h"
#include "data/GameLevels.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/UI.h"
#include "vocabulary/Messages.h"
#include "vocabulary/PlayField.h"

namespace tr {

RemoveGamePet::RemoveGamePet() = default;

void RemoveGamePet::SetProperty(std::string_view key, const nlohmann::json& value) {
  if (key == "IsBoss" && value.is_boolean()) IsBoss = value.get<bool>();
}

void RemoveGamePet::Awake() {
  Node* self = node();
  if (Node* n = self->Find("Realm")) Realm = n->GetComponent<Image>();
  // A pet shows its picture on a child; the boss image is its own picture.
  if (Node* n = self->Find("Pet_Image")) Pet_Image = n->GetComponent<Image>();
  else Pet_Image = self->GetComponent<Image>();

  auto& bus = Engine::Current().bus();
  bus.Subscribe<RemoveGameRefreshPetLevel>(self, [this](const RemoveGameRefreshPetLevel& m) { RefreshLevel(m.PieceItem, m.PetRect.get()); });
  bus.Subscribe<RemoveGameLvUP>(self, [this](const RemoveGameLvUP&) { LvUP(); });
  bus.Subscribe<RemoveGameGetAttack>(self, [this](const RemoveGameGetAttack& m) { GetAttackHandle(m.IsBoss.get(), m.Attack); });
  bus.Subscribe<RemoveGameStartAttack>(self, [this](const RemoveGameStartAttack&) { StartAttackHandle(); });
  bus.Subscribe<RemoveGameOverAttack>(self, [this](const RemoveGameOverAttack&) { OverAttackHandel(); });
}

void RemoveGamePet::ApplyBossStats() {
  if (!PetItem) return;
  auto p = static_cast<float>(PetItem->PetLevel);
  // A boss of its own hit points is full at every start; the saved boss's were set from the save.
  if (GameLevels::Of(PetItem->Level).BossHp == BossHpSource::Fresh) MaxHp = Hp = 18 * p;
  Attack = 0.5f * p;
  AttackSpeed = 0.1f * p;
}

void RemoveGamePet::SendBossHp() const {
  // A boss without full hit points set (no record yet) shows an empty bar rather than NaN.
  float fraction = MaxHp > 0 ? Hp / MaxHp : 0;
  Engine::Current().bus().Send(BossHpChange{fraction});
}

void RemoveGamePet::Start() {
  removeGamePetState = RemoveGamePetState::Common;
  if (IsBoss) {
    ApplyBossStats();
    return;
  }
  Node* self = node();
  if (!PetItem) {
    Log::Error("pet '" + self->name + "' has no record on its first frame; it stays as its template made it");
    return;
  }
  if (PetItem->PetLevel == 1) {
    if (Node* fx = loader_.Instantiate("resources://Effect/CommonEffect", self)) fx->SetWorldPosition(self->WorldPosition());
    if (Pet_Image) Pet_Image->enabled = false;
    ScaleTime = 1;
  } else {
    // The template keeps the picture hidden until it is set, so no stale picture shows for a
    // frame; a merged pet shows its own at once.
    if (Pet_Image) Pet_Image->enabled = true;
    LvUPAnimator();
  }
  if (Node* boss = PlayField::Current() ? PlayField::Current()->Boss.get() : nullptr)
    if (self->rect.anchoredPosition.x < boss->rect.anchoredPosition.x) DORotate(self, {0, 180, 0}, 0.01f);
  Lv = PetItem->PetLevel;
  Type = PetItem->Image_Type;
  if (Pet_Image) Pet_Image->sprite = loader_.LoadSprite("resources://Game/RemoveGame/" + std::to_string(PetItem->Image_Type));
  DOScale(self, SizeOf(Lv), ScaleTime);
  Hp = static_cast<float>(Lv);
  Attack = 0.5f * static_cast<float>(Lv);
  AttackSpeed = 0.2f * static_cast<float>(Lv);
}

void RemoveGamePet::InitStartGame() {
  // A routine left from the game before must not shoot into the new puzzle phase.
  StopAttack();
  removeGamePetState = RemoveGamePetState::Common;
  if (!IsBoss) return;  // only the boss has a hit-point bar
  ApplyBossStats();
  SendBossHp();
}

void RemoveGamePet::RefreshLevel(PieceItemPtr pieceItem, Node* rect) {
  CompoundItem = std::move(pieceItem);
  if (rect) CompoundPos = rect->rect.anchoredPosition;
}

void RemoveGamePet::LvUP() {
  if (IsBoss || !PetItem) return;
  PetItem->PetLevel += 1;
  Lv = PetItem->PetLevel;
  LvUPAnimator();
  Hp = static_cast<float>(Lv);
  Attack = 0.5f * static_cast<float>(Lv);
  AttackSpeed = 0.1f * static_cast<float>(Lv);
}

Node* RemoveGamePet::PetImageNode() const { return Pet_Image ? Pet_Image->node() : nullptr; }

void RemoveGamePet::OnDestroy() {
  auto& engine = Engine::Current();
  attackRoutine_.Stop();
  engine.tweens().KillAll(node());
  if (Node* img = PetImageNode(); img && img != node()) engine.tweens().KillAll(img);

  if (!PlayField::Current()) return;
  Node* area = PlayField::Current()->EffectArea.get();
  if (!area || area->IsDestroyPending()) return;
  Vec2 where = node()->WorldPosition();
  // A unit felled by a late hit, after the battle was decided, still dies as one.
  switch (fell_ ? RemoveGamePetState::Battle : removeGamePetState) {
    case RemoveGamePetState::Battle:
      if (Node* fx = loader_.Instantiate("resources://Effect/DieEffect", area)) fx->SetWorldPosition(where);
      break;
    case RemoveGamePetState::Common:
      if (CompoundItem != PetItem)
        if (Node* fx = loader_.Instantiate("resources://Effect/EnergyEffect", area)) {
          fx->SetWorldPosition(where);
          if (auto* effect = fx->GetComponent<EffectController>()) effect->EndPos = CompoundPos;
        }
      break;
    case RemoveGamePetState::GameOver: break;
  }
}

}  // namespace tr
