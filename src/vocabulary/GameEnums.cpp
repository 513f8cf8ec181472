/*
 * Turns a game phase into its name, answering "Common" for a value that matches no enumerator.
 */
#include "vocabulary/GameEnums.h"

namespace tr {

const char* PhaseName(RemoveGamePetState state) {
  switch (state) {
    case tr::RemoveGamePetState::Common: return "Common";
    case tr::RemoveGamePetState::Battle: return "Battle";
    case tr::RemoveGamePetState::GameOver: return "GameOver";
  }
  return "Common";
}

}  // namespace tr
