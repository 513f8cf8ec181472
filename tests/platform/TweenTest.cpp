/*
 * Runs tweens on a live engine one frame at a time and checks where their targets stand, when they
 * complete and which callbacks run. A test starts a tween through a DO... builder, sets it up
 * through the returned handle, advances the engine with Step() and reads the result back from the
 * node or the handle. The expected numbers rest on a frame of 1/60 s, so 0.5 s is 30 frames. A
 * tween takes its start from the target's current state, so the node has to be put in place before
 * the builder is called.
 */
#include <cmath>

#include "PlatformTestSupport.h"
#include "platform/Node.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace tr::test {
namespace {

class TweenTest : public PlatformTest {
 protected:
  // The base SetUp goes first, because root() is needed to create the node.
  void SetUp() override {
    PlatformTest::SetUp();
    node_ = root()->CreateChild("Target");
  }
  float X() const { return node_->rect.anchoredPosition.x; }
  // Steps until the tween completes; the frame it completed on, or -1 within `limit` frames.
  int FramesToComplete(const TweenHandle& t, int limit = 1000) {
    // Counts from the call, not from the tween's start: a 30-frame tween that has already run 10
    // gives 20. It steps before it looks, so the smallest result is 1.
    for (int f = 1; f <= limit; ++f) {
      Step();
      if (t->IsComplete()) return f;
    }
    return -1;
  }
  Node* node_ = nullptr;
};

TEST_F(TweenTest, HalfSecondTweenCompletesOnFrameThirtyWithEaseOutQuad) {
  int completions = 0;
  auto t = DOAnchorPos(node_, {100, -40}, 0.5f);
  t->OnComplete([&] { ++completions; });

  Step(15);  // half the time: ease-out quadratic gives 1 - (1 - 0.5)^2 = 0.75 of the way
  EXPECT_NEAR(X(), 75, 0.01);
  EXPECT_NEAR(node_->rect.anchoredPosition.y, -30, 0.01);
  Step(14);
  EXPECT_FALSE(t->IsComplete()) << "frame 29 is still short of 0.5 s";
  EXPECT_EQ(completions, 0);
  Step();
  EXPECT_TRUE(t->IsComplete()) << "frame 30 reaches 0.5 s";
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(node_->rect.anchoredPosition, (Vec2{100, -40})) << "ends exactly at the target";
  // Ten frames past the end show that the callback does not run again and that the tween list lets
  // go of a completed tween even while `t` still holds it.
  Step(10);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(engine().tweens().ActiveCount(), 0u);
}

struct LoopCase {
  const char* name;
  LoopType type;
  // Counts single legs, so a Yoyo of 2 goes out and back once; -1 runs without end.
  int loops;
  int frame;          // after this many frames ...
  float x;            // ... the position is this
  bool complete;      // ... and the tween is (not) complete
};

class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, PositionAndCompletionFollowTheLoops) {
  const LoopCase& c = GetParam();
  int completions = 0;
  TweenHandle t = DOAnchorPos(node_, {100, 0}, 0.5f);
  t->SetLoops(c.loops, c.type)->OnComplete([&] { ++completions; });
  Step(c.frame);
  EXPECT_NEAR(X(), c.x, 0.01);
  EXPECT_EQ(t->IsComplete(), c.complete);
  EXPECT_EQ(completions, c.complete ? 1 : 0);
}

