#include "screens/BossHpText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tr {

namespace {
// Saved hit points have no floor by the rules; a player is shown none below 0.
double Shown(float hp) { return std::isfinite(hp) ? std::max(0.0, static_cast<double>(hp)) : 0.0; }

std::string Fixed(double v, int decimals) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  // "550.0" reads "550"; a whole figure carries no decimals.
  if (const auto dot = s.find('.'); dot != std::string::npos && s.find_first_not_of('0', dot + 1) == std::string::npos)
    s.erase(dot);
  return s;
}
}  // namespace

std::string BossHpFigures(float hp, float maxHp) { return Fixed(Shown(hp), 1) + " / " + Fixed(Shown(maxHp), 1); }

std::string BossHpLeftText(float hp, float maxHp) {
  char left[48];
  std::snprintf(left, sizeof left, "%.2f", Shown(hp));
  return std::string(left) + " / " + Fixed(Shown(maxHp), 2) + " HP left";
}

float BossHpFraction(float hp, float maxHp) {
  if (!(maxHp > 0) || !std::isfinite(hp)) return 0;
  return std::clamp(hp / maxHp, 0.f, 1.f);
}

}  // namespace tr
