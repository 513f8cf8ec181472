// Decorative movements of the screens' figures.
#include <algorithm>

#include "BattleTestSupport.h"
#include "battle/PerformItem.h"
#include "platform/Node.h"
#include "platform/Routine.h"
#include "platform/Tween.h"

namespace tr::test {
namespace {

// Builds figures from JSON under the UI root, steps the engine one frame at a time and judges
// their movement from outside, by the node's position, scale and rotation. Because the number and
// length of the movements vary, the tests cut the frame stream into hop series or pet legs and
// check bounds on each. The stopping test instead compares the engine's tween and routine counts
// with a baseline taken before the first figure exists.
class PerformTest : public BattleTest {
 protected:
  // The node must hang in the tree before AwakeTree runs on it. The returned component belongs to
  // that node and must not be used after the node is destroyed.
  PerformItem* Figure(const char* type, Vec2 pos) {
    nlohmann::json j = {{"name", "Figure"},
                        {"rect", {{"pos", {pos.x, pos.y}}, {"size", {120, 120}}}},
                        {"components", {{{"type", "Image"}, {"sprite", "Game/RemoveGame/1"}, {"raycast", false}},
                                        {{"type", "PerformItem"}, {"PerformType", type}}}}};
    Node* n = engine_->uiRoot()->AddChild(BuildNodeTree(j));
    AwakeTree(n);
    return n->GetComponent<PerformItem>();
  }
};

TEST_F(PerformTest, PrincessHopsOneToFourTimesPerSeriesEndsWhereSheStartedAndBreathesAgain) {
  const Vec2 start{10, 20};
  PerformItem* item = Figure("Princess", start);
  ASSERT_EQ(item->PerformType, PerformType::Princess);
  Node* n = item->node();
  struct Series {
    int hops = 0;
    float peak = 0;
    bool scaleHeld = true;
  };
  std::vector<Series> series;
  bool up = false;
  // Starts far above the 30-frame gap, so the first hop opens a series and series.back() is never
  // called on an empty vector.
  int restFrames = 1000;
  float lastScale = n->rect.localScale.x;
  int breathingAfter = 0;  // series after which the scale moved again
  bool watchBreath = false;
  for (int f = 0; f < 60 * 90; ++f) {
    Frames(1);
    Vec2 p = n->rect.anchoredPosition;
    float s = n->rect.localScale.x;
    EXPECT_FLOAT_EQ(p.x, start.x);
    bool nowUp = p.y > start.y + 1e-3f;
    if (nowUp && !up) {
      // More than 30 grounded frames, half a second, separate two series; a shorter landing counts
      // as the next hop of the same one.
      if (restFrames > 30) series.emplace_back();  // hops of one series follow each other at once
      series.back().hops++;
      watchBreath = false;
    }
    if (nowUp) {
      series.back().peak = std::max(series.back().peak, p.y - start.y);
      // lastScale is from the frame before, so the step from the ground into the air must hold the
      // scale as well.
      if (std::fabs(s - lastScale) > 1e-6f) series.back().scaleHeld = false;
      restFrames = 0;
    } else {
      ++restFrames;
      EXPECT_NEAR(p.y, start.y, 1e-3);
      // Armed on the second grounded frame and compared from the third, so a scale change on
      // landing itself does not count as breathing. Taking off disarms it.
      if (restFrames == 2 && !series.empty()) watchBreath = true;
      if (watchBreath && restFrames > 2 && std::fabs(s - lastScale) > 1e-6f) {
        ++breathingAfter;
        watchBreath = false;
      }
    }
    up = nowUp;
    lastScale = s;
  }
  ASSERT_GE(series.size(), 4u);
  for (const Series& s : series) {
    EXPECT_GE(s.hops, 1);
    EXPECT_LE(s.hops, 4);
    EXPECT_GE(s.peak, 20 - 1e-3);
    EXPECT_LE(s.peak, 55 + 1e-3);
    EXPECT_TRUE(s.scaleHeld) << "the breathing pauses while she hops";
  }
  // The last series may be cut off by the end of the 90 seconds before she breathes again, hence
  // one less.
  EXPECT_GE(breathingAfter, static_cast<int>(series.size()) - 1);
}

TEST_F(PerformTest, WanderingPetFacesItsTargetBeforeItJumps) {
  PerformItem* item = Figure("Pet", {0, 0});
  Node* n = item->node();
  struct Leg {
    Vec2 from;
    float rotationY = -1;
    int startFrame = 0;
  };
  std::vector<Leg> legs;
  std::vector<Vec2> targets;
  Tween* lastPause = nullptr;
  for (int f = 0; f < 60 * 80; ++f) {
    Frames(1);
    // A new Tweener object marks the start of a pause. The position at that moment closes the
    // previous leg and opens the next, so targets[i] belongs to legs[i] and legs holds one entry
    // more. The first frame must already supply a Tweener, as legs.back() is read below.
    if (item->Tweener.get() != lastPause) {
      lastPause = item->Tweener.get();
      if (!legs.empty()) targets.push_back(n->rect.anchoredPosition);  // the jump ends on the target
      legs.push_back({n->rect.anchoredPosition, -1, f});
    }
    Leg& leg = legs.back();
    // 0.35 s in: the 0.3 s turn is over, the pause (at least 0.5 s) is not.
    if (f - leg.startFrame == 21) {
      leg.rotationY = n->rect.localEulerAngles.y;
      EXPECT_TRUE(item->Tweener->IsActive());
    }
  }
  ASSERT_GE(targets.size(), 4u);
  int right = 0, left = 0;
  for (size_t i = 0; i < targets.size(); ++i) {
    Vec2 t = targets[i];
    EXPECT_GE(t.x, -330);
    EXPECT_LE(t.x, 329);
    EXPECT_GE(t.y, -150);
    EXPECT_LE(t.y, 149);
    // An equal x counts as left, which expects rotation 0.
    bool toRight = t.x > legs[i].from.x;
    (toRight ? right : left)++;
    EXPECT_NEAR(legs[i].rotationY, toRight ? 180 : 0, 1e-3) << "leg " << i;
  }
  // Both directions must occur, or a constant rotation could pass the check above.
  EXPECT_GT(right, 0);
  EXPECT_GT(left, 0);
}

TEST_F(PerformTest, DestroyingAFigureStopsItsMovementAtOnceWithoutFinishingIt) {
  const size_t baseTweens = engine_->tweens().ActiveCount();
  const size_t baseRoutines = engine_->routines().Count();
  for (const char* type : {"Princess", "Princess_Cry", "Boss", "Pet", "Brid", "BattleBoss", "BattlePet"}) {
    SCOPED_TRACE(type);
    PerformItem* item = Figure(type, {0, 0});
    Node* n = item->node();
    NodeRef ref(n);
    // Catch it mid-movement: the princess in a hop, the pet in a jump, the others after a while.
    std::string t = type;
    for (int f = 0; f < 60 * 20; ++f) {
      Frames(1);
      if (t == "Princess" && n->rect.anchoredPosition.y > 5) break;
      // A completed pause with y off zero means the jump is under way.
      if (t == "Pet" && item->Tweener && item->Tweener->IsComplete() && std::fabs(n->rect.anchoredPosition.y) > 0) break;
      if (t != "Princess" && t != "Pet" && f > 90) break;
    }
    // Proves there is a running tween to stop; otherwise the counts below would match trivially.
    EXPECT_GT(engine_->tweens().ActiveCount(), baseTweens);
    n->Destroy();
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine_->tweens().ActiveCount(), baseTweens);
    // Two more frames would reveal a stopped movement that starts a new tween.
    Frames(2);
    EXPECT_EQ(engine_->tweens().ActiveCount(), baseTweens);
    EXPECT_EQ(engine_->routines().Count(), baseRoutines);
  }
}

TEST_F(PerformTest, UnknownPerformTypeInALayoutKeepsTheDefault) {
  PerformItem* byName = Figure("BattleBoss", {0, 0});
  EXPECT_EQ(byName->PerformType, PerformType::BattleBoss);
  nlohmann::json bad = {{"name", "Odd"}, {"components", {{{"type", "PerformItem"}, {"PerformType", 99}}}}};
  Node* n = engine_->uiRoot()->AddChild(BuildNodeTree(bad));
  EXPECT_EQ(n->GetComponent<PerformItem>()->PerformType, PerformType::Princess);
  Frames(2);  // and it still runs
}

}  // namespace
}  // namespace tr::test
