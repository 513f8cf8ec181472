// JSON form of the saved record, and the check that a loaded record is one the game can use.
//
//   {"PrincessesDic": {"0": false, "1": false, "2": false, "3": false},
//    "CurrentPrinvess": 0,
//    "ChallengeNum": {"0": 0, "1": 0, "2": 0, "3": 0},
//    "BossHp": 550.0, "BossMaxHp": 550.0, "IsOpenMusic": true}
//
// Maps are keyed by the princess number in decimal, enumerations are stored as numbers.
//
// Decoding is strict about values and lenient about absence:
//   - a field that is missing takes its first-run value, and so does a princess missing from a
//     map that is present (Binggan..Monv -> false / 0);
//   - keys the record does not know are ignored;
//   - everything else that is not what the game can use rejects the whole record: not an
//     object, a key that is not "0".."4", a CurrentPrinvess outside 0..4, hit points that are not
//     a number, not finite as a float (1e39 included) or beyond a million either way (1e30), a
//     `BossMaxHp` of 0 or less, a `BossHp` above `BossMaxHp`, a non-bool where a bool belongs,
//     an attempt count that is not a whole number in 0..2^31-1 (7.0 is the whole number 7).
// A rejected record is never partly used: the caller keeps the file aside and starts fresh.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "data/LocalData.h"

namespace tr {

// nullopt when the record is unusable; *error (when given) then says what is wrong, naming the
// field ("field 'BossHp' is not a finite number").
std::optional<LocalData> DecodeLocalData(const nlohmann::json& value, std::string* error);
nlohmann::json EncodeLocalData(const LocalData& data);

}  // namespace tr
