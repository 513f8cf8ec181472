// The ad networks a unit can belong to. The member names also appear in log lines.
#pragma once
#include <cstdint>
#include <string>

namespace tr {

// adplacement: the browser's network (the Ad Placement API for HTML5 games), served in the web
// build when assets/ads.json names a publisher.
enum class AdType : int32_t { undefine = 0, facebook = 1, admob = 2, yandex = 3, ostrel = 4, adplacement = 5 };

// "admob" for AdType::admob; a value outside the enumeration is written as its number.
std::string AdTypeName(AdType type);

}  // namespace tr
