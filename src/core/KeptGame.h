// Where the game in progress is kept: the record "GameInProgress" of the save store, beside the
// save (GameInProgress.json), written whole and atomically like every record there.
#pragma once
#include <optional>

#include "core/GameInProgress.h"

namespace tr {

struct LocalData;

namespace KeptGame {

inline constexpr const char* kKey = "GameInProgress";

// The kept game, when there is one that can be used whole with this progress (the same princess;
// on a level whose boss is the saved one, the saved hit points). One that cannot is moved aside like a bad save
// ("GameInProgress.json.bad-N"), with a log line saying why, and nothing is returned: the game
// starts afresh.
std::optional<GameInProgress> Load(const LocalData& progress);
// False (and a log line from the store) when it could not be written; the one before then stays.
bool Write(const GameInProgress& game);
// Nothing kept any more.
void Drop();

}  // namespace KeptGame
}  // namespace tr
