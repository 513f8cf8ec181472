#include "screens/BattleLayer.h"

#include "platform/Node.h"

#include <cmath>

namespace tr {

void BattleLayer::Follow(const Node* layer, const Node* area) {
  if (!layer || !area) {
    *this = BattleLayer();
    return;
  }
  const uint64_t layerStamp = layer->GeometryStamp(), areaStamp = area->GeometryStamp();
  if (layerStamp == layerStamp_ && areaStamp == areaStamp_) return;
  layerStamp_ = layerStamp;
  areaStamp_ = areaStamp;
  // A pet's anchored position is its place in the area's own space (its anchors lie on the
  // area's pivot); the layer's children are placed in the layer's.
  toLayer_ = layer->WorldInverse() * area->WorldMatrix();
  scale_ = std::hypot(toLayer_.m[0][1], toLayer_.m[1][1]);
}

}  // namespace tr
