// Where a pet stands, seen from a layer of the game screen that follows the pets (their shadows,
// their bars): one transform a frame for all of them, instead of a world position each.
#pragma once
#include <cstdint>

#include "platform/Math.h"
#include "platform/Node.h"

namespace tr {

class BattleLayer {
 public:
  BattleLayer() = default;
  // `layer` is the following layer, `area` the battle area (either may be null: nothing moves).
  BattleLayer(const Node* layer, const Node* area) { Follow(layer, area); }
  // The transform for these two nodes as they stand now, made again only when either one's
  // geometry was made again since the last call (a layer kept from frame to frame).
  void Follow(const Node* layer, const Node* area);
  // The pet's place in the layer's own space (for its children's anchored positions).
  Vec2 At(const Node* pet) const { return toLayer_.Apply(pet->rect.anchoredPosition); }
  // Units of the layer per unit of the battle area.
  float scale() const { return scale_; }

 private:
  Affine toLayer_;
  float scale_ = 1;
  uint64_t layerStamp_ = 0, areaStamp_ = 0;  // what toLayer_ was made from (0: nothing)
};

}  // namespace tr
