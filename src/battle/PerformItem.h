// A small endless movement of a decorative figure (princess, boss, pet, bird), chosen by
// PerformType in the layout. Starts by itself on the first frame; touches only the node's own
// rect position, scale and rotation; everything stops, uncompleted, when the node is destroyed.
#pragma once
#include "battle/PerformType.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

namespace tr {

class PerformItem : public Component {
 public:
  tr::PerformType PerformType = tr::PerformType::Princess;  // from the layout only
  TweenHandle Tweener;  // the latest pause of the pet wander

  void Start() override;
  void OnDestroy() override;
  void SetProperty(std::string_view key, const nlohmann::json& value) override;

  void Move();
  Routine PrencessJump();
  void PetMove();

 private:
  RoutineHandle routine_;
};

}  // namespace tr
