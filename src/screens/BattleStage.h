// The battle arena's two layouts on the game screen: a strip above the board while the puzzle
// runs, and the board's whole area as well while the battle runs (the board is idle then). It sits
// on the arena's background and moves the battle area, the effect overlay (kept laid exactly over
// the battle area), the boss and its shadow between the two over `seconds`; the pets' rect
// positions inside the battle area are never touched, only the area's place and scale. Tiles that
// can no longer be played (a failed puzzle) are hidden under the arena while the battle lasts;
// they stay where they are and as they are.
#pragma once
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/NodeRef.h"

namespace tr {

class BattleStage : public Component {
 public:
  struct Layout {
    float arenaY = 0, arenaHeight = 0;  // the background's centre and height
    float groupY = 0;                   // centre of the battle area and the effect overlay
    float scale = 1;                    // their scale
    float bossSize = 170;
  };
  Layout puzzle{398, 273, 394, 0.78f, 170};
  Layout battle{143, 784, 150, 0.85f, 180};
  float seconds = 0.4f;

  void SetProperty(std::string_view key, const nlohmann::json& value) override;
  void Awake() override;
  void Update(float dt) override;

  // 0: the puzzle layout, 1: the battle layout, in between while it changes.
  float progress() const { return progress_; }

 private:
  void Apply(float eased);
  void HideDeadBoard(bool hide);

  NodeRef battleArea_, effectArea_, boss_, bossShadow_, mainArea_, hardArea_;
  float bossAbove_ = 0;    // the boss's centre above the group's
  // The shadow's centre below the boss's, and its size, per unit of boss size.
  float shadowBelow_ = 0;
  Vec2 shadowSize_;
  float progress_ = 0;
  float applied_ = -1;
  bool hidden_ = false;
};

}  // namespace tr
