/*
 * Carries out the named operation that finishes a summon effect.
 */
#include "battle/CommonController.h"

#include "battle/RemoveGamePet.h"
#include "platform/Node.h"
#include "platform/UI.h"

namespace tr {

bool CommonController::Invoke(std::string_view operation) {
  if (operation != "DestroyItem") return false;
  DestroyItem();
  return true;
}

void CommonController::DestroyItem() {
  // The pet is looked for on the direct parent only; without one the effect still goes.
  if (Node* parent = node()->parent())
    if (auto* pet = parent->GetComponent<RemoveGamePet>(); pet && pet->Pet_Image) pet->Pet_Image->enabled = true;
  node()->Destroy();
}

}  // namespace tr
