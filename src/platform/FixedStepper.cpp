/*
 * Banks elapsed time and carries over what is short of a step: 0.02 s runs one step, leaving about
 * 0.0033.
 */
#include "platform/FixedStepper.h"

#include <algorithm>

namespace tr {

int FixedStepper::Advance(double elapsed) {
  pending_ += std::min(kMaxElapsed, std::max(0.0, elapsed));
  int steps = 0;
  while (pending_ >= kStep && steps < kMaxStepsPerFrame) {
    pending_ -= kStep;
    ++steps;
  }
  if (steps == kMaxStepsPerFrame) pending_ = 0;
  return steps;
}

}  // namespace tr
