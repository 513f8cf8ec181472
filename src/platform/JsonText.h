// Reading JSON text that comes from outside the program (saves, recordings, layouts, tables,
// settings). The JSON library copies, prints and compares values recursively, so a text nested
// a hundred thousand levels deep would overflow the stack long after it parsed; such a text is
// refused before it becomes a value.
#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace tr {

// Deeper than any file the game writes or ships (those stay below a dozen levels).
constexpr int kMaxJsonDepth = 64;

// The parsed value, or a discarded value (is_discarded()) with *error (when given) saying why:
// "is not valid JSON" or "is nested deeper than 64 levels".
nlohmann::json ParseJsonText(std::string_view text, std::string* error = nullptr, int maxDepth = kMaxJsonDepth);

// The deepest nesting of arrays and objects in a JSON text (brackets inside strings do not
// count); exact for valid JSON, a bound to stop at for anything else.
int JsonNestingDepth(std::string_view text, int stopAbove);

}  // namespace tr
