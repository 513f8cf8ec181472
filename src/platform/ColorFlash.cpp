/*
 * Flash stores the tint and times, then Update blends the image's colour by age until the flash
 * ends.
 */
#include "platform/ColorFlash.h"

#include <algorithm>

#include "platform/Node.h"
#include "platform/UI.h"

namespace tr {

void ColorFlash::Flash(Color tint, float hold, float fade) {
  tint_ = tint;
  hold_ = std::max(0.f, hold);
  fade_ = std::max(0.f, fade);
  age_ = 0;
  active_ = true;
  Update(0);  // tinted in the frame of the hit
}

void ColorFlash::Update(float dt) {
  if (!active_) return;
  auto* image = node()->GetComponent<Image>();
  if (!image) {
    active_ = false;
    return;
  }
  age_ += dt;
  const float alpha = image->color.a;
  float t = 0;  // 0: tint, 1: rest
  if (age_ >= hold_ + fade_) {
    t = 1;
    active_ = false;
  } else if (age_ > hold_) {
    // Here fade_ is above 0: hold 0.1, fade 0.2 and age 0.2 give t = 0.5.
    t = (age_ - hold_) / fade_;
  }
  Color c = Lerp(tint_, rest, t);
  c.a = alpha;
  image->color = c;
}

}  // namespace tr
