// The fighting: hits and deaths, the attack routine, and the projectiles.
#include "BattleTestSupport.h"
#include "platform/EventBus.h"
#include "platform/Node.h"
#include "platform/Resources.h"

namespace tr::test {
namespace {

// Reports the projectiles that appeared in the effect area since the last poll.
class ShotWatch {
 public:
  explicit ShotWatch(Node* area) : area_(area) {}
  std::vector<Bullet*> Poll() {
    std::vector<Bullet*> fresh;
    for (auto& c : area_->children()) {
      auto* b = c->GetComponent<Bullet>();
      if (!b) continue;
      NodeRef ref(c.get());
      bool known = false;
      for (auto& s : seen_) known = known || s.Same(ref);
      if (known) continue;
      seen_.push_back(ref);
      fresh.push_back(b);
    }
    return fresh;
  }

 private:
  Node* area_;
  std::vector<NodeRef> seen_;
};

TEST_F(BattleTest, HitKillsWhenHitPointsReachZeroAndOnlyTheAddressedUnitIsHit) {
  struct Case {
    float attack;
    bool dies;
  };
  const Case cases[] = {{0.5f, false}, {1.0f, true}, {1.5f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("attack " + std::to_string(c.attack));
    Recorder<RemoveGamePetDie> deaths(listener_);
    RemoveGamePet* target = SpawnPet(1, {200, 0});  // 1 hit point
    RemoveGamePet* bystander = SpawnPet(1, {-200, 0});
    Frames(1);
    target->StartAttackHandle();
    Hit(target->node(), c.attack);
    EXPECT_FLOAT_EQ(target->Hp, 1 - c.attack);
    EXPECT_FLOAT_EQ(bystander->Hp, 1);
    EXPECT_FLOAT_EQ(boss_->Hp, 0);
    ASSERT_EQ(deaths.got.size(), c.dies ? 1u : 0u);
    if (c.dies) {
      EXPECT_EQ(deaths.got[0].Pet.get(), target->node());
      EXPECT_EQ(deaths.got[0].PetPieceItem, target->PetItem);
      EXPECT_FALSE(deaths.got[0].IsBoss);
    }
    EXPECT_EQ(target->attacking(), !c.dies);  // a dead unit stops shooting
    EXPECT_FALSE(target->node()->IsDestroyPending());  // the manager, not the unit, removes it
    target->node()->Destroy();
    bystander->node()->Destroy();
    manager_->PetItemList.clear();
    manager_->PetObjList.clear();
    Frames(1);
  }
}

TEST_F(BattleTest, BossSendsItsHitPointFractionOnEveryHitAlsoBelowZero) {
  ArmBoss();  // 36 hit points
  Recorder<BossHpChange> bar(listener_);
  Recorder<RemoveGamePetDie> deaths(listener_);
  RemoveGamePet* pet = SpawnPet(1, {200, 0});
  Frames(1);
  for (int i = 0; i < 5; ++i) Hit(bossNode_, 10);
  Hit(pet->node(), 0.25f);  // not the boss: its bar stays
  const float expected[] = {26.f / 36, 16.f / 36, 6.f / 36, -4.f / 36, -14.f / 36};
  ASSERT_EQ(bar.got.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(bar.got[i].Hp, expected[i]);
  // Dead at the fourth hit, and it says so again at the fifth.
  ASSERT_EQ(deaths.got.size(), 2u);
  for (auto& d : deaths.got) {
    EXPECT_TRUE(d.IsBoss);
    EXPECT_EQ(d.Pet.get(), bossNode_);
    EXPECT_EQ(d.PetPieceItem, boss_->PetItem);
  }
}

TEST_F(BattleTest, LevelFivePetFiresOncePerFrame) {
  ArmBoss();
  RemoveGamePet* pet = SpawnPet(5, {250, 0});
  Frames(1);
  pet->Hp = 1000;  // the boss fires back; the pet must stay in the fight
  Recorder<RemoveGameGetAttack> hits(listener_);
  engine_->bus().Send(RemoveGameStartAttack{});
  Seconds(2);  // first random pause (at most 1 s) and the first flight (0.5 s)
  for (int f = 0; f < 60; ++f) {
    hits.got.clear();
    Frames(1);
    int onBoss = 0;
    for (auto& h : hits.got) onBoss += h.IsBoss.get() == bossNode_;
    ASSERT_EQ(onBoss, 1) << "frame " << f;
    EXPECT_FLOAT_EQ(hits.got[0].Attack, 2.5f);
  }
}

TEST_F(BattleTest, AttackRoutineEndsWhenNoPetIsLeftAndStopsAtTheEndOfTheBattle) {
  ArmBoss();
  RemoveGamePet* unlisted = SpawnPet(1, {200, 0}, 3, /*listed=*/false);
  Frames(1);
  ShotWatch shots(effectArea_);
  unlisted->StartAttackHandle();
  EXPECT_EQ(unlisted->removeGamePetState, RemoveGamePetState::Battle);
  Seconds(2);
  EXPECT_TRUE(shots.Poll().empty());
  EXPECT_FALSE(unlisted->attacking());
  // It has ended: pets that come later do not bring it back.
  manager_->PetObjList.emplace_back(unlisted->node());
  Seconds(2);
  EXPECT_TRUE(shots.Poll().empty());

  RemoveGamePet* fighter = SpawnPet(1, {-200, 0});
  Frames(1);
  engine_->bus().Send(RemoveGameStartAttack{});
  // A shot is in flight for 0.5 s of every 0.8 s: look on every frame, not at one moment.
  size_t fired = 0;
  for (int f = 0; f < 150; ++f) {
    Frames(1);
    fired += shots.Poll().size();
  }
  EXPECT_GT(fired, 0u);
  engine_->bus().Send(RemoveGameOverAttack{});
  for (RemoveGamePet* unit : {fighter, unlisted, boss_}) {
    EXPECT_EQ(unit->removeGamePetState, RemoveGamePetState::GameOver);
    EXPECT_FALSE(unit->attacking());
  }
  Seconds(3);
  EXPECT_TRUE(shots.Poll().empty());
}

TEST_F(BattleTest, BossShootsAtListedPetsAndTurnsToEach) {
  ArmBoss();
  RemoveGamePet* left = SpawnPet(1, {-250, 0});
  RemoveGamePet* right = SpawnPet(1, {250, 0});
  Frames(1);
  ShotWatch shots(effectArea_);
  boss_->StartAttackHandle();
  int toLeft = 0, toRight = 0;
  for (int f = 0; f < 60 * 30 && toLeft + toRight < 24; ++f) {
    Frames(1);
    for (Bullet* b : shots.Poll()) {
      Node* target = b->TargerObj.get();
      ASSERT_TRUE(target == left->node() || target == right->node());
      EXPECT_TRUE(b->IsBoss);
      EXPECT_FLOAT_EQ(b->Attack, 1);
      Frames(4);  // the turn takes 0.05 s
      f += 4;
      bool isRight = target == right->node();
      (isRight ? toRight : toLeft)++;
      EXPECT_NEAR(bossNode_->rect.localEulerAngles.y, isRight ? 180 : 0, 1e-3);
    }
  }
  EXPECT_GT(toLeft, 0);
  EXPECT_GT(toRight, 0);
}

TEST_F(BattleTest, BossProjectileIsThreeTimesTheTemplateWithItsOwnPictureAndPetsKeepTheTemplate) {
  Node* probe = engine_->resources().Instantiate("petbullet", engine_->persistent());
  ASSERT_NE(probe, nullptr);
  const float templateScale = probe->rect.localScale.x;
  const std::string templateSprite = probe->GetComponent<Image>()->sprite;
  probe->Destroy();
  engine_->FlushDestroyed();
  EXPECT_EQ(templateSprite, "Bullet/0");

  ArmBoss();
  RemoveGamePet* pet = SpawnPet(1, {-250, 0});
  Frames(1);
  pet->Hp = 100;  // outlives the boss's hits until it has fired
  ShotWatch shots(effectArea_);
  boss_->StartAttackHandle();
  pet->StartAttackHandle();
  bool sawBoss = false, sawPet = false;
  for (int f = 0; f < 60 * 10 && !(sawBoss && sawPet); ++f) {
    Frames(1);
    for (Bullet* b : shots.Poll()) {
      NodeRef shot(b->node());
      bool fromBoss = b->IsBoss;
      Frames(8);  // past the boss projectile's 0.1 s growth
      f += 8;
      ASSERT_TRUE(shot) << "still in flight";
      auto* image = shot->GetComponent<Image>();
      Vec3 rot = shot->rect.localEulerAngles;
      // The pet stands left of the boss: the boss's shot at it keeps its rotation, the pet's
      // shot at the boss turns to fly right.
      if (fromBoss) {
        sawBoss = true;
        EXPECT_NEAR(shot->rect.localScale.x, 3 * templateScale, 1e-4);
        EXPECT_EQ(image->sprite, "Bullet/1");
        EXPECT_NEAR(rot.y, 0, 1e-3);
      } else {
        sawPet = true;
        EXPECT_NEAR(shot->rect.localScale.x, templateScale, 1e-4);
        EXPECT_EQ(image->sprite, templateSprite);
        EXPECT_NEAR(rot.y, 180, 1e-3);
        EXPECT_NEAR(rot.z, 90, 1e-3);
      }
      EXPECT_FALSE(image->raycastTarget);
    }
  }
  EXPECT_TRUE(sawBoss);
  EXPECT_TRUE(sawPet);
}

TEST_F(BattleTest, PetProjectileHitsTheBossWithThePetsAttackAfterHalfASecond) {
  ArmBoss();
  Node* shot = engine_->resources().Instantiate("petbullet", effectArea_);
  ASSERT_NE(shot, nullptr);
  shot->rect.anchoredPosition = {-250, 40};
  shot->GetComponent<Bullet>()->Attack = 1.5f;
  Recorder<RemoveGameGetAttack> hits(listener_);
  NodeRef ref(shot);
  Frames(29);
  EXPECT_TRUE(hits.got.empty());
  ASSERT_TRUE(ref);
  Frames(1);  // 30 frames = 0.5 s
  ASSERT_EQ(hits.got.size(), 1u);
  EXPECT_EQ(hits.got[0].IsBoss.get(), bossNode_);
  EXPECT_FLOAT_EQ(hits.got[0].Attack, 1.5f);
  EXPECT_FALSE(ref);
  EXPECT_FLOAT_EQ(boss_->Hp, 36 - 1.5f);
}

// A boss projectile aimed at `target`, as the boss's routine makes it.
Node* BossShot(Engine& engine, Node* area, Node* from, Node* target) {
  Node* shot = engine.resources().Instantiate("petbullet", area);
  shot->SetWorldPosition(from->WorldPosition());
  auto* b = shot->GetComponent<Bullet>();
  b->IsBoss = true;
  b->Attack = 5;
  b->TargerObj = target;
  return shot;
}

TEST_F(BattleTest, ProjectileWhoseTargetDiesInFlightHurtsNobody) {
  RemoveGamePet* target = SpawnPet(1, {200, 0});
  RemoveGamePet* sameSpot = SpawnPet(1, {200, 0});
  Frames(1);
  NodeRef shot(BossShot(*engine_, effectArea_, bossNode_, target->node()));
  Recorder<RemoveGameGetAttack> hits(listener_);
  Frames(10);
  ASSERT_TRUE(shot);
  target->node()->Destroy();
  Frames(40);
  EXPECT_FALSE(shot);
  EXPECT_TRUE(hits.got.empty());
  EXPECT_FLOAT_EQ(sameSpot->Hp, 1);
}

TEST_F(BattleTest, BossProjectileWhoseTargetIsGoneBeforeItsFirstFrameVanishesWithoutAHit) {
  RemoveGamePet* target = SpawnPet(1, {200, 0});
  RemoveGamePet* other = SpawnPet(1, {-200, 0});
  Frames(1);
  NodeRef shot(BossShot(*engine_, effectArea_, bossNode_, target->node()));
  target->node()->Destroy();
  engine_->FlushDestroyed();  // gone before the projectile's first frame
  Recorder<RemoveGameGetAttack> hits(listener_);
  Frames(1);
  EXPECT_FALSE(shot);
  EXPECT_TRUE(With<Bullet>(effectArea_).empty());
  Frames(60);
  EXPECT_TRUE(hits.got.empty());
  EXPECT_FLOAT_EQ(other->Hp, 1);
}

}  // namespace
}  // namespace tr::test
