// The unit's side of the fighting: the attack routine, its shots, and the hits it takes.
#include "battle/Bullet.h"
#include "battle/RemoveGamePet.h"
#include "platform/Engine.h"
#include "platform/EventBus.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Routine.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "sound/SoundEffects.h"
#include "vocabulary/Messages.h"
#include "vocabulary/PlayField.h"

namespace tr {

namespace {

// The projectile from its template; without a usable one, a plain one made here, so that a broken
// asset costs the shots their looks and not the battle its end. Said once per effect area (game
// screen).
Node* MakeShot(const ResLoader& loader, Node* area) {
  Node* shot = loader.Instantiate("petbullet", area);
  if (shot && shot->GetComponent<Bullet>()) return shot;
  static NodeRef reportedFor;
  if (reportedFor.get() != area) {
    reportedFor = area;
    Log::Error(std::string("the projectile template 'petbullet' ") + (shot ? "has no Bullet" : "cannot be loaded") +
               "; the units shoot plain projectiles");
  }
  if (shot) shot->Destroy();
  shot = area->CreateChild("PetBullet");
  shot->rect.sizeDelta = {36, 36};
  auto* image = shot->AddComponent<Image>();
  image->sprite = loader.LoadSprite("resources://Bullet/0");
  image->raycastTarget = false;
  shot->AddComponent<Bullet>();
  return shot;
}

}  // namespace

void RemoveGamePet::StartAttackHandle() {
  removeGamePetState = RemoveGamePetState::Battle;
  StopAttack();  // one routine per unit, even if the start is announced twice
  attackRoutine_ = StartRoutine(node(), StartAttack());
}

void RemoveGamePet::StopAttack() { attackRoutine_.Stop(); }

Routine RemoveGamePet::StartAttack() {
  // A random first pause, so that the units do not fire in step.
  co_await WaitSeconds{Engine::Current().random().Range(0.1f, 1.0f)};
  for (;;) {
    co_await WaitSeconds{1 - AttackSpeed};
    PlayField* field = PlayField::Current();
    if (!field || field->PetObjList.empty()) co_return;
    Shoot();
  }
}

void RemoveGamePet::Shoot() {
  PlayField* field = PlayField::Current();
  Node* area = field ? field->EffectArea.get() : nullptr;
  if (!area) return;
  Node* shot = MakeShot(loader_, area);
  SoundEffects::Play("shot");
  shot->SetWorldPosition(node()->WorldPosition());
  auto* bullet = shot->GetComponent<Bullet>();
  bullet->IsBoss = IsBoss;
  bullet->Attack = Attack;
  if (!IsBoss) return;  // a pet's projectile finds the boss by itself
  auto& pets = field->PetObjList;
  int index = Engine::Current().random().Range(0, static_cast<int>(pets.size()));
  bullet->TargerObj = pets[static_cast<size_t>(index)];
  if (Node* target = bullet->TargerObj.get()) {
    bool right = target->rect.anchoredPosition.x > node()->rect.anchoredPosition.x;
    DORotate(node(), right ? Vec3{0, 180, 0} : Vec3{0, 0, 0}, 0.05f);
  }
}

void RemoveGamePet::OverAttackHandel() {
  removeGamePetState = RemoveGamePetState::GameOver;
  StopAttack();
}

void RemoveGamePet::GetAttackHandle(Node* isBoss, float attack) {
  if (!isBoss || isBoss != node()) return;
  Hp -= attack;
  if (IsBoss) SendBossHp();
  if (Hp > 0) return;
  fell_ = true;
  Engine::Current().bus().Send(RemoveGamePetDie{node(), PetItem, IsBoss});
  StopAttack();
}

}  // namespace tr
