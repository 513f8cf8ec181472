#include "screens/UnitShadows.h"

#include <cmath>

#include "battle/RemoveGamePet.h"
#include "core/RemoveGameManager.h"
#include "platform/Node.h"
#include "platform/UI.h"
#include "screens/BattleLayer.h"

namespace tr {

namespace {
// At size 1: the shadow's centre below the pet's, and its size.
constexpr float kBelow = 56;
constexpr Vec2 kSize{112, 34};
constexpr float kAlpha = 0.42f;
}  // namespace

void UnitShadows::Update(float) {
  if (!RemoveGameManager::Exists()) return;
  auto* gm = RemoveGameManager::Instance();
  layer_.Follow(node(), gm->BattleArea.get());
  const BattleLayer& layer = layer_;
  shadows_.Sync(
      gm->PetObjList, [](const RemoveGamePet&) { return true; },
      [this](Node*, Shadow& shadow) {
        Node* n = node()->CreateChild("UnitShadow");
        auto* image = n->AddComponent<Image>();
        image->sprite = "Ui/Shadow";
        image->raycastTarget = false;
        image->color.a = kAlpha;
        shadow.node = n;
        return true;
      },
      [&layer](Node* pet, const RemoveGamePet&, Shadow& shadow) {
        // The pet's own scale, so that the shadow grows with a new pet and pulses with a level-up.
        const float k = std::fabs(pet->rect.localScale.y) * layer.scale();
        Node* n = shadow.node.get();
        n->rect.sizeDelta = kSize * k;
        const Vec2 feet = layer.At(pet);
        n->rect.anchoredPosition = {feet.x, feet.y - kBelow * k};
      });
}

}  // namespace tr
