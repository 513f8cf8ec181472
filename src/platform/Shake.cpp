#include "platform/Shake.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Node.h"

namespace tr {

namespace {
constexpr float kFrequency = 14;  // swings a second; not a divisor of 60, so frames see it move
}

void Shake::Kick(float amplitude, float duration) {
  const float left = shaking() ? amplitude_ * (1 - age_ / duration_) : 0;
  amplitude_ = std::max(amplitude, left);
  duration_ = std::max(duration, 1e-3f);
  age_ = 0;
}

void Shake::Update(float dt) {
  if (!shaking()) {
    if (applied_ != 0) Set(0);
    return;
  }
  age_ += dt;
  if (age_ >= duration_) {
    Set(0);
    return;
  }
  const float decay = 1 - age_ / duration_;
  Set(amplitude_ * decay * std::sin(2 * std::numbers::pi_v<float> * kFrequency * age_ + 0.5f));
}

void Shake::OnDestroy() { Set(0); }

void Shake::Set(float offset) {
  float& x = node()->rect.anchoredPosition.x;
  // The place without the shake: where the node was, plus whatever others moved it since the
  // last frame. Kept apart so that the end puts back exactly that number.
  if (applied_ == 0) base_ = x;
  else base_ += x - written_;
  x = offset == 0 ? base_ : base_ + offset;
  written_ = x;
  applied_ = offset;
}

}  // namespace tr
