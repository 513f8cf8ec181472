/*
 * Runs queued closures from the front until a deadline, holding back those added meanwhile to
 * splice in ahead.
 */
#include "platform/WarmUp.h"

#include <utility>

namespace tr {

void WarmUp::Add(Step step) {
  if (!step) return;
  if (running_) added_.push_back(std::move(step));
  else steps_.push_back(std::move(step));
}

size_t WarmUp::RunUntil(Clock::time_point deadline) {
  size_t count = 0;
  // The running_ test makes a RunUntil called from inside a step return 0 at once.
  while (!steps_.empty() && !running_) {
    Step step = std::move(steps_.front());
    steps_.pop_front();
    running_ = true;
    step();
    running_ = false;
    steps_.insert(steps_.begin(), std::make_move_iterator(added_.begin()), std::make_move_iterator(added_.end()));
    added_.clear();
    ++count;
    ++ran_;
    if (Clock::now() >= deadline) break;
  }
  return count;
}

}  // namespace tr
