/*
 * One fixed-seed generator, made on first call, shared by callers.
 */
#include "platform/EffectRandom.h"

#include "platform/Random.h"

namespace tr {

Random& EffectRandom() {
  static Random random(0x5eedf00dULL);
  return random;
}

}  // namespace tr
