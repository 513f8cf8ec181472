// Shakes its node sideways for a moment (a struck boss). The offset is added to the node's x and
// taken off again frame by frame, so whatever else places the node keeps doing so, as long as it
// leaves x alone while a shake runs; when the shake ends the node is exactly where it was.
#pragma once
#include "platform/Component.h"

namespace tr {

class Shake : public Component {
 public:
  // Starts a shake of up to `amplitude` units that dies out over `duration` seconds; a kick
  // during a shake restarts it, never weaker than what is left of the running one.
  void Kick(float amplitude, float duration);
  bool shaking() const { return duration_ > 0 && age_ < duration_; }
  float offset() const { return applied_; }

  void Update(float dt) override;
  void OnDestroy() override;

 private:
  void Set(float offset);
  float amplitude_ = 0, duration_ = 0, age_ = 0;
  float applied_ = 0;  // what is added to the node's x right now
  float base_ = 0;     // the node's x without the shake
  float written_ = 0;  // the x this component wrote last
};

}  // namespace tr
