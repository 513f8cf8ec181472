// Makes the game screen's own components known to layouts by their type names.
#pragma once

namespace tr {

// "BattleStage", "UnitShadows", "UnitHealthBars", "HitFeedback", "BossHpLabel", "BossDefeatShow".
// Call once at start-up, before the game screen is built; calling again is harmless.
void RegisterScreenComponents();

}  // namespace tr
