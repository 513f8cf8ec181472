#include "screens/SparePlan.h"

#include "data/DesktopSettings.h"
#include "platform/Resources.h"

namespace tr {

namespace {
// A level-1 board (18) and a level-2 board: its pile (about 140 tiles, rarely more than 160),
// up to two to round it to a multiple of three, and the two hard stacks of twelve.
constexpr size_t kTiles = 18 + 175 + 2 + 24;
}  // namespace

void PlanSpares(Resources& resources) {
  // In the order they are made: what the tap on Play needs first.
  resources.KeepSpares("removegamepanel", 1);
  // The first-run hint, which opens over the first game's board.
  if (!DesktopSettings::Load().hintShown) resources.KeepSpares("hintpanel", 1);
  resources.KeepSpares("pieceitem", kTiles);
  // The result screens, for the battle's last frame (one of the two opens in it).
  resources.KeepSpares("removegameoverpanel", 1);
  resources.KeepSpares("removegamewinpanel", 1);
}

}  // namespace tr
