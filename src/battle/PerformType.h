// Which decorative movement a PerformItem plays; each value names the figure it animates.
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace tr {

enum class PerformType : int32_t { Princess = 0, Princess_Cry = 1, Boss = 2, Pet = 3, Brid = 4, BattleBoss = 5, BattlePet = 6 };

// A layout value: the number (0..6) or the member's name ("BattlePet"); nullopt for anything else.
std::optional<PerformType> ParsePerformType(const nlohmann::json& value);

}  // namespace tr
