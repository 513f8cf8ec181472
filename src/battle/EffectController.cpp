/*
 * Decides when a battle effect disappears. An Energy effect flies to EndPos and then destroys
 * itself; others go when Invoke is given one of the known operation names, and the
 * RemoveGameOverAttack message removes an effect of either sort. EffectType has to be set before
 * Start, which reads it once.
 */
#include "battle/EffectController.h"

#include <nlohmann/json.hpp>

#include "platform/Engine.h"
#include "platform/EventBus.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "vocabulary/Messages.h"

namespace tr {

void EffectController::SetProperty(std::string_view key, const nlohmann::json& value) {
  if (key != "EffectType") return;
  // An unknown value leaves the type as it was.
  if (auto type = ParseEffectType(value)) EffectType = *type;
  else Log::Warning("effect '" + (node() ? node()->name : std::string()) + "': unknown EffectType " + value.dump());
}

void EffectController::Awake() {
  Engine::Current().bus().Subscribe<RemoveGameOverAttack>(node(), [this](const RemoveGameOverAttack&) { OverAttackHandel(); });
}

void EffectController::Start() {
  if (EffectType != RemoveGameEffectType::Energy) return;
  Node* self = node();
  DOAnchorPos(self, EndPos, kEnergyFlightTime)->OnComplete([self] { self->Destroy(); });
}

bool EffectController::Invoke(std::string_view operation) {
  if (operation == "DestroyItme") DestroyItme();
  else if (operation == "DestroyLvUPEffect") DestroyLvUPEffect();
  else if (operation == "OverAttackHandel") OverAttackHandel();
  else return false;
  return true;
}

void EffectController::DestroyItme() { node()->Destroy(); }

void EffectController::DestroyLvUPEffect() {
  // Removed by the end of the battle earlier in this frame: the level-up no longer applies.
  if (node()->IsDestroyPending()) return;
  // Ending this effect is what announces the level-up, so a removal by another path sends none.
  Engine::Current().bus().Send(RemoveGameLvUP{});
  node()->Destroy();
}

void EffectController::OverAttackHandel() { node()->Destroy(); }

// The flight's callback holds a bare pointer to this node, so it must not outlive it.
void EffectController::OnDestroy() { Engine::Current().tweens().KillAll(node()); }

}  // namespace tr
