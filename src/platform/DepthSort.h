// Keeps its node's children drawn back to front: the child standing higher (larger y) first, so
// that whatever stands lower on the screen is in front. Only the draw order changes; children at
// the same height keep their order.
#pragma once
#include "platform/Component.h"

namespace tr {

class DepthSort : public Component {
 public:
  void Update(float dt) override;
  // Sorts now; true when the order changed.
  bool SortChildren();
};

}  // namespace tr
