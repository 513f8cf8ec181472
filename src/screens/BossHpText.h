// How the screens write the level-2 boss's saved hit points for a player: beside the rules' own
// texts ("-3.60", "Current Challenges:1"), the figure they stand for.
#pragma once
#include <string>

namespace tr {

// The main screen's figures: "546.4 / 550", "550 / 550" (one decimal, none when whole).
std::string BossHpFigures(float hp, float maxHp);
// The game-over screen's line: "546.40 / 550 HP left".
std::string BossHpLeftText(float hp, float maxHp);
// The bar's value: hp of maxHp, 0..1 (0 for a boss without hit points).
float BossHpFraction(float hp, float maxHp);

}  // namespace tr
