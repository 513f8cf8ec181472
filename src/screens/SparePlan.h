// The trees the game's heaviest moments instantiate, kept built ahead (Resources::KeepSpares):
// the game screen, for the tap on Play, the board's tiles, for the level-1 deal at Play and
// the level-2 pile when the level-1 boss falls, the first-run hint while it has not been shown,
// and the result screens, for the battle's end. Only templates whose components do nothing but
// keep their layout properties until Awake are kept (a shot reads the battle's round when it is
// made, so it is not one of them).
#pragma once

namespace tr {

class Resources;

void PlanSpares(Resources& resources);

}  // namespace tr
