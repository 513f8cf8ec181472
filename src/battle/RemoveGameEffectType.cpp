/*
 * Supplies the names by which a layout can choose an effect kind; their order must match the
 * enumeration, as "Energy" at index 2 becomes the value 2.
 */
#include "battle/RemoveGameEffectType.h"

#include "battle/LayoutEnum.h"

namespace tr {

std::optional<RemoveGameEffectType> ParseEffectType(const nlohmann::json& value) {
  static constexpr std::array<std::string_view, 4> kNames{"Disappear", "Common", "Energy", "LvUP"};
  return ParseLayoutEnum<RemoveGameEffectType>(value, kNames);
}

}  // namespace tr
