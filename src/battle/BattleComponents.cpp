/*
 * Ties each battle component class to the name a layout uses for it. A layout depends on the exact
 * string, so renaming one here means changing those layouts too.
 */
#include "battle/BattleComponents.h"

#include "battle/Bullet.h"
#include "battle/BulletTrail.h"
#include "battle/CommonController.h"
#include "battle/EffectController.h"
#include "battle/PerformItem.h"
#include "battle/RemoveGamePet.h"

namespace tr {

void RegisterBattleComponents() {
  RegisterComponent<RemoveGamePet>("RemoveGamePet");
  RegisterComponent<Bullet>("Bullet");
  RegisterComponent<BulletTrail>("BulletTrail");
  RegisterComponent<EffectController>("EffectController");
  RegisterComponent<CommonController>("CommonController");
  RegisterComponent<PerformItem>("PerformItem");
}

}  // namespace tr
