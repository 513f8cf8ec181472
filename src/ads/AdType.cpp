/*
 * Maps each AdType to its log name; the switch has no default, so a cast value such as 9 reaches
 * std::to_string.
 */
#include "ads/AdType.h"

namespace tr {

std::string AdTypeName(AdType type) {
  switch (type) {
    case AdType::undefine: return "undefine";
    case AdType::facebook: return "facebook";
    case AdType::admob: return "admob";
    case AdType::yandex: return "yandex";
    case AdType::ostrel: return "ostrel";
    case AdType::adplacement: return "adplacement";
  }
  return std::to_string(static_cast<int32_t>(type));
}

}  // namespace tr
