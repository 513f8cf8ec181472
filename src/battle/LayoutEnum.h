// Reads an enumeration from a layout property given as its number or as one of its names.
#pragma once
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace tr {

template <class E, size_t N>
std::optional<E> ParseLayoutEnum(const nlohmann::json& value, const std::array<std::string_view, N>& names) {
  if (value.is_number_integer()) {
    auto n = value.get<long long>();
    if (n >= 0 && n < static_cast<long long>(N)) return static_cast<E>(n);
    return std::nullopt;
  }
  if (value.is_string()) {
    const auto& s = value.get_ref<const std::string&>();
    for (size_t i = 0; i < N; ++i)
      if (names[i] == s) return static_cast<E>(i);
  }
  return std::nullopt;
}

}  // namespace tr
