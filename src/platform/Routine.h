// Resumable routines on C++20 coroutines.
//
//   Routine Attack() { co_await WaitSeconds(0.5f); for (;;) { ...; co_await NextFrame(); } }
//   RoutineHandle h = StartRoutine(hostNode, Attack());
//
// StartRoutine runs the routine at once up to its first co_await. A waiting routine resumes in the
// routine phase of the first frame whose time has reached the end of the wait; a wait of zero or
// less resumes on the next frame. A routine ends when its body returns, when Stop() is called on
// its handle, or when its host node is gone. A routine must not co_await anything but these two
// awaitables.
#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/NodeRef.h"

namespace tr {

struct WaitSeconds {
  float seconds;
};
struct NextFrame {};

struct RoutineState;

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    std::suspend_always await_transform(WaitSeconds w);
    std::suspend_always await_transform(NextFrame);
  };
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&&) = delete;
  ~Routine() {
    if (h_) h_.destroy();
  }
  std::coroutine_handle<promise_type> Release() {
    auto h = h_;
    h_ = {};
    return h;
  }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : h_(h) {}
  std::coroutine_handle<promise_type> h_;
};

struct RoutineState {
  std::coroutine_handle<Routine::promise_type> handle;
  NodeRef host;
  double wakeTime = 0;
  uint64_t wakeFrame = 0;
  bool stopped = false;
  bool running = false;
  bool done = false;
};

class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : s_(std::move(s)) {}
  void Stop() {
    if (auto s = s_.lock()) s->stopped = true;
  }
  bool Running() const {
    auto s = s_.lock();
    return s && !s->stopped && !s->done;
  }
  explicit operator bool() const { return !s_.expired(); }

 private:
  std::weak_ptr<RoutineState> s_;
};

class Scheduler {
 public:
  ~Scheduler();
  RoutineHandle Start(Node* host, Routine routine);
  void Update();  // resumes the routines whose wait is over
  // The same while a hold keeps some hosts still: their routines do not resume, and their waits
  // grow by dt (a frame wait by one frame), so they end as long after the hold as they had left.
  void Update(double dt, const std::function<bool(const Node*)>& held);
  size_t Count() const { return routines_.size(); }
  void Clear();

 private:
  void Resume(RoutineState& s);
  std::vector<std::shared_ptr<RoutineState>> routines_;
};

// Starts a routine on the current engine's scheduler.
RoutineHandle StartRoutine(Node* host, Routine routine);

}  // namespace tr