// One leg is 30 frames with the default ease-out. Yoyo at 45 is half way through the return: the
// outward leg played backwards gives 75, where easing afresh from the far end would give 25.
// Restart at 31 is one frame into the second loop, 1 - (29/30)^2, or about 6.6. The endless cases
// count legs: 600 frames are 20 legs and end at the start, 630 are 21 and end at the far side, 615
// are 20.5 and give 75.
INSTANTIATE_TEST_SUITE_P(
    Loops, TweenLoopTest,
    ::testing::Values(LoopCase{"YoyoAtTheFarEnd", LoopType::Yoyo, 2, 30, 100, false},
                      LoopCase{"YoyoComingBack", LoopType::Yoyo, 2, 45, 75, false},  // the first leg mirrored
                      LoopCase{"YoyoBackAtStart", LoopType::Yoyo, 2, 60, 0, true},
                      LoopCase{"RestartJumpsBack", LoopType::Restart, 2, 31, 100 * (1 - (1 - 1 / 30.f) * (1 - 1 / 30.f)), false},
                      LoopCase{"RestartSecondHalf", LoopType::Restart, 2, 45, 75, false},
                      LoopCase{"RestartDone", LoopType::Restart, 2, 60, 100, true},
                      LoopCase{"EndlessYoyoNeverCompletes", LoopType::Yoyo, -1, 600, 0, false},
                      LoopCase{"EndlessYoyoOddLeg", LoopType::Yoyo, -1, 630, 100, false},
                      LoopCase{"EndlessRestart", LoopType::Restart, -1, 615, 75, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, EndlessTweenRunsUntilKilledAndNeverCompletes) {
  int completions = 0;
  TweenHandle t = DOScale(node_, 2.f, 0.25f);
  t->SetLoops(-1, LoopType::Yoyo)->OnComplete([&] { ++completions; });
  // Both begin outside the range from 1 to 2, on the wrong side, so the first sample replaces
  // them.
  float lo = 10, hi = 0;
  // 20 seconds make 80 legs of 15 frames each. As a leg is a whole number of frames, a sample
  // falls on each turning point, and the extremes can be checked closely.
  for (int i = 0; i < 60 * 20; ++i) {
    Step();
    lo = std::min(lo, node_->rect.localScale.x);
    hi = std::max(hi, node_->rect.localScale.x);
  }
  EXPECT_TRUE(t->IsPlaying());
  EXPECT_NEAR(lo, 1, 1e-3);
  EXPECT_NEAR(hi, 2, 1e-3);
  // The handle turns inactive at once; the tween list is only checked after one more step.
  t->Kill();
  EXPECT_FALSE(t->IsActive());
  Step();
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(engine().tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, PauseHoldsTheTweenAndPlayGoesOnWhereItStopped) {
  TweenHandle t = DOAnchorPos(node_, {100, 0}, 0.5f);
  t->SetEase(Ease::Linear);
  Step(10);
  t->Pause();
  float held = X();
  EXPECT_FALSE(t->IsPlaying());
  EXPECT_TRUE(t->IsActive());
  Step(120);
  // Compared without tolerance: a paused tween must not move the node at all.
  EXPECT_EQ(X(), held);
  t->Play();
  EXPECT_EQ(FramesToComplete(t), 20) << "the paused time does not count";
}

TEST_F(TweenTest, OnlyTheLastCompletionCallbackRunsAndOnlyOnce) {
  std::vector<std::string> ran;
  auto t = DOAnchorPos(node_, {100, 0}, 0.5f);
  t->OnComplete([&] { ran.push_back("first"); });
  Step(10);
  t->OnComplete([&] { ran.push_back("second"); });
  Step(10);
  // Set at frame 20, this one runs at frame 30 and tries to replace itself while running. The 60
  // steps go on to frame 80, which leaves 50 frames in which a late callback would show up in
  // `ran`.
  t->OnComplete([&] {
    ran.push_back("last");
    t->OnComplete([&] { ran.push_back("set inside the callback"); });  // too late: never runs
  });
  Step(60);
  EXPECT_EQ(ran, std::vector<std::string>{"last"});
}

TEST_F(TweenTest, TweenStartedInACompletionBeginsWhereThePreviousEnded) {
  // Declared outside the callback so that the handle outlives it and can be followed below.
  TweenHandle second;
  DOAnchorPos(node_, {100, 0}, 0.5f)->OnComplete([&] { second = DOAnchorPos(node_, {200, 0}, 0.5f); });
  Step(30);
  ASSERT_TRUE(second);
  EXPECT_NEAR(X(), 100, 1e-4) << "the new tween's first step is its start value";
  Step(15);
  // 15 frames are half of the second tween: 100 + 0.75 * 100 = 175. This holds only if it started
  // from 100 on frame 30.
  EXPECT_NEAR(X(), 175, 0.01);
  EXPECT_EQ(FramesToComplete(second), 15);
  EXPECT_EQ(X(), 200);
}

// A chain of zero-length tweens, each started in the completion of the one before, runs to its
// end in the frame the first tween completes: a tween started in a callback steps at once.
TEST_F(TweenTest, TweensStartedInACompletionTakeTheirFirstStepInThatFrame) {
  // The callbacks capture this by reference and it is also the loop counter below, so each records
  // the frame being stepped when it runs.
  int frame = 0;
  std::vector<int> completedOn;
  DOAnchorPos(node_, {100, 0}, 0.5f)->OnComplete([&] {
    completedOn.push_back(frame);
    DOScale(node_, 2.f, 0)->OnComplete([&] {
      completedOn.push_back(frame);
      DOAnchorPos(node_, {300, 0}, 0)->OnComplete([&] { completedOn.push_back(frame); });
    });
  });
  for (frame = 1; frame <= 30; ++frame) Step();
  EXPECT_EQ(completedOn, (std::vector<int>{30, 30, 30}));
  EXPECT_EQ(node_->rect.localScale.x, 2);
  EXPECT_EQ(X(), 300);
}

// Loops that do not fit the frame step: the time past the end of one loop counts towards the
// next, so the loops take their total time, not a whole number of frames each.
TEST_F(TweenTest, TimePastTheEndOfALoopCarriesIntoTheNext) {
  struct Case {
    const char* name;
    float duration;
    int loops;
    LoopType type;
    // 6 loops of 0.105 s take 0.63 s, or 37.8 frames, so 38. Rounding each loop up from 6.3 to 7
    // frames would give 42 instead. 4 loops of 0.004 s take 0.016 s and fit in one frame of about
    // 0.0167 s.
    int frames;     // frames to complete: the whole time rounded up to a frame
    // 8 frames are 0.1333 s, 0.0283 s into the second loop: about 27 for Restart and, coming back,
    // 73 for Yoyo. A tween that ends sooner leaves the 0 that the loop below starts with.
    float xFrame8;  // the position after 8 frames (linear ease), if still running
    float xEnd;
  };
  const Case cases[] = {
      {"restart", 0.105f, 6, LoopType::Restart, 38, 100 * (8 / 60.f - 0.105f) / 0.105f, 100},
      {"yoyo", 0.105f, 6, LoopType::Yoyo, 38, 100 * (1 - (8 / 60.f - 0.105f) / 0.105f), 0},
      {"several loops in one frame", 0.004f, 4, LoopType::Restart, 1, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The Restart case leaves the node at 100, which would otherwise become the start of the next
    // case.
    node_->rect.anchoredPosition = {};
    TweenHandle t = DOAnchorPos(node_, {100, 0}, c.duration);
    t->SetEase(Ease::Linear)->SetLoops(c.loops, c.type);
    int frames = 0;
    float xFrame8 = 0;
    // The limit of 100 frames turns a tween that never completes into a failed count, not an
    // endless loop.
    while (!t->IsComplete() && frames < 100) {
      Step();
      if (++frames == 8) xFrame8 = X();
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_NEAR(xFrame8, c.xFrame8, 0.01);
    EXPECT_EQ(X(), c.xEnd);
  }
}

TEST_F(TweenTest, KillStopsWithoutTheCompletion) {
  int completions = 0;
  TweenHandle t = DOAnchorPos(node_, {100, 0}, 0.5f);
  t->OnComplete([&] { ++completions; });
  Step(10);
  float at = X();
  t->Kill();
  Step(60);
  EXPECT_EQ(completions, 0);
  // Kill leaves the node where frame 10 put it; it neither goes on to the target nor returns to
  // the start.
  EXPECT_EQ(X(), at);
  EXPECT_FALSE(t->IsComplete());
  EXPECT_FALSE(t->IsActive());

  // KillAll by target, a paused one included.
  TweenHandle a = DOAnchorPos(node_, {0, 0}, 1);
  a->OnComplete([&] { ++completions; });
  TweenHandle b = DOScale(node_, 3.f, 1);
  b->OnComplete([&] { ++completions; });
  b->Pause();
  engine().tweens().KillAll(node_);
  // Twice the length of both tweens, so one that survived would have completed by now.
  Step(120);
  EXPECT_FALSE(a->IsActive());
  EXPECT_FALSE(b->IsActive());
  EXPECT_EQ(completions, 0);
}

TEST_F(TweenTest, TweenOfADestroyedTargetIsKilledWithoutCompleting) {
  Node* parent = root()->CreateChild("Parent");
  Node* child = parent->CreateChild("Child");
  int completions = 0;
  TweenHandle moving = DOAnchorPos(child, {100, 0}, 0.5f);
  moving->OnComplete([&] { ++completions; });
  TweenHandle paused = DOScale(child, 2.f, 0.5f);
  paused->OnComplete([&] { ++completions; });
  paused->Pause();
  // This tween is given the Image, not the node, and must still end when the node that owns the
  // component is destroyed.
  TweenHandle colour = DOColor(child->AddComponent<Image>(), Color{1, 0, 0, 0}, 0.5f);
  colour->OnComplete([&] { ++completions; });
  Step(5);
  parent->Destroy();  // the target goes with its parent
  Step(60);
  // Only the handles are used from here on, since `parent` and `child` point to destroyed nodes.
  for (auto* t : {moving.get(), paused.get(), colour.get()}) {
    EXPECT_FALSE(t->IsActive());
    EXPECT_FALSE(t->IsComplete());
  }
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(engine().tweens().ActiveCount(), 0u);
}

struct RotateCase {
  const char* name;
  float from, to;
  RotateMode mode;
  // Not wrapped into 0 to 360: turning from 350 to 10 the short way adds 20 and ends on 370.
  float end;  // the angle it ends on
  float mid;  // the angle half way (linear ease)
};

class TweenRotateTest : public TweenTest, public ::testing::WithParamInterface<RotateCase> {};

TEST_P(TweenRotateTest, RotationTakesTheWayOfItsMode) {
  const RotateCase& c = GetParam();
  node_->rect.localEulerAngles = {0, 0, c.from};
  TweenHandle t = DORotate(node_, {0, 0, c.to}, 1.f, c.mode);
  t->SetEase(Ease::Linear);
  Step(30);
  EXPECT_NEAR(node_->rect.localEulerAngles.z, c.mid, 0.05);
  Step(30);
  ASSERT_TRUE(t->IsComplete());
  EXPECT_NEAR(node_->rect.localEulerAngles.z, c.end, 1e-3);
  // Whatever the number, the node ends facing the requested angle.
  EXPECT_NEAR(std::remainder(node_->rect.localEulerAngles.z - c.to, 360.f), 0, 1e-3);
}

// Fast adds the shortest turn to the start: from 720 to 90 it ends on 810, half way at 765.
// FastBeyond360 goes to the number as written, so 0 to 3600 makes ten full turns.
INSTANTIATE_TEST_SUITE_P(
    Rotate, TweenRotateTest,
    ::testing::Values(RotateCase{"ShortWayDown", 0, 270, RotateMode::Fast, -90, -45},
                      RotateCase{"ShortWayOverZero", 350, 10, RotateMode::Fast, 370, 360},
                      RotateCase{"ShortWayFromWoundUp", 720, 90, RotateMode::Fast, 810, 765},
                      RotateCase{"ShortWayNegative", -10, -350, RotateMode::Fast, 10, 0},
                      RotateCase{"WholeAngleTenTurns", 0, 3600, RotateMode::FastBeyond360, 3600, 1800},
                      RotateCase{"WholeAngleBackwards", 90, -270, RotateMode::FastBeyond360, -270, -90}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, JumpHopsAndEndsExactlyAtTheTarget) {
  node_->rect.anchoredPosition = {-100, 20};
  const Vec2 to{200, 50};
  auto t = DOJumpAnchorPos(node_, to, 80, 3, 0.6f);
  float highest = -1e9f;
  int groundings = 0;
  bool wasUp = false;
  for (int f = 1; f <= 36; ++f) {
    Step();
    float progress = f / 36.f;
    // The height is measured from the straight line between start and target, not from the ground,
    // because the target lies 30 higher than the start.
    float line = 20 + (50 - 20) * progress;
    float above = node_->rect.anchoredPosition.y - line;
    highest = std::max(highest, above);
    EXPECT_GE(above, -0.01f) << "frame " << f;
    // A hop takes 12 of the 36 frames, so the node is back on the line at frames 12, 24 and 36.
    // The margin of 1 keeps rounding from counting as being up, and the last landing is counted in
    // the final frame.
    bool up = above > 1;
    if (wasUp && !up) ++groundings;
    wasUp = up;
  }
  EXPECT_TRUE(t->IsComplete());
  EXPECT_EQ(node_->rect.anchoredPosition, to);
  EXPECT_NEAR(highest, 80, 1);
  EXPECT_EQ(groundings, 3) << "three hops";
}

TEST_F(TweenTest, MoveReachesTheWorldPointUnderAMovingParent) {
  Node* parent = root()->CreateChild("Parent");
  parent->rect.anchoredPosition = {120, -80};
  parent->rect.localScale = {2, 2, 1};
  parent->rect.localEulerAngles = {0, 0, 30};
  node_->SetParent(parent, false);
  node_->rect.anchoredPosition = {10, 10};
  const Vec2 goal{-200, 300};
  auto t = DOMove(node_, goal, 0.5f);
  Step(10);
  // The parent moves and turns a third of the way through. A local target worked out once at the
  // start would now miss the goal, so the tween has to allow for the parent as it stands.
  parent->rect.anchoredPosition = parent->rect.anchoredPosition + Vec2{50, -20};
  parent->rect.localEulerAngles.z = 75;
  EXPECT_EQ(FramesToComplete(t), 20);
  EXPECT_NEAR(node_->WorldPosition().x, goal.x, 1e-2);
  EXPECT_NEAR(node_->WorldPosition().y, goal.y, 1e-2);
}

TEST_F(TweenTest, OtherBuildersEndAtTheirTargets) {
  auto* img = node_->AddComponent<Image>();
  img->color = {1, 1, 1, 1};
  auto colour = DOColor(img, Color{0.2f, 0.4f, 0.6f, 0}, 0.3f);
  auto scale = DOScale(node_, Vec3{2, 0.5f, 1}, 0.3f);
  // Starts outside the progress range, so the final check fails if the function is never called.
  float seen = -1;
  auto custom = DOCustom(node_, 0.3f, [&](float e) { seen = e; });
  auto instant = DOAnchorPos(node_, {7, 7}, 0);
  Step();
  EXPECT_TRUE(instant->IsComplete()) << "a zero-length tween ends on its first step";
  EXPECT_EQ(node_->rect.anchoredPosition, (Vec2{7, 7}));
  // With the step above this makes 18 frames, exactly 0.3 s.
  Step(17);
  for (auto* t : {colour.get(), scale.get(), custom.get()}) EXPECT_TRUE(t->IsComplete());
  EXPECT_EQ(img->color, (Color{0.2f, 0.4f, 0.6f, 0}));
  EXPECT_EQ(node_->rect.localScale, (Vec3{2, 0.5f, 1}));
  EXPECT_EQ(seen, 1.f);
}

}  // namespace
}  // namespace tr::test
