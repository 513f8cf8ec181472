/*
 * Names a game phase as text; a value outside the three cases also gives "Common".
 */
#include "core/GameEnums.h"

namespace tr {

const char* PhaseName(RemoveGamePetState state) {
  switch (state) {
    case RemoveGamePetState::Common: return "Common";
    case RemoveGamePetState::Battle: return "Battle";
    case RemoveGamePetState::GameOver: return "GameOver";
  }
  return "Common";
}

}  // namespace tr
