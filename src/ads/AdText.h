// Number and flag texts of the ad layer's log lines.
#pragma once
#include <string>

namespace tr {

// Shortest text that reads back as the same value: 60 -> "60", 22.5 -> "22.5".
std::string AdNumberText(float value);
std::string AdNumberText(double value);
// "True" / "False", the way the trace lines have always written flags.
std::string AdFlagText(bool value);

}  // namespace tr
