// Makes a projectile easy to follow: fading copies of it along the way it came. It only draws;
// the flight, the hit and the projectile's own picture and size are Bullet's.
#pragma once
#include <array>

#include "platform/Component.h"
#include "platform/Math.h"

namespace tr {

class Image;

class BulletTrail : public Component {
 public:
  static constexpr int kGhosts = 2;
  static constexpr int kSpacing = 2;  // frames between two copies

  void Awake() override;
  void Start() override;
  void Update(float dt) override;

 private:
  std::array<Image*, kGhosts> ghosts_{};
  std::array<Vec2, kGhosts * kSpacing + 1> history_{};  // world positions, newest first
  int recorded_ = 0;
};

}  // namespace tr
