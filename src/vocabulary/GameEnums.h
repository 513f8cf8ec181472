// Enumerations shared by the game core, the board and the battle.
#pragma once
#include <cstdint>

namespace tr {

enum class PieceType : int32_t { Level_1 = 0, Level_2_Normal = 1, Level_2_LeftHard = 2, Level_2_RightHard = 3 };

// Picture names; Image_Type is a plain integer and goes beyond these (0..17).
enum class PieceImageType : int32_t { a = 0, b, c, d, e, f, g, h, l, m, n, o, p, q };

enum class RemoveGameProp : int32_t { RemoveProp = 0, RevocationProp = 1, ShuffleProp = 2 };

enum class RemoveGamePetState : int32_t { Common = 0, Battle = 1, GameOver = 2 };

// Why a game was lost, for the game-over screen to say: the tray filled up and ended the puzzle,
// the pets fell in the battle after a cleared board (or the debug key), or the battle began
// without a pet (the debug key before any triple).
enum class LossReason : int32_t { PetsFell = 0, TrayFull = 1, NoPets = 2 };

const char* PhaseName(RemoveGamePetState state);

}  // namespace tr
