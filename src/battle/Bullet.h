// One projectile. The shooter places it at its own world position in the effect overlay and sets
// IsBoss, Attack and (the boss) TargerObj; on its first frame it takes the target's position once
// and flies there in 0.5 s, then delivers Attack to the target node and removes itself.
#pragma once
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/NodeRef.h"
#include "platform/Resources.h"

namespace tr {

class Bullet : public Component {
 public:
  Bullet();

  bool IsBoss = false;
  Vec2 TargerPos;
  float Attack = 0;
  NodeRef TargerObj;

  static constexpr float kFlightTime = 0.5f;

  void Start() override;
  void OnDestroy() override;

 private:
  void Arrive();
  ResLoader loader_;
  uint64_t round_ = 0;  // the play field's round when it was fired
};

}  // namespace tr
