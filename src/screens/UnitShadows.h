// The shadow each pet stands on, kept at its feet and sized with it. The shadows have a layer of
// their own under the battle area: a pet's picture hops above its shadow, and a shadow that does
// not change costs a frame nothing, whatever moves over it.
#pragma once
#include <vector>

#include "platform/Component.h"
#include "platform/NodeRef.h"
#include "screens/BattleLayer.h"
#include "screens/PetMarks.h"

namespace tr {

class UnitShadows : public Component {
 public:
  void Update(float dt) override;
  // The shadow shown for `pet`, or null.
  Node* ShadowOf(const Node* pet) const { return shadows_.Of(pet); }

 private:
  struct Shadow {
    const Node* pet = nullptr;  // a pet of the current pet list (compared, never followed)
    NodeRef node;
  };
  PetMarks<Shadow> shadows_;
  BattleLayer layer_;  // kept: made again only when the layer or the battle area moved
};

}  // namespace tr
