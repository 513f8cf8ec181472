#include "screens/HitFeedback.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "battle/RemoveGamePet.h"
#include "core/RemoveGameManager.h"
#include "platform/ColorFlash.h"
#include "platform/Engine.h"
#include "platform/EventBus.h"
#include "platform/Node.h"
#include "platform/RisingText.h"
#include "platform/Shake.h"
#include "platform/UI.h"
#include "vocabulary/Messages.h"

namespace tr {

namespace {
constexpr Color kHitTint{1, 0.32f, 0.32f, 1};
constexpr float kFlashHold = 0.06f, kFlashFade = 0.16f;
constexpr float kShakeAmplitude = 7, kShakeTime = 0.22f;
// Numbers on the boss (the pets' damage) and on a pet (the boss's).
constexpr Color kBossNumber{1, 0.95f, 0.62f, 1}, kBossNumberEdge{0.45f, 0.14f, 0.04f, 1};
constexpr Color kPetNumber{1, 0.36f, 0.3f, 1}, kPetNumberEdge{0.24f, 0.04f, 0.02f, 1};
constexpr float kBossNumberSize = 30, kPetNumberSize = 26;
// Hits on a unit whose number is younger than this add up in it.
constexpr float kAddUpAge = 0.25f;
// Offsets of successive numbers, so that a volley does not print one over the other.
constexpr Vec2 kJitter[] = {{0, 0}, {-46, 16}, {42, -10}, {-20, 30}, {56, 22}, {-60, -6}, {20, 40}};
}  // namespace

std::string HitFeedback::Amount(float damage) {
  char buf[32];
  const float tenths = std::round(damage * 10);
  if (std::fmod(tenths, 10.f) == 0) std::snprintf(buf, sizeof buf, "%.0f", tenths / 10);
  else std::snprintf(buf, sizeof buf, "%.1f", tenths / 10);
  return buf;
}

void HitFeedback::Start() {
  // Subscribed on the first frame rather than at creation: by then the game core exists.
  Engine::Current().bus().Subscribe<RemoveGameGetAttack>(node(), [this](const RemoveGameGetAttack& m) { OnHit(m.IsBoss.get(), m.Attack); });
  Refresh();
}

void HitFeedback::Update(float) { Refresh(); }

void HitFeedback::Refresh() {
  seen_.clear();
  if (!RemoveGameManager::Exists()) return;
  auto* gm = RemoveGameManager::Instance();
  // Hits land only once the fight has begun (and its late shots after).
  if (gm->RemoveGamePetState == RemoveGamePetState::Common) return;
  auto note = [this](Node* n) {
    if (auto* unit = n ? n->GetComponent<RemoveGamePet>() : nullptr) seen_.push_back({n, unit->Hp});
  };
  note(gm->Boss.get());
  for (auto& p : gm->PetObjList) note(p.get());
}

HitFeedback::Seen* HitFeedback::Lookup(Node* target) {
  for (auto& s : seen_)
    if (s.unit == target) return &s;
  return nullptr;
}

void HitFeedback::OnHit(Node* target, float attack) {
  Seen* seen = target ? Lookup(target) : nullptr;
  auto* unit = target ? target->GetComponent<RemoveGamePet>() : nullptr;
  if (!seen || !unit || seen->hp <= 0 || !(attack > 0)) return;  // not a unit of this battle, already down, or no damage
  const float before = seen->hp;
  seen->hp = before - attack;
  const bool standing = seen->hp > 0;

  Image* picture = unit->Pet_Image;
  if (standing && picture)
    if (auto* flash = picture->node()->GetComponent<ColorFlash>()) flash->Flash(kHitTint, kFlashHold, kFlashFade);
  if (standing && unit->IsBoss)
    if (auto* shake = target->GetComponent<Shake>()) shake->Kick(kShakeAmplitude, kShakeTime);

  std::erase_if(latest_, [](const Latest& l) { return !l.label || !l.unit; });
  for (auto& l : latest_)
    if (l.unit.get() == target) {
      auto* rising = l.label->GetComponent<RisingText>();
      if (rising && rising->age() < kAddUpAge) {
        l.total += attack;
        l.label->GetComponent<Text>()->text = "-" + Amount(l.total);
        rising->Bump();
        return;
      }
    }

  // The number starts over the unit's head.
  const Vec2 at = target->WorldPosition();
  float above;
  if (unit->IsBoss) {
    above = target->rect.sizeDelta.y * 0.42f;
  } else {
    Node* area = target->parent();
    const float areaScale = area ? area->rect.localScale.y : 1;
    above = 59 * RemoveGamePet::SizeOf(unit->Lv) * areaScale;
  }
  const Vec2 d = kJitter[hits_++ % std::size(kJitter)];
  const bool onBoss = unit->IsBoss;
  Node* label = RisingText::Spawn(node(), {at.x + d.x, at.y + above + d.y}, "-" + Amount(attack),
                                  onBoss ? kBossNumberSize : kPetNumberSize, onBoss ? kBossNumber : kPetNumber,
                                  onBoss ? kBossNumberEdge : kPetNumberEdge);
  std::erase_if(latest_, [target](const Latest& l) { return l.unit.get() == target; });
  latest_.push_back({target, label, attack});
}

}  // namespace tr
