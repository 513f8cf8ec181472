/*
 * Formats numbers with std::to_chars, which ignores the locale, and keeps float apart from double
 * so that 0.1f gives "0.1", not its widened digits.
 */
#include "ads/AdText.h"

#include <charconv>

namespace tr {

namespace {
template <class T>
std::string Shortest(T value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}
}  // namespace

std::string AdNumberText(float value) { return Shortest(value); }
std::string AdNumberText(double value) { return Shortest(value); }
std::string AdFlagText(bool value) { return value ? "True" : "False"; }

}  // namespace tr
