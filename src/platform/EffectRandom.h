// The random source of visual effects (particles, shakes): apart from the engine's seeded one,
// so that what only looks different never changes what a seed replays.
#pragma once
#include "platform/Random.h"

namespace tr {

Random& EffectRandom();

}  // namespace tr
