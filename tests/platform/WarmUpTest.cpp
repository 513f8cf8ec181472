// The work done ahead: steps in order, a step's own steps right after it, and a deadline that
// stops between steps, never inside one.
#include <gtest/gtest.h>

#include <string>

#include "platform/WarmUp.h"

namespace tr::test {
namespace {

TEST(WarmUpTest, StepsRunInOrderAndAStepsOwnStepsComeRightAfterIt) {
  WarmUp w;
  std::string order;
  w.Add([&] {
    order += 'a';
    w.Add([&] { order += '1'; });
    w.Add([&] {
      order += '2';
      w.Add([&] { order += 'x'; });
    });
  });
  w.Add([&] { order += 'b'; });
  w.Add(nullptr);  // nothing to do: not a step
  EXPECT_EQ(w.pending(), 2u);
  EXPECT_EQ(w.RunUntil(WarmUp::Clock::time_point::max()), 5u);
  EXPECT_EQ(order, "a12xb");
  EXPECT_TRUE(w.done());
  EXPECT_EQ(w.ran(), 5u);
}

TEST(WarmUpTest, APassedDeadlineStillRunsOneStepAndStopsThere) {
  WarmUp w;
  int runs = 0;
  for (int i = 0; i < 3; ++i) w.Add([&] { ++runs; });
  const auto past = WarmUp::Clock::now() - std::chrono::seconds(1);
  EXPECT_EQ(w.RunUntil(past), 1u);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(w.pending(), 2u);
  EXPECT_EQ(w.RunUntil(past), 1u);
  EXPECT_EQ(w.RunUntil(WarmUp::Clock::time_point::max()), 1u);
  EXPECT_EQ(w.RunUntil(WarmUp::Clock::time_point::max()), 0u);  // none left
  EXPECT_EQ(runs, 3);
}

}  // namespace
}  // namespace tr::test
