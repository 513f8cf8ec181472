// Makes a projectile easy to follow: a fading copy of it a little way back along its path. It only draws;
// the flight, the hit and the projectile's own picture and size are Bullet's.
#pragma once
#include <array>

#include "platform/Component.h"
#include "platform/Math.h"

namespace tr {

class Image;

class BulletTrail : public Component {
 public:
  static constexpr int kGhosts = 1;
  static constexpr int kSpacing = 3;  // frames behind the projectile

  void Awake() override;
  void Start() override;
  void Update(float dt) override;

 private:
  std::array<Image*, kGhosts> ghosts_{};
  std::array<Vec2, kGhosts * kSpacing + 1> history_{};  // places in the parent, newest first
  int recorded_ = 0;
  Vec3 euler_{1e9f, 0, 0}, scale_;  // what toLocal_ was worked out for
  Affine toLocal_;
};

}  // namespace tr
