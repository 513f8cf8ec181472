// The ad networks a unit can belong to. The member names also appear in log lines.
#pragma once
#include <cstdint>
#include <string>

namespace tr {

enum class AdType : int32_t { undefine = 0, facebook = 1, admob = 2, yandex = 3, ostrel = 4 };

// "admob" for AdType::admob; a value outside the enumeration is written as its number.
std::string AdTypeName(AdType type);

}  // namespace tr
