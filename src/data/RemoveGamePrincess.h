// The four captive princesses, in the order they are freed. Null: all four are free.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tr {

enum class RemoveGamePrincess : int32_t { Binggan = 0, Shuangmawei = 1, Luoli = 2, Monv = 3, Null = 4 };

constexpr int32_t kPrincessCount = 4;  // Binggan..Monv; Null is not a princess

// The save file keys its maps by the princess number in decimal ("0".."4").
std::string PrincessKey(RemoveGamePrincess princess);
// Only the exact keys "0".."4" are accepted, so a hand-edited or damaged save cannot slip an
// unknown princess into the record.
std::optional<RemoveGamePrincess> PrincessFromKey(std::string_view key);
// 0..4 -> princess; anything else -> nullopt.
std::optional<RemoveGamePrincess> PrincessFromNumber(int64_t number);

}  // namespace tr
