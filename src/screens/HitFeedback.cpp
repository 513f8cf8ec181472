#include "screens/HitFeedback.h"

#include <algorithm>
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
// A number's scale in its first frame (RisingText's pop), and the room kept between two.
constexpr float kSpawnScale = 1.4f, kNumberGap = 6;
// Hits on a unit whose number is younger than this add up in it.
constexpr float kAddUpAge = 0.25f;
// Offsets of successive numbers, so that a volley does not print one over the other.
constexpr Vec2 kJitter[] = {{0, 0}, {-46, 16}, {42, -10}, {-20, 30}, {56, 22}, {-60, -6}, {20, 40}};
// Farther places, for when every near one is taken by a number still standing.
constexpr Vec2 kFarther[] = {{-90, 40}, {90, 40}, {0, 70}, {-100, -10}, {100, -10}, {-60, 80}, {60, 80}};
}  // namespace

namespace {
// The box a number's text covers around its centre, roughly (DejaVu Sans Bold digits).
Vec2 TextBox(const std::string& text, float size, float scale) {
  return {(0.64f * size * static_cast<float>(text.size()) + 6) * scale, 1.05f * size * scale};
}
}  // namespace

Vec2 HitFeedback::FreeOffset(Vec2 at, const std::string& text, float size) {
  // Numbers rise quickly at first and slow down: a new one catches up with an older one above
  // it. So each number takes the column it will still rise through, and a new one the column
  // of its whole rise.
  struct Column {
    float x, halfWidth, bottom, top;
  };
  std::vector<Column> standing;
  for (auto& child : node()->children()) {
    auto* t = child->GetComponent<Text>();
    auto* rising = child->GetComponent<RisingText>();
    if (!t || !rising || child->IsDestroyPending()) continue;
    const Vec2 box = TextBox(t->text, t->fontSize, std::fabs(child->rect.localScale.x)) * 0.5f;
    const Vec2 c = child->WorldPosition();
    const float left = rising->life > 0 ? std::max(0.f, 1 - rising->age() / rising->life) : 0;
    standing.push_back({c.x, box.x, c.y - box.y, c.y + box.y + rising->rise * left});
  }
  const Vec2 half = TextBox(text, size, kSpawnScale) * 0.5f;
  const float rise = RisingText::kDefaultRise;
  // The first of the offsets, taken in turn, whose column is clear; else the one that
  // overlaps least: two numbers never read as one ("-3-1").
  Vec2 best = kJitter[hits_ % std::size(kJitter)];
  float bestOverlap = -1;
  for (size_t k = 0; k < std::size(kJitter) + std::size(kFarther); ++k) {
    const Vec2 d = k < std::size(kJitter) ? kJitter[(hits_ + k) % std::size(kJitter)] : kFarther[k - std::size(kJitter)];
    const float x = at.x + d.x, bottom = at.y + d.y - half.y, top = at.y + d.y + half.y + rise;
    float overlap = 0;
    for (const Column& c : standing) {
      const float ox = half.x + c.halfWidth + kNumberGap - std::fabs(x - c.x);
      const float oy = std::min(top, c.top) - std::max(bottom, c.bottom);
      if (ox > 0 && oy > 0) overlap += ox * oy;
    }
    if (bestOverlap < 0 || overlap < bestOverlap) {
      best = d;
      bestOverlap = overlap;
    }
    if (overlap == 0) break;
  }
  ++hits_;
  return best;
}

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

void HitFeedback::Update(float) {
  Refresh();
  LevelUpGlow();
}

void HitFeedback::LevelUpGlow() {
  // The level-up darkens a pet's picture to black and back, three times (the rules' flash); a
  // golden copy of the picture over it shines as much as the picture is dark, so the flash reads
  // as a power-up rather than a black shape.
  if (!RemoveGameManager::Exists()) return;
  keptGlows_.clear();  // kept between frames, so that a frame allocates nothing
  size_t next = 0;     // the pets keep their order from frame to frame: look there first
  for (auto& ref : RemoveGameManager::Instance()->PetObjList) {
    Node* pet = ref.get();
    auto* unit = pet ? pet->GetComponent<RemoveGamePet>() : nullptr;
    Image* picture = unit ? unit->Pet_Image : nullptr;
    if (!picture) continue;
    const float dark = 1 - std::clamp((picture->color.r + picture->color.g + picture->color.b) / 3, 0.f, 1.f);
    const uint64_t serial = picture->node()->serial();
    Glow glow;
    if (next < glows_.size() && glows_[next].picture == serial) {
      glow = glows_[next++];
    } else {
      for (size_t k = 0; k < glows_.size(); ++k)
        if (glows_[k].picture == serial) {
          glow = glows_[k];
          next = k + 1;
          break;
        }
    }
    Node* glowNode = glow.node.get();
    if (!glowNode && dark < 0.02f) continue;
    if (!glowNode)  // one made before this component knew of it
      if (Node* made = picture->node()->Find("LevelUpGlow")) glowNode = made, glow = {serial, NodeRef(made), made->GetComponent<Image>()};
    if (!glowNode) {
      glowNode = picture->node()->CreateChild("LevelUpGlow");
      glowNode->rect.anchorMin = {0, 0};
      glowNode->rect.anchorMax = {1, 1};
      glowNode->rect.sizeDelta = {0, 0};
      auto* image = glowNode->AddComponent<Image>();
      image->raycastTarget = false;
      image->preserveAspect = picture->preserveAspect;
      glow = {serial, NodeRef(glowNode), image};
    }
    Image* image = glow.image;
    if (!image) continue;
    image->sprite = picture->sprite;
    image->color = Color{1, 0.86f, 0.36f, dark * picture->color.a};
    image->enabled = dark >= 0.02f;
    keptGlows_.push_back(std::move(glow));
  }
  glows_.swap(keptGlows_);
}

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
  const bool onBoss = unit->IsBoss;
  const std::string text = "-" + Amount(attack);
  const Vec2 d = FreeOffset({at.x, at.y + above}, text, onBoss ? kBossNumberSize : kPetNumberSize);
  Node* label = RisingText::Spawn(node(), {at.x + d.x, at.y + above + d.y}, text,
                                  onBoss ? kBossNumberSize : kPetNumberSize, onBoss ? kBossNumber : kPetNumber,
                                  onBoss ? kBossNumberEdge : kPetNumberEdge);
  std::erase_if(latest_, [target](const Latest& l) { return l.unit.get() == target; });
  latest_.push_back({target, label, attack});
}

}  // namespace tr
