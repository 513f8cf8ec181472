// The boss's hit points in numbers on its bar ("35.5 / 36", "546.4 / 550"), kept to what the boss
// has: shown to a tenth, rounded up, so a boss still standing never reads 0.
#pragma once
#include <string>

#include "platform/Component.h"

namespace tr {

class BossHpLabel : public Component {
 public:
  void Start() override;

  static std::string Format(float hp, float maxHp);

 private:
  void Show();
};

}  // namespace tr
