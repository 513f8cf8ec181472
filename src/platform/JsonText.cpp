/*
 * Measures nesting in a flat scan before the parser runs, so a text that is too deep is refused
 * without recursion.
 */
#include "platform/JsonText.h"

namespace tr {

int JsonNestingDepth(std::string_view text, int stopAbove) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      // After two backslashes in a row the second counts as escaped, so a quote that follows still
      // closes the string.
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // The assignment runs only at a new deepest level: with stopAbove 64 the scan ends at the
      // 65th open bracket and returns 65.
      if (++depth > deepest && (deepest = depth) > stopAbove) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

nlohmann::json ParseJsonText(std::string_view text, std::string* error, int maxDepth) {
  if (JsonNestingDepth(text, maxDepth) > maxDepth) {
    if (error) *error = "is nested deeper than " + std::to_string(maxDepth) + " levels";
    return nlohmann::json(nlohmann::json::value_t::discarded);
  }
  auto value = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded() && error) *error = "is not valid JSON";
  return value;
}

}  // namespace tr
