// How the tiles answer, over the rules and beside them: a picked tile lifts and lands with a
// small bounce, a covered tile shakes its head when tapped, and a completed triple pulls together
// and bursts into particles coloured after its picture, with a combo count when triples follow
// each other quickly. Nothing here changes a record, a list or a position the rules set: only
// scale and rotation of the tiles, and nodes of its own in the effect area.
#pragma once
#include <vector>

#include "platform/Math.h"
#include "platform/NodeRef.h"

namespace tr {

namespace TileFeel {

// Triples completed within this many seconds of the one before count up a combo.
constexpr double kComboSeconds = 3.0;
// How long the copies of a triple's tiles take to meet before they burst.
constexpr float kGatherSeconds = 0.14f;

// A tile just picked: it swells at once (lifted off the board), settles back to its size over
// the flight of `flightSeconds`, and bounces when it lands. `fromScale` is the size it had on
// screen before it moved to its new parent, as a share of the size it has there (the board may be
// drawn larger than the tray): it starts at that size and ends at its own.
void Pick(Node* tile, float flightSeconds, float fromScale = 1);
// A tile moved to `newParent` (not yet moved): its size on screen as a share of the size it will
// have there.
float ScaleIn(const Node* tile, const Node* newParent);
// A tile just moved to a parent drawn at another scale: it starts at `fromScale` (ScaleIn before
// the move) and grows or shrinks to its own size over `seconds`.
void Settle(Node* tile, float fromScale, float seconds);
// A tap on a covered tile: a short wiggle and the soft "blocked" sound.
void Blocked(Node* tile);
// A completed triple, in the moment its tiles vanish: copies of them gather where they stand
// and burst, with a pop, under `effectArea`. Returns the combo count (1 for a lone triple).
int Triple(Node* effectArea, const std::vector<NodeRef>& tiles);

// The parts of a triple's burst that are made as it bursts, for drawing them ahead: the ring
// that flashes out (growing from kRingFrom to kRingTo of its size), and the combo count's label
// (a RisingText, popping from its `pop` scale to 1), at `at` in `effectArea`.
constexpr float kRingFrom = 0.3f, kRingTo = 1.4f;
Node* Ring(Node* effectArea, Vec2 at);
Node* ComboLabel(Node* effectArea, Vec2 at, int combo);

}  // namespace TileFeel

}  // namespace tr
