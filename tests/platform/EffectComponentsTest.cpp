// The small effect components: rising labels, the sideways shake, the hit flash, the back-to-front
// sort, the subtree fade and the confetti.
#include "PlatformTestSupport.h"
#include "platform/ColorFlash.h"
#include "platform/Confetti.h"
#include "platform/DepthSort.h"
#include "platform/FadeGroup.h"
#include "platform/Followers.h"
#include "platform/Node.h"
#include "platform/Random.h"
#include "platform/RisingText.h"
#include "platform/Shake.h"
#include "platform/Tween.h"
#include "platform/UI.h"

namespace tr::test {
namespace {

// Gives these tests a suite name of their own. A step is 1/60 s, so the step counts below turn
// into seconds when divided by 60.
class EffectComponentsTest : public PlatformTest {};

TEST_F(EffectComponentsTest, RisingTextShowsPoppedAtOnceRisesFadesAndGoesAfterItsLife) {
  Node* layer = root()->CreateChild("Layer");
  layer->rect.anchoredPosition = {100, 50};
  // The layer stands off the origin so that a label placed relative to it would miss the world
  // position checked below. The reference turns false once the node is destroyed; rising and text
  // are raw pointers and must not be read after that.
  NodeRef label = RisingText::Spawn(layer, {-20, 300}, "-0.5", 30, {1, 1, 1, 1}, {0, 0, 0, 1});
  ASSERT_TRUE(label);
  auto* rising = label->GetComponent<RisingText>();
  auto* text = label->GetComponent<Text>();
  EXPECT_EQ(text->text, "-0.5");
  EXPECT_NEAR(label->WorldPosition().x, -20, 1e-3);
  EXPECT_NEAR(label->WorldPosition().y, 300, 1e-3);
  EXPECT_FLOAT_EQ(label->rect.localScale.x, rising->pop) << "popped in the frame it is made";

  Step(12);  // 0.2 s: settled, rising, not yet fading
  EXPECT_FLOAT_EQ(label->rect.localScale.x, 1);
  EXPECT_GT(label->WorldPosition().y, 300);
  EXPECT_FLOAT_EQ(text->color.a, 1);
  Step(30);  // 0.7 s of 0.8: fading
  EXPECT_LT(text->color.a, 0.5f);
  EXPECT_GT(label->WorldPosition().y, 300 + rising->rise * 0.9f);
  // 12 + 30 + 7 is 49 steps, about 0.817 s, one more than the 48 that make 0.8 s, so rounding in
  // the summed time cannot keep the label alive.
  Step(7);
  EXPECT_FALSE(label) << "gone once its life is over";
}

TEST_F(EffectComponentsTest, RisingTextBumpedPopsAgainWhereItIsWithoutStartingOver) {
  Node* n = RisingText::Spawn(root(), {0, 100}, "-1", 30, {1, 1, 1, 1}, {0, 0, 0, 1});
  auto* label = n->GetComponent<RisingText>();
  Step(20);
  EXPECT_FLOAT_EQ(n->rect.localScale.x, 1) << "settled";
  const float y = n->WorldPosition().y;
  n->GetComponent<Text>()->text = "-2";
  label->Bump();
  EXPECT_FLOAT_EQ(n->rect.localScale.x, label->pop) << "popped in the frame it changed";
  Step(1);
  EXPECT_GT(n->WorldPosition().y, y) << "still rising from where it was";
  // Nine steps after the bump, 0.15 s, the pop has settled again. The age counts 20 + 1 + 8 = 29
  // steps: Bump restarts the scale, not the life.
  Step(8);
  EXPECT_FLOAT_EQ(n->rect.localScale.x, 1);
  EXPECT_NEAR(label->age(), 29 * kStep, 1e-4) << "its life goes on";
}

TEST_F(EffectComponentsTest, ShakeMovesOnlyXAndLeavesTheNodeExactlyWhereItWas) {
  Node* n = root()->CreateChild("Boss");
  n->rect.anchoredPosition = {0, 400};
  auto* shake = n->AddComponent<Shake>();
  Step();
  shake->Kick(6, 0.2f);
  // Something else moves the node's y meanwhile (the arena settling); the shake leaves it be.
  DOCustom(n, 0.3f, [n](float t) { n->rect.anchoredPosition.y = 400 - 100 * t; });
  float widest = 0;
  // The kick lasts 0.2 s, 12 steps, so it is still under way in these ten. The widest offset is
  // gathered over the frames because a single one may catch x near zero.
  for (int f = 0; f < 10; ++f) {
    Step();
    widest = std::max(widest, std::fabs(n->rect.anchoredPosition.x));
    EXPECT_LE(std::fabs(n->rect.anchoredPosition.x), 6 + 1e-4f);
  }
  EXPECT_GT(widest, 2) << "it visibly shakes";
  shake->Kick(3, 0.1f);  // a kick while shaking restarts it, not weaker than what is left
  // Thirty steps outlast both the 0.1 s kick and the rest of the 0.3 s tween, which is at step 10
  // of 18, so y has reached 400 - 100 = 300.
  Step(30);
  EXPECT_FALSE(shake->shaking());
  EXPECT_FLOAT_EQ(n->rect.anchoredPosition.x, 0);
  EXPECT_FLOAT_EQ(n->rect.anchoredPosition.y, 300);
}

TEST_F(EffectComponentsTest, ColorFlashTintsInTheSameFrameAndReturnsToRestKeepingAlpha) {
  Node* n = root()->CreateChild("Pet");
  auto* image = n->AddComponent<Image>();
  image->color = {1, 1, 1, 0.8f};
  auto* flash = n->AddComponent<ColorFlash>();
  Step();
  flash->Flash({1, 0.3f, 0.3f, 1}, 0.1f, 0.1f);
  EXPECT_FLOAT_EQ(image->color.g, 0.3f) << "tinted before the frame is drawn";
  EXPECT_FLOAT_EQ(image->color.a, 0.8f);
  // The tint holds for 0.1 s and returns over the next 0.1 s. On a straight way back g would now
  // be 0.3 + 0.7 / 2 = 0.65; the wide bounds accept other curves too.
  Step(9);  // 0.15 s: half way back
  EXPECT_GT(image->color.g, 0.4f);
  EXPECT_LT(image->color.g, 0.9f);
  Step(4);
  EXPECT_FALSE(flash->flashing());
  EXPECT_EQ(image->color, (Color{1, 1, 1, 0.8f}));
  // A colour tween on the same image wins while it runs.
  flash->Flash({1, 0, 0, 1}, 0.3f, 0.1f);
  DOColor(image, {0, 0, 0, 1}, 0.1f);
  // Red is 1 in both the flash colour and the rest colour, so a value below 1 must come from the
  // tween. Three of its six steps have run, so it has not reached 0 yet.
  Step(3);
  EXPECT_LT(image->color.r, 1);
  EXPECT_GT(image->color.r, 0);
}

TEST_F(EffectComponentsTest, DepthSortDrawsHigherChildrenFirstAndKeepsTies) {
  Node* area = root()->CreateChild("Area");
  auto* sort = area->AddComponent<DepthSort>();
  const float ys[] = {-50, 80, 80, 10, -110};
  const char* names[] = {"a", "b", "c", "d", "e"};
  for (int i = 0; i < 5; ++i) area->CreateChild(names[i])->rect.anchoredPosition.y = ys[i];
  Step();
  std::string order;
  for (auto& c : area->children()) order += c->name;
  // Sorted by falling y: b and c at 80 in the order they were made, then d at 10, a at -50 and e
  // at -110.
  EXPECT_EQ(order, "bcdae");
  EXPECT_FALSE(sort->SortChildren()) << "nothing to do once sorted";
  area->CreateChild("f")->rect.anchoredPosition.y = 200;
  Step();
  EXPECT_EQ(area->GetChild(0)->name, "f");
}

TEST_F(EffectComponentsTest, FadeGroupFadesEveryImageAndTextByItsOwnAlpha) {
  Node* banner = root()->CreateChild("Banner");
  auto* ribbon = banner->AddComponent<Image>();
  ribbon->color.a = 0.5f;
  auto* title = banner->CreateChild("Title")->AddComponent<Text>();
  auto* group = banner->AddComponent<FadeGroup>();
  group->SetAlpha(0.5f);
  EXPECT_FLOAT_EQ(ribbon->color.a, 0.25f);
  EXPECT_FLOAT_EQ(title->color.a, 0.5f);
  // Alpha scales each element's own starting value, not the faded one: 0.5 * 1 = 0.5 comes back,
  // where scaling the current 0.25 would leave it at 0.25.
  group->SetAlpha(1);
  EXPECT_FLOAT_EQ(ribbon->color.a, 0.5f);
  EXPECT_FLOAT_EQ(title->color.a, 1);
}

TEST_F(EffectComponentsTest, ConfettiFallsThenGoesAndNeverDrawsFromTheGamesRandomSource) {
  Random before = engine().random();
  Node* n = root()->CreateChild("Confetti");
  n->rect.sizeDelta = {720, 1280};
  auto* confetti = n->AddComponent<Confetti>();
  confetti->count = 30;
  confetti->life = 1;
  NodeRef ref = n;
  Step();
  ASSERT_EQ(confetti->pieceCount(), 30u);
  const float startY = n->GetChild(0)->rect.anchoredPosition.y;
  Step(40);
  EXPECT_LT(n->GetChild(0)->rect.anchoredPosition.y, startY);
  // 1 + 40 + 21 is 62 steps, two past the 60 of the one-second life. The node is gone afterwards,
  // so the check goes through ref and not n.
  Step(21);
  EXPECT_FALSE(ref) << "gone after its life";
  EXPECT_EQ(before.Next(), engine().random().Next()) << "the game's random source was not touched";
}

TEST_F(EffectComponentsTest, FollowersGoAtTheEndOfTheFrameTheirLeaderGoes) {
  Node* leader = root()->CreateChild("Pet");
  // These are siblings of the leader, not children. Destroying its subtree would not take them
  // along, so their end must come from the follower list.
  NodeRef shadow = root()->CreateChild("Shadow"), bar = root()->CreateChild("Bar");
  Followers::Of(leader)->Add(shadow.get());
  Followers::Of(leader)->Add(bar.get());
  EXPECT_EQ(leader->components().size(), 1u) << "one list per leader";
  Step();
  EXPECT_TRUE(shadow && bar);
  leader->Destroy();
  engine().FlushDestroyed();
  EXPECT_FALSE(shadow);
  EXPECT_FALSE(bar);
}

}  // namespace
}  // namespace tr::test
