#include "screens/BattleLayer.h"

#include "platform/Node.h"

#include <cmath>

namespace tr {

BattleLayer::BattleLayer(const Node* layer, const Node* area) {
  if (!layer || !area) return;
  // A pet's anchored position is its place in the area's own space (its anchors lie on the
  // area's pivot); the layer's children are placed in the layer's.
  toLayer_ = layer->WorldInverse() * area->WorldMatrix();
  scale_ = std::hypot(toLayer_.m[0][1], toLayer_.m[1][1]);
}

}  // namespace tr
