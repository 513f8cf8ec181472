#include "battle/Bullet.h"

#include "platform/Engine.h"
#include "platform/EventBus.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "platform/UI.h"
#include "vocabulary/Messages.h"
#include "vocabulary/PlayField.h"

namespace tr {

// Made when it is fired.
Bullet::Bullet() {
  if (const PlayField* field = PlayField::Current()) round_ = field->Round;
}

void Bullet::Start() {
  Node* self = node();
  const Vec3 facingRight{0, 180, 90};
  if (IsBoss) {
    // The boss picked a pet that is already gone: there is nothing to aim at, so the shot
    // vanishes without a hit.
    Node* target = TargerObj.get();
    if (!target) {
      self->Destroy();
      return;
    }
    TargerPos = target->WorldPosition();
    if (auto* image = self->GetComponent<Image>()) image->sprite = loader_.LoadSprite("resources://Bullet/1");
    DOScale(self, 3, 0.1f);
    if (self->rect.anchoredPosition.x < target->rect.anchoredPosition.x) DORotate(self, facingRight, 0.01f);
  } else {
    PlayField* field = PlayField::Current();
    Node* boss = field ? field->Boss.get() : nullptr;
    if (!boss) {
      self->Destroy();
      return;
    }
    if (boss->rect.anchoredPosition.x > self->rect.anchoredPosition.x) DORotate(self, facingRight, 0.01f);
    TargerPos = boss->WorldPosition();
    TargerObj = boss;
  }
  DOMove(self, TargerPos, kFlightTime)->OnComplete([this] { Arrive(); });
}

void Bullet::Arrive() {
  // A target that died in flight is gone by now, and a shot of a level that has ended meets the
  // next level's boss: either way it hits nobody.
  const PlayField* field = PlayField::Current();
  if (TargerObj && (!field || field->Round == round_)) Engine::Current().bus().Send(RemoveGameGetAttack{TargerObj, Attack});
  node()->Destroy();
}

void Bullet::OnDestroy() { Engine::Current().tweens().KillAll(node()); }

}  // namespace tr
