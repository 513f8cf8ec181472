// Work done ahead of the moment that needs it, a little in each frame that has time to spare: the
// pictures and texts of a screen before it opens, the layouts before they are instantiated. A step
// is a small piece of such work (one picture, one text, one layout); steps run in the order they
// were added, and steps added while a step runs come right after it, before the rest (a step may
// unfold into the smaller ones it stands for). Nothing here changes the game: what a step makes is
// what the moment would otherwise make when it comes.
#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <vector>

namespace tr {

class WarmUp {
 public:
  using Step = std::function<void()>;
  using Clock = std::chrono::steady_clock;

  void Add(Step step);
  // Runs steps until `deadline` has passed or none is left; a step is never cut short, so one
  // runs even when the deadline has already passed. Returns how many ran.
  size_t RunUntil(Clock::time_point deadline);
  bool done() const { return steps_.empty(); }
  size_t pending() const { return steps_.size(); }
  size_t ran() const { return ran_; }
  void Clear() { steps_.clear(); }

 private:
  std::deque<Step> steps_;
  std::vector<Step> added_;  // by the running step
  bool running_ = false;
  size_t ran_ = 0;
};

}  // namespace tr
