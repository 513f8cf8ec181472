// Makes the battle actors known to layouts by their type names.
#pragma once

namespace tr {

// "RemoveGamePet", "Bullet", "BulletTrail", "EffectController", "CommonController", "PerformItem".
// Call once at start-up, before any layout that uses them is instantiated; calling again is
// harmless.
void RegisterBattleComponents();

}  // namespace tr
