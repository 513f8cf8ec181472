// Tints its node's Image for a moment and fades back to the resting colour: the flash of a unit
// that is hit. A colour tween on the same image (which steps after Update) wins while it runs.
#pragma once
#include "platform/Component.h"
#include "platform/Math.h"

namespace tr {

class ColorFlash : public Component {
 public:
  Color rest{1, 1, 1, 1};  // the colour the image returns to (its alpha is kept as it is)

  // Full `tint` for `hold` seconds, then back to `rest` over `fade` seconds.
  void Flash(Color tint, float hold, float fade);
  bool flashing() const { return active_; }

  void Update(float dt) override;

 private:
  Color tint_;
  float hold_ = 0, fade_ = 0, age_ = 0;
  bool active_ = false;
};

}  // namespace tr
