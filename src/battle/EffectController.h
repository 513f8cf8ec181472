// Drives one short-lived effect node. Most effects end through their Animation, which calls
// DestroyItme or DestroyLvUPEffect on its last frame; the energy effect flies to EndPos in 0.3 s
// and goes. Every effect still alive when the battle ends vanishes at once.
#pragma once
#include "battle/RemoveGameEffectType.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace tr {

class EffectController : public Component {
 public:
  RemoveGameEffectType EffectType = RemoveGameEffectType::Disappear;  // from the layout only
  Vec2 EndPos;  // rect position the energy effect flies to; set by its creator

  static constexpr float kEnergyFlightTime = 0.3f;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void SetProperty(std::string_view key, const nlohmann::json& value) override;
  bool Invoke(std::string_view operation) override;

  void DestroyItme();
  void DestroyLvUPEffect();
  void OverAttackHandel();
};

}  // namespace tr
