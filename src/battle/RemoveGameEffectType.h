// Kinds of short-lived effect. Only Energy changes how an EffectController behaves; the others
// name the template they belong to.
#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace tr {

enum class RemoveGameEffectType : int32_t { Disappear = 0, Common = 1, Energy = 2, LvUP = 3 };

// A layout value: the number (0..3) or the member's name ("Energy"); nullopt for anything else.
std::optional<RemoveGameEffectType> ParseEffectType(const nlohmann::json& value);

}  // namespace tr
