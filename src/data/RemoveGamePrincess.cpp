/*
 * Converts princess numbers to save keys and back, with one range check behind both reading
 * functions.
 */
#include "data/RemoveGamePrincess.h"

namespace tr {

std::string PrincessKey(RemoveGamePrincess princess) {
  return std::to_string(static_cast<int32_t>(princess));
}

std::optional<RemoveGamePrincess> PrincessFromKey(std::string_view key) {
  // Turns away "04" and "+4"; "7" passes here but fails the range check.
  if (key.size() != 1 || key[0] < '0' || key[0] > '9') return std::nullopt;
  return PrincessFromNumber(key[0] - '0');
}

std::optional<RemoveGamePrincess> PrincessFromNumber(int64_t number) {
  if (number < 0 || number > static_cast<int64_t>(RemoveGamePrincess::Null)) return std::nullopt;
  return static_cast<RemoveGamePrincess>(number);
}

}  // namespace tr
