#include "screens/UnitShadows.h"

#include <cmath>

#include "battle/RemoveGamePet.h"
#include "core/RemoveGameManager.h"
#include "platform/Followers.h"
#include "platform/UI.h"
#include "screens/BattleLayer.h"

namespace tr {

namespace {
// At size 1: the shadow's centre below the pet's, and its size.
constexpr float kBelow = 56;
constexpr Vec2 kSize{112, 34};
constexpr float kAlpha = 0.42f;
}  // namespace

Node* UnitShadows::ShadowOf(const Node* pet) const {
  for (auto& s : shadows_)
    if (s.pet == pet) return s.node.get();
  return nullptr;
}

void UnitShadows::Update(float) {
  if (!RemoveGameManager::Exists()) return;
  auto* gm = RemoveGameManager::Instance();
  const BattleLayer layer(node(), gm->BattleArea.get());
  std::vector<Shadow>& kept = kept_;  // kept between frames, so that a frame allocates nothing
  kept.clear();
  for (const NodeRef& ref : gm->PetObjList) {
    Node* pet = ref.get();
    auto* unit = pet ? pet->GetComponent<RemoveGamePet>() : nullptr;
    // A pet still in its summon effect stands on nothing yet.
    if (!unit || pet->IsDestroyPending() || !unit->Pet_Image || !unit->Pet_Image->enabled) continue;
    Shadow shadow{pet, {}};
    for (auto& s : shadows_)
      if (s.pet == pet) {
        shadow.node = s.node;
        s.pet = nullptr;  // taken
      }
    Node* n = shadow.node.get();
    if (!n) {
      n = node()->CreateChild("UnitShadow");
      auto* image = n->AddComponent<Image>();
      image->sprite = "Ui/Shadow";
      image->raycastTarget = false;
      image->color.a = kAlpha;
      shadow.node = n;
      Followers::Of(pet)->Add(n);
    }
    // The pet's own scale, so that the shadow grows with a new pet and pulses with a level-up.
    const float k = std::fabs(pet->rect.localScale.y) * layer.scale();
    n->rect.sizeDelta = kSize * k;
    const Vec2 feet = layer.At(pet);
    n->rect.anchoredPosition = {feet.x, feet.y - kBelow * k};
    kept.push_back(shadow);
  }
  // Shadows of pets gone (merged, fallen, cleared) go with them.
  for (auto& s : shadows_)
    if (s.pet)
      if (Node* n = s.node.get()) n->Destroy();
  shadows_.swap(kept);
}

}  // namespace tr
