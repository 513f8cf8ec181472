/*
 * Checks when coroutine routines run, wait and end under the engine's frame loop. StartRoutine
 * runs a body up to its first wait, and later frames resume it from the routine phase, which comes
 * after Update. The test routines report through pointers to counters, and a guard object among
 * their locals shows when a coroutine frame is really freed. Stopping, losing the host node, an
 * exception and engine shutdown are each tried as a way to end.
 */
#include <stdexcept>

#include "PlatformTestSupport.h"
#include "platform/Node.h"
#include "platform/Routine.h"

namespace tr::test {
namespace {

// Counts its destruction, to show that a routine's frame (and its locals) really goes away.
struct Guard {
  int* destroyed;
  ~Guard() { ++*destroyed; }
};

Routine EveryFrame(int* steps, int* destroyed) {
  // Made by the first step, not by the call that creates the routine, so a routine that never
  // starts counts no destruction.
  Guard g{destroyed};
  for (;;) {
    ++*steps;
    co_await NextFrame();
  }
}

// Waits once (a number of seconds, or one frame when `seconds` is NaN) and notes the frame it
// resumed on.
Routine WaitOnce(float seconds, uint64_t* resumedOn, double* resumedAt) {
  // Only NaN differs from itself, so this test picks out the one-frame wait.
  if (seconds != seconds) co_await NextFrame();
  else co_await WaitSeconds(seconds);
  // Looked up after the wait, so the frame and time noted are those of the resume.
  Engine& e = Engine::Current();
  *resumedOn = e.frameCount();
  *resumedAt = e.time();
}

class RoutineTest : public PlatformTest {
 protected:
  Node* Host(const char* name = "Host") { return root()->CreateChild(name); }
  // Kept in the fixture because TearDown destroys the engine after the test body has returned, and
  // the guards of routines still waiting write to destroyed_ then.
  int steps_ = 0, destroyed_ = 0;
};

TEST_F(RoutineTest, FirstStepRunsAtOnceThenOnceAFrame) {
  auto h = StartRoutine(Host(), EveryFrame(&steps_, &destroyed_));
  EXPECT_EQ(steps_, 1) << "the body up to the first wait runs inside StartRoutine";
  EXPECT_TRUE(h.Running());
  Step(10);
  // One step at the start and one for each of the 10 frames.
  EXPECT_EQ(steps_, 11);
  EXPECT_EQ(destroyed_, 0);
}

struct WaitCase {
  const char* name;
  float seconds;   // NaN: NextFrame
  int startFrame;  // frames run before the routine starts
  int frames;      // frames after which it resumes
};

class RoutineWaitTest : public RoutineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaitTest, ResumesOnTheFirstFrameThatReachesTheEndOfTheWait) {
  const WaitCase& c = GetParam();
  Step(c.startFrame);
  double startTime = engine().time();
  uint64_t resumedOn = 0;
  double resumedAt = 0;
  StartRoutine(Host(), WaitOnce(c.seconds, &resumedOn, &resumedAt));
  // Stops one frame short: a 3 second wait is 180 frames of 1/60 s, so after 179 it must still be
  // waiting.
  Step(c.frames - 1);
  EXPECT_EQ(resumedOn, 0u) << "too early";
  Step();
  // Frames count on from the engine's start, so ThreeSecondsLater resumes on frame 7 + 180 = 187.
  EXPECT_EQ(resumedOn, static_cast<uint64_t>(c.startFrame + c.frames));
  // Leaves out the NaN case as well as zero and negative waits, which resume on the next frame.
  // The small slack allows for rounding in the summed time.
  if (c.seconds == c.seconds && c.seconds > 0) {
    EXPECT_GE(resumedAt - startTime, c.seconds - 1e-6);
  }
  Step(5);
  EXPECT_EQ(engine().routines().Count(), 0u) << "a finished routine is dropped";
}

const float kNextFrame = std::numeric_limits<float>::quiet_NaN();

// The run of 3600 frames puts a minute of summed time before the wait, where rounding could shift
// the resume by a frame. Names become part of the test names, so they hold only letters.
INSTANTIATE_TEST_SUITE_P(Waits, RoutineWaitTest,
                         ::testing::Values(WaitCase{"ThreeSeconds", 3, 0, 180}, WaitCase{"ThreeSecondsLater", 3, 7, 180},
                                           WaitCase{"HalfSecondAfterALongRun", 0.5f, 3600, 30},
                                           WaitCase{"OneStep", 1 / 60.f, 0, 1}, WaitCase{"Zero", 0, 0, 1},
                                           WaitCase{"Negative", -1, 4, 1}, WaitCase{"NextFrame", kNextFrame, 0, 1},
                                           WaitCase{"NextFrameLater", kNextFrame, 9, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Starts a one-frame wait from inside its Update, before the routine phase of the same frame.
class StartsInUpdate : public Component {
 public:
  float seconds = 0;
  uint64_t startedOn = 0, resumedOn = 0;
  double at = 0;
  void Update(float) override {
    // The frame number doubles as the flag that the routine was started, so later updates start no
    // second one.
    if (startedOn) return;
    startedOn = Engine::Current().frameCount();
    StartRoutine(node(), WaitOnce(seconds, &resumedOn, &at));
  }
};

TEST_F(RoutineTest, WaitStartedDuringUpdateResumesOnTheNextFrameNotThisOne) {
  for (float s : {0.f, kNextFrame}) {
    auto* c = Host()->AddComponent<StartsInUpdate>();
    c->seconds = s;
    Step();
    ASSERT_NE(c->startedOn, 0u);
    EXPECT_EQ(c->resumedOn, 0u) << "the routine phase follows Update in the same frame";
    Step();
    EXPECT_EQ(c->resumedOn, c->startedOn + 1);
  }
}

TEST_F(RoutineTest, StopFromOutsideEndsItAndFreesItsFrame) {
  auto h = StartRoutine(Host(), EveryFrame(&steps_, &destroyed_));
  Step(3);
  h.Stop();
  EXPECT_FALSE(h.Running());
  Step(3);
  // One step at the start and three from the frames before Stop; the three frames after it add
  // none.
  EXPECT_EQ(steps_, 4);
  EXPECT_EQ(destroyed_, 1);
  EXPECT_FALSE(h) << "the handle outlives the routine and reads as ended";
  h.Stop();  // stopping again is harmless
}

// Takes a pointer to the handle, because the handle is assigned only when StartRoutine returns,
// after the first step has run. Stop does not cut the body off where it stands: it runs on to its
// next wait and ends there.
Routine StopsItself(RoutineHandle* self, int* steps) {
  ++*steps;
  co_await NextFrame();
  ++*steps;
  self->Stop();
  co_await NextFrame();
  ++*steps;  // never reached
}

TEST_F(RoutineTest, StopFromInsideEndsItAtItsNextWait) {
  RoutineHandle h;
  h = StartRoutine(Host(), StopsItself(&h, &steps_));
  Step(5);
  EXPECT_EQ(steps_, 2);
  EXPECT_FALSE(h.Running());
  EXPECT_EQ(engine().routines().Count(), 0u);
}

TEST_F(RoutineTest, RoutineEndsWithItsHost) {
  Node* parent = Host("Parent");
  Node* host = parent->CreateChild("Host");
  auto h = StartRoutine(host, EveryFrame(&steps_, &destroyed_));
  Step(2);
  parent->Destroy();
  Step();
  // One step at the start, two frames, and the frame in which the parent was destroyed.
  EXPECT_EQ(steps_, 4) << "alive (and running) until the end of the frame it was destroyed in";
  Step(3);
  EXPECT_EQ(steps_, 4);
  EXPECT_EQ(destroyed_, 1);
  EXPECT_FALSE(h.Running());
  EXPECT_FALSE(StartRoutine(nullptr, EveryFrame(&steps_, &destroyed_))) << "no host, no routine";
  // Still the 1 from the first routine.
  EXPECT_EQ(destroyed_, 1) << "a routine refused before its first step never made its locals";
}

Routine Outer(Node* innerHost, int* innerSteps, int* innerStepsSeen, int* outerSteps, int* destroyed) {
  ++*outerSteps;
  co_await NextFrame();
  StartRoutine(innerHost, EveryFrame(innerSteps, destroyed));
  *innerStepsSeen = *innerSteps;
  for (;;) {
    ++*outerSteps;
    co_await WaitSeconds(0.5f);
  }
}

TEST_F(RoutineTest, RoutineStartedFromInsideAnotherRunsOnItsOwn) {
  Node* innerHost = Host("Inner");
  int outerSteps = 0, seen = -1;
  StartRoutine(Host("Outer"), Outer(innerHost, &steps_, &seen, &outerSteps, &destroyed_));
  Step();
  EXPECT_EQ(seen, 1) << "the inner routine's first step runs inside StartRoutine, here too";
  EXPECT_EQ(steps_, 1) << "and it is not stepped again in the frame it was started in";
  Step(30);
  // The outer routine starts the inner one on frame 1, and 30 more frames bring it to 31.
  EXPECT_EQ(steps_, 31);
  // Counted at the start, on frame 1, and on frame 31, when the half second of 30 frames is over.
  EXPECT_EQ(outerSteps, 3);
  innerHost->Destroy();
  Step(2);
  EXPECT_EQ(destroyed_, 1);
  EXPECT_EQ(engine().routines().Count(), 1u) << "the outer one goes on";
}

Routine Throws(int* steps) {
  ++*steps;
  co_await NextFrame();
  throw std::runtime_error("boom");
}

TEST_F(RoutineTest, ExceptionEndsOnlyThatRoutineWithALogLine) {
  LogCapture log;
  int thrower = 0;
  auto bad = StartRoutine(Host(), Throws(&thrower));
  StartRoutine(Host(), EveryFrame(&steps_, &destroyed_));
  Step(3);
  EXPECT_FALSE(bad.Running());
  EXPECT_TRUE(log.Saw("boom"));
  // The other routine missed no frame: one step at the start and three after it.
  EXPECT_EQ(steps_, 4);
}

TEST_F(RoutineTest, EngineShutdownFreesWaitingRoutines) {
  StartRoutine(Host(), EveryFrame(&steps_, &destroyed_));
  uint64_t on = 0;
  double at = 0;
  StartRoutine(Host(), WaitOnce(100, &on, &at));
  Step();
  // Done inside the test so the counters can be checked afterwards; TearDown then finds no engine
  // left to destroy.
  engine_.reset();
  EXPECT_EQ(destroyed_, 1);
  // The waiting routine was freed without being resumed, so nothing was written through its
  // pointers.
  EXPECT_EQ(on, 0u);
}

}  // namespace
}  // namespace tr::test
