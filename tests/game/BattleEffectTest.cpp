// Short-lived effects: what a unit leaves when it goes, the energy flight, the level-up effect and
// the end of the battle, and the effect templates themselves.
#include "BattleTestSupport.h"
#include "battle/CommonController.h"
#include "platform/EventBus.h"
#include "platform/Node.h"
#include "platform/Resources.h"

namespace tr::test {
namespace {

// Remembers where its node was when the node went.
class PositionProbe : public Component {
 public:
  // The target must outlive the node, since it is written when the node is destroyed.
  explicit PositionProbe(Vec2* out) : out_(out) {}
  void OnDestroy() override { *out_ = node()->rect.anchoredPosition; }

 private:
  Vec2* out_;
};

// Each case brings a pet into a state, destroys it and looks at what appeared in the effect area.
// A second, bigger pet plays the result of the merge, so its position is where an energy effect
// should fly.
TEST_F(BattleTest, DestroyedUnitLeavesTheEffectOfItsState) {
  // Says which merge message the pet hears before it goes: none, one whose first record belongs to
  // another unit, or one that names its own record first.
  enum class Merge { None, OfAnother, OwnRecordFirst };
  struct Case {
    const char* name;
    RemoveGamePetState state;
    Merge merge;
    const char* effect;  // nullptr: nothing
  };
  // The state outranks the merge: after the same message from another unit's merge, a pet leaves
  // the energy effect in Common, the death effect in Battle and nothing in GameOver.
  const Case cases[] = {
      {"consumed by a merge", RemoveGamePetState::Common, Merge::OfAnother, "EnergyEffect"},
      {"first record of its merge", RemoveGamePetState::Common, Merge::OwnRecordFirst, nullptr},
      {"removed before any merge", RemoveGamePetState::Common, Merge::None, "EnergyEffect"},
      {"died in the battle", RemoveGamePetState::Battle, Merge::OfAnother, "DieEffect"},
      {"cleared after the battle", RemoveGamePetState::GameOver, Merge::OfAnother, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RemoveGamePet* pet = SpawnPet(1, {210, 30});
    RemoveGamePet* bigger = SpawnPet(2, {-150, 60}, 3, /*listed=*/false);
    Frames(1);
    if (c.merge != Merge::None) {
      // A newly made PieceItem is a different object from the pet's record, so the message can't
      // name this pet as the first one.
      auto first = c.merge == Merge::OwnRecordFirst ? pet->PetItem : std::make_shared<PieceItem>();
      engine_->bus().Send(RemoveGameRefreshPetLevel{first, NodeRef(bigger->node())});
    }
    if (c.state == RemoveGamePetState::Battle) pet->StartAttackHandle();
    if (c.state == RemoveGamePetState::GameOver) pet->OverAttackHandel();
    // Read before Destroy, because the node is gone after the next frame.
    Vec2 where = pet->node()->WorldPosition();
    pet->node()->Destroy();
    Frames(1);
    if (!c.effect) {
      EXPECT_EQ(effectArea_->ChildCount(), 0u);
    } else {
      auto found = Named(effectArea_, c.effect);
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(effectArea_->ChildCount(), 1u);
      Vec2 at = found[0]->WorldPosition();  // not started yet: where the pet stood
      EXPECT_NEAR(at.x, where.x, 1e-3);
      EXPECT_NEAR(at.y, where.y, 1e-3);
      // Without a merge message the end position stays at zero; with one it is the bigger pet's
      // anchored position.
      if (std::string(c.effect) == "EnergyEffect") {
        EXPECT_EQ(found[0]->GetComponent<EffectController>()->EndPos,
                  c.merge == Merge::None ? Vec2{} : bigger->node()->rect.anchoredPosition);
      }
    }
    bigger->OverAttackHandel();  // leaves quietly
    bigger->node()->Destroy();
    // Leftover effects or list entries would be counted in the next case, so each round ends with
    // an empty area and empty lists.
    effectArea_->DestroyChildren();
    manager_->PetItemList.clear();
    manager_->PetObjList.clear();
    Frames(1);
    ASSERT_EQ(effectArea_->ChildCount(), 0u);
  }
}

TEST_F(BattleTest, EnergyEffectArrivesAfterExactlyThreeTenthsOfASecondAndGoes) {
  Node* fx = engine_->resources().Instantiate("resources://Effect/EnergyEffect", effectArea_);
  ASSERT_NE(fx, nullptr);
  fx->rect.anchoredPosition = {100, -40};
  auto* effect = fx->GetComponent<EffectController>();
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->EffectType, RemoveGameEffectType::Energy);
  effect->EndPos = {-150, 60};
  // Far from any real position, so a probe that was not called can't pass for an arrival.
  Vec2 landed{1e9f, 1e9f};
  // The effect lands and is destroyed within the same frame, so its final position has to be
  // caught on the way out.
  fx->AddComponent<PositionProbe>(&landed);
  NodeRef ref(fx);
  Frames(17);  // 0.283 s
  ASSERT_TRUE(ref);
  EXPECT_NE(fx->rect.anchoredPosition, effect->EndPos);
  Frames(1);  // 0.3 s
  EXPECT_FALSE(ref);
  EXPECT_EQ(landed, (Vec2{-150, 60}));
}

// The level-up effect as the battle start places it: over the board.
EffectController* PlaceLevelUpEffect(Engine& engine, Node* mainArea) {
  // Returns null if the template can't be created, so callers check the result before they use it.
  Node* fx = engine.resources().Instantiate("resources://Effect/LvUPEffect", mainArea);
  if (!fx) return nullptr;
  fx->SetWorldPosition(mainArea->WorldPosition());
  return fx->GetComponent<EffectController>();
}

TEST_F(BattleTest, LevelUpEffectRaisesThePetsOnceWhenItEndsWellBeforeTheAttacks) {
  RemoveGamePet* a = SpawnPet(1, {200, 0});
  RemoveGamePet* b = SpawnPet(2, {-200, 0});
  Recorder<RemoveGameLvUP> lvUps(listener_);
  EffectController* fx = PlaceLevelUpEffect(*engine_, mainArea_);
  ASSERT_NE(fx, nullptr);
  NodeRef ref(fx->node());
  int frames = 0;
  // The limit of 600 frames, 10 s, turns an effect that never ends into a failure instead of an
  // endless loop.
  while (ref && frames < 600) {
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(lvUps.got.size(), 1u);
  EXPECT_EQ(a->PetItem->PetLevel, 2);
  EXPECT_EQ(b->PetItem->PetLevel, 3);
  // The bonus must land before the attacks start, 3 s after the battle start.
  EXPECT_LE(frames * kFrame, 1.1f);
  // Waits on after the effect has gone, to show that no second level-up message follows.
  Seconds(2);
  EXPECT_EQ(lvUps.got.size(), 1u);
}

TEST_F(BattleTest, EndingTheBattleDuringTheLevelUpEffectRemovesItAndNoPetLevelsUp) {
  RemoveGamePet* pet = SpawnPet(1, {200, 0});
  Recorder<RemoveGameLvUP> lvUps(listener_);
  EffectController* fx = PlaceLevelUpEffect(*engine_, mainArea_);
  ASSERT_NE(fx, nullptr);
  NodeRef ref(fx->node());
  Seconds(0.5f);
  engine_->bus().Send(RemoveGameOverAttack{});
  Frames(1);
  EXPECT_FALSE(ref);
  Seconds(2);
  EXPECT_TRUE(lvUps.got.empty());
  EXPECT_EQ(pet->PetItem->PetLevel, 1);

  // Removed by the battle's end earlier in the very frame its animation ends: still no level-up.
  fx = PlaceLevelUpEffect(*engine_, mainArea_);
  ASSERT_NE(fx, nullptr);
  // The order matters: the battle's end is handled first and the animation's end operation is then
  // called by hand with no frame between. Invoke still returns true because the operation exists,
  // yet no level-up message may go out.
  fx->OverAttackHandel();
  EXPECT_TRUE(fx->Invoke("DestroyLvUPEffect"));
  Frames(1);
  EXPECT_TRUE(lvUps.got.empty());
}

TEST_F(BattleTest, EveryEffectVanishesAtTheBattleEndButTheSummonPlaysOn) {
  for (const char* name : {"DieEffect", "DisappearEffect", "EnergyEffect", "LvUPEffect"})
    ASSERT_NE(engine_->resources().Instantiate(std::string("resources://Effect/") + name, effectArea_), nullptr) << name;
  RemoveGamePet* summoned = SpawnPet(1, {200, 0});
  // Two frames are far shorter than any of these effects, so all four must still be there. The
  // summon's CommonEffect hangs under its pet and is not counted.
  Frames(2);
  ASSERT_EQ(effectArea_->ChildCount(), 4u);
  engine_->bus().Send(RemoveGameOverAttack{});
  Frames(1);
  EXPECT_EQ(effectArea_->ChildCount(), 0u);
  ASSERT_NE(summoned->node()->Find("CommonEffect"), nullptr);
  // The summon effect must finish by itself in this time and leave the pet's picture switched on.
  Seconds(1);
  EXPECT_EQ(summoned->node()->Find("CommonEffect"), nullptr);
  EXPECT_TRUE(summoned->Pet_Image->enabled);
}

// Every picture in the subtree lets taps through.
void ExpectNoRaycastTarget(const Node* n) {
  // Checks the node's own components, then goes down into its children, so a picture at any depth
  // is covered.
  for (auto& c : n->components()) {
    if (auto* img = dynamic_cast<const Image*>(c.get())) {
      EXPECT_FALSE(img->raycastTarget) << n->Path();
    }
  }
  for (auto& ch : n->children()) ExpectNoRaycastTarget(ch.get());
}

// No frame runs while a template is tested, so its animation can't end by itself; the test calls
// the end operation directly.
TEST_F(BattleTest, TemplatesEndThroughTheirOwnOperationAndNeverBlockTaps) {
  for (const char* type : {"RemoveGamePet", "Bullet", "EffectController", "CommonController", "PerformItem"})
    EXPECT_TRUE(ComponentRegistry::Has(type)) << type;
  struct Case {
    const char* name;
    const char* onEnd;  // "" : ends otherwise
    float minLength, maxLength;
  };
  // The operation names are plain strings matched at run time, so DestroyItem and DestroyItme are
  // two different names and must stay as spelled. EnergyEffect has none because it goes when it
  // reaches its end position.
  const Case cases[] = {
      {"resources://Effect/CommonEffect", "DestroyItem", 0.4f, 1.0f},
      {"resources://Effect/EnergyEffect", "", 0, 1e9f},
      {"resources://Effect/DieEffect", "DestroyItme", 0.3f, 1.0f},
      {"resources://Effect/DisappearEffect", "DestroyItme", 0.2f, 0.6f},
      {"resources://Effect/LvUPEffect", "DestroyLvUPEffect", 0.5f, 1.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* fx = engine_->resources().Instantiate(c.name, engine_->persistent());
    ASSERT_NE(fx, nullptr);
    ExpectNoRaycastTarget(fx);
    auto* anim = fx->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->onEnd, c.onEnd);
    if (*c.onEnd) {
      // A looping animation would have no end at which to call the operation.
      EXPECT_FALSE(anim->loop);
      EXPECT_GE(anim->Length(), c.minLength);
      EXPECT_LE(anim->Length(), c.maxLength);
      bool handled = false;
      // Asks the components other than the animation in turn and stops calling once one has
      // accepted the name, so the operation runs once.
      for (auto& comp : fx->components())
        if (comp.get() != anim) handled = handled || comp->Invoke(c.onEnd);
      EXPECT_TRUE(handled);
      EXPECT_TRUE(fx->IsDestroyPending());
    }
    // Needed for EnergyEffect, which no end operation has removed.
    fx->Destroy();
  }
  Node* bullet = engine_->resources().Instantiate("petbullet", engine_->persistent());
  ASSERT_NE(bullet, nullptr);
  ExpectNoRaycastTarget(bullet);
  bullet->Destroy();
  Node* pet = engine_->resources().Instantiate("removegamepet", engine_->persistent());
  ASSERT_NE(pet, nullptr);
  ExpectNoRaycastTarget(pet);
  auto* unit = pet->GetComponent<RemoveGamePet>();
  ASSERT_NE(unit, nullptr);
  EXPECT_FALSE(unit->IsBoss);
  ASSERT_NE(unit->Pet_Image, nullptr);
  // A pet shows its picture on a separate node below its own, whereas the boss, checked at the
  // end, uses the Image on its own node.
  EXPECT_NE(unit->Pet_Image->node(), pet);
  EXPECT_TRUE(unit->Pet_Image->preserveAspect);
  EXPECT_NE(unit->Realm, nullptr);
  EXPECT_LT(pet->rect.localScale.x, 0.6f);  // grows into its level-1 size
  pet->Destroy();
  // Carries out the pending removals at once, without running a frame.
  engine_->FlushDestroyed();
  EXPECT_TRUE(boss_->IsBoss);
  EXPECT_EQ(boss_->Pet_Image, bossNode_->GetComponent<Image>());
}

}  // namespace
}  // namespace tr::test
