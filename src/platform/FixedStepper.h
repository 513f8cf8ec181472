// The simulation's clock for a front end that runs in real time (the window, the browser): real
// time in, whole steps of 1/60 s out, so that the game steps exactly as a headless run does and a
// recording replays to the same state. At most 0.1 s of real time counts per display frame, and
// at most six steps run in one; a frame that would need more drops the rest of the backlog
// (after a stall, a hidden tab, a debugger) rather than fast-forward through it.
#pragma once
#include <chrono>

namespace tr {

class FixedStepper {
 public:
  static constexpr double kStep = 1.0 / 60.0;
  static constexpr int kMaxStepsPerFrame = 6;
  static constexpr double kMaxElapsed = 0.1;

  // The clock starts now.
  FixedStepper() : last_(std::chrono::steady_clock::now()) {}

  // The steps to run for the real time since the last call (0 to kMaxStepsPerFrame).
  int Advance() {
    const auto now = std::chrono::steady_clock::now();
    const double elapsed = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return Advance(elapsed);
  }
  // The same for `elapsed` real seconds (tests; a front end with its own clock).
  int Advance(double elapsed);

 private:
  std::chrono::steady_clock::time_point last_;
  double pending_ = 0;
};

}  // namespace tr
