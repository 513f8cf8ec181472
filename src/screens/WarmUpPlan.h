// What the game's moments need from the renderer and the loader, made ready ahead while the main
// screen waits for Play: the game screen and its tiles (Play, the picks), the pets and effects of a
// triple, the battle's shots, bars and bosses, the boss's defeat, the result screens, and last the
// other dialogs. Each layout is read, and stands in (its pictures and texts only, no game component
// and no rule) beside the canvas while its nodes are prepared one step at a time, where the moment
// puts them: tiles in the board, the hard stacks, the tray and the holding row, lifted too; pets at
// every level's size in the arena as the puzzle and as the battle lay it out.
#pragma once

namespace tr {

class Renderer;
class WarmUp;

// Adds the steps to `warmUp`; `renderer` must outlive them. The steps touch no game state.
void PlanWarmUp(WarmUp& warmUp, Renderer& renderer);

}  // namespace tr
