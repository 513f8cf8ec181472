/*
 * Supplies the name table through which a layout value becomes a movement kind.
 */
#include "battle/PerformType.h"

#include "battle/LayoutEnum.h"

namespace tr {

std::optional<PerformType> ParsePerformType(const nlohmann::json& value) {
  // A name's index becomes the value, so the order must match the enumeration: "Brid" at index 4
  // gives Brid.
  static constexpr std::array<std::string_view, 7> kNames{"Princess", "Princess_Cry", "Boss",     "Pet",
                                                          "Brid",     "BattleBoss",   "BattlePet"};
  return ParseLayoutEnum<PerformType>(value, kNames);
}

}  // namespace tr
