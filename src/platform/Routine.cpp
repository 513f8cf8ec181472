/*
 * Runs coroutines step by step for host nodes. A co_await stores its wake time or frame in the
 * shared RoutineState and suspends; Scheduler::Update compares that with the engine's clock,
 * resumes what is due and then destroys the frames of ended routines. Handles only set a flag, so
 * a stopped routine's frame lives until the next sweep.
 */
#include "platform/Routine.h"

#include <exception>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace tr {

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Exception(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    Log::Exception("routine ended by an exception");
  }
  if (state) state->done = true;
}

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
  if (state) {
    Engine* e = Engine::TryCurrent();
    if (w.seconds <= 0 || !e) {
      state->wakeTime = 0;
      // A nonzero wakeFrame marks a frame wait, which is why the time wait below sets it to 0.
      state->wakeFrame = (e ? e->frameCount() : 0) + 1;
    } else {
      state->wakeTime = e->time() + static_cast<double>(w.seconds);
      state->wakeFrame = 0;
    }
  }
  return {};
}

std::suspend_always Routine::promise_type::await_transform(NextFrame) {
  if (state) {
    Engine* e = Engine::TryCurrent();
    state->wakeTime = 0;
    state->wakeFrame = (e ? e->frameCount() : 0) + 1;
  }
  return {};
}

Scheduler::~Scheduler() { Clear(); }

void Scheduler::Clear() {
  for (auto& s : routines_)
    if (s->handle && !s->running) {
      s->handle.destroy();
      s->handle = {};
    }
  routines_.clear();
}

void Scheduler::Resume(RoutineState& s) {
  s.running = true;
  s.handle.resume();
  s.running = false;
  if (s.handle.done()) s.done = true;
}

RoutineHandle Scheduler::Start(Node* host, Routine routine) {
  auto s = std::make_shared<RoutineState>();
  s->handle = routine.Release();
  s->host = host;
  if (!s->handle) return RoutineHandle();
  // Must come before the first Resume: the awaits record their wait through this pointer, and skip
  // it when null.
  s->handle.promise().state = s.get();
  routines_.push_back(s);
  Resume(*s);  // the first step runs at once
  return RoutineHandle(s);
}

// Held waits are shifted before the due check: a wait for frame 11, held at frame 11, becomes 12
// and stays asleep. A time wait ending at 2.5 s, held for 0.2 s, ends at 2.7 s.
void Scheduler::Update(double dt, const std::function<bool(const Node*)>& held) {
  for (auto& s : routines_) {
    if (s->done || s->stopped || s->running) continue;
    Node* host = s->host.get();
    if (!host || !held(host)) continue;
    if (s->wakeFrame) ++s->wakeFrame;
    else s->wakeTime += dt;
  }
  Update();
}

void Scheduler::Update() {
  Engine* e = Engine::TryCurrent();
  double now = e ? e->time() : 0;
  uint64_t frame = e ? e->frameCount() : 0;
  constexpr double kEps = 1e-7;
  // Routines started while this loop runs were already stepped by Start.
  size_t n = routines_.size();
  // Indexed, since a resumed routine may start others and reallocate the list; the second bound
  // covers a list that shrank.
  for (size_t i = 0; i < n && i < routines_.size(); ++i) {
    // A routine started meanwhile may move the list, never the states it holds.
    RoutineState* s = routines_[i].get();
    if (s->done || s->stopped || !s->host.get()) continue;
    // The tolerance keeps rounding in the summed time from delaying a wait by a frame.
    bool due = s->wakeFrame ? frame >= s->wakeFrame : now + kEps >= s->wakeTime;
    if (due) Resume(*s);
  }
  // Drop what has ended; a frame is destroyed only when it is not running.
  std::erase_if(routines_, [](const std::shared_ptr<RoutineState>& s) {
    if (s->running) return false;
    if (s->done || s->stopped || !s->host.get()) {
      if (s->handle) s->handle.destroy();
      s->handle = {};
      return true;
    }
    return false;
  });
}

RoutineHandle StartRoutine(Node* host, Routine routine) {
  Engine* e = Engine::TryCurrent();
  if (!e || !host) return RoutineHandle();
  return e->routines().Start(host, std::move(routine));
}

}  // namespace tr
