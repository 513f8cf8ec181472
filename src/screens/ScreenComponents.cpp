/*
 * Ties each component type to the name a layout uses for it; a component missing from this list
 * could not be found by its name through this registration.
 */
#include "screens/ScreenComponents.h"

#include "platform/Component.h"
#include "screens/BattleStage.h"
#include "screens/BossDefeatShow.h"
#include "screens/BossHpLabel.h"
#include "screens/HitFeedback.h"
#include "screens/UnitHealthBars.h"
#include "screens/UnitShadows.h"

namespace tr {

void RegisterScreenComponents() {
  RegisterComponent<BattleStage>("BattleStage");
  RegisterComponent<UnitHealthBars>("UnitHealthBars");
  RegisterComponent<UnitShadows>("UnitShadows");
  RegisterComponent<HitFeedback>("HitFeedback");
  RegisterComponent<BossHpLabel>("BossHpLabel");
  RegisterComponent<BossDefeatShow>("BossDefeatShow");
}

}  // namespace tr
