// The real-time front ends' clock: whole 1/60 s steps, a backlog carried between display frames,
// and a stall that neither runs away nor fast-forwards.
#include <gtest/gtest.h>

#include "platform/FixedStepper.h"

namespace tr {
namespace {

constexpr double kStep = FixedStepper::kStep;

TEST(FixedStepperTest, StepsFollowRealTimeAndCarryTheRemainder) {
  struct Case {
    const char* what;
    std::vector<double> elapsed;  // real seconds of successive display frames
    std::vector<int> steps;       // the steps each one runs
  };
  const Case cases[] = {
      {"a 60 Hz display runs one step a frame", {kStep, kStep, kStep}, {1, 1, 1}},
      {"a 120 Hz display runs one every other frame", {kStep / 2, kStep / 2, kStep / 2, kStep / 2}, {0, 1, 0, 1}},
      {"a 30 Hz display runs two a frame", {2 * kStep, 2 * kStep}, {2, 2}},
      {"a remainder is carried to the next frame", {1.5 * kStep, 1.5 * kStep}, {1, 2}},
      {"a stall runs six steps and drops the rest", {1.0, kStep}, {6, 1}},
      {"five steps' worth runs five and keeps its remainder", {5.5 * kStep, kStep / 2}, {5, 1}},
      {"a clock that goes back counts as no time", {-1.0, kStep}, {0, 1}},
  };
  for (const Case& c : cases) {
    FixedStepper stepper;
    std::vector<int> got;
    for (double e : c.elapsed) got.push_back(stepper.Advance(e));
    EXPECT_EQ(got, c.steps) << c.what;
  }
}

TEST(FixedStepperTest, AMinuteAtSixtyHertzIsThreeThousandSixHundredSteps) {
  FixedStepper stepper;
  int total = 0;
  for (int i = 0; i < 3600; ++i) total += stepper.Advance(kStep);
  EXPECT_NEAR(total, 3600, 1) << "no drift that loses or adds steps over time";
}

}  // namespace
}  // namespace tr
