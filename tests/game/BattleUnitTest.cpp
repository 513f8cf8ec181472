// The battle unit's own state: stats and size by level, the level-up, the summon's hidden picture,
// facing, and the level-up animation.
#include <algorithm>

#include "BattleTestSupport.h"
#include "platform/EventBus.h"
#include "platform/Node.h"

namespace tr::test {
namespace {

TEST_F(BattleTest, CreatedPetTakesStatsPictureAndSizeOfItsLevel) {
  std::vector<RemoveGamePet*> pets;
  for (int32_t level = 1; level <= 4; ++level) pets.push_back(SpawnPet(level, {200.f + 20 * level, 0}, 10 + level));
  Seconds(2.5f);  // the summon's size tween (1 s) and the level-up animation (1.71 s) are over
  for (int32_t level = 1; level <= 4; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    RemoveGamePet* pet = pets[static_cast<size_t>(level - 1)];
    auto l = static_cast<float>(level);
    EXPECT_EQ(pet->Lv, level);
    EXPECT_EQ(pet->Type, 10 + level);
    EXPECT_FLOAT_EQ(pet->Hp, l);
    EXPECT_FLOAT_EQ(pet->Attack, 0.5f * l);
    EXPECT_FLOAT_EQ(pet->AttackSpeed, 0.2f * l);
    EXPECT_NEAR(pet->node()->rect.localScale.x, 0.6f + 0.3f * (l - 1), 1e-5);
    EXPECT_EQ(pet->Pet_Image->sprite, "Game/RemoveGame/" + std::to_string(10 + level));
    EXPECT_TRUE(pet->Pet_Image->enabled);
    EXPECT_EQ(pet->removeGamePetState, RemoveGamePetState::Common);
  }
}

TEST_F(BattleTest, BossStatsFollowItsRecordAndItsBarIsToldAtEveryGameStart) {
  Recorder<BossHpChange> bar(listener_);
  struct Case {
    int32_t level, petLevel;
    float presetHp, presetMaxHp;  // what the game screen sets before InitStartGame (level 2)
    float hp, maxHp, attack, speed;
  };
  const Case cases[] = {
      {1, 2, 0, 0, 36, 36, 1, 0.2f},
      {2, 4, 500, 575, 500, 575, 2, 0.4f},  // level 2 keeps the saved hit points
      {1, 2, 3, 575, 36, 36, 1, 0.2f},      // back to level 1: fresh hit points again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    boss_->Hp = c.presetHp;
    boss_->MaxHp = c.presetMaxHp;
    ArmBoss(c.level, c.petLevel);
    EXPECT_FLOAT_EQ(boss_->Hp, c.hp);
    EXPECT_FLOAT_EQ(boss_->MaxHp, c.maxHp);
    EXPECT_FLOAT_EQ(boss_->Attack, c.attack);
    EXPECT_FLOAT_EQ(boss_->AttackSpeed, c.speed);
    ASSERT_FALSE(bar.got.empty());
    EXPECT_FLOAT_EQ(bar.got.back().Hp, c.hp / c.maxHp);
  }
  // The first frame applies the same row without touching the level-2 hit points.
  Frames(1);
  EXPECT_FLOAT_EQ(boss_->Hp, 36);
  EXPECT_FLOAT_EQ(boss_->Attack, 1);
}

TEST_F(BattleTest, LevelUpRaisesEveryPetOnceAndHealsIt) {
  ArmBoss();
  RemoveGamePet* summoned = SpawnPet(1, {200, 0});
  RemoveGamePet* merged = SpawnPet(2, {-200, 0});
  RemoveGamePet* createdAt2 = SpawnPet(2, {250, 50});
  Seconds(2);
  merged->Hp = 0.25f;  // damage does not carry over a level-up
  engine_->bus().Send(RemoveGameLvUP{});

  EXPECT_EQ(summoned->PetItem->PetLevel, 2);  // the shared record, as the manager's list sees it
  EXPECT_EQ(manager_->PetItemList[0]->PetLevel, 2);
  EXPECT_EQ(merged->PetItem->PetLevel, 3);
  for (RemoveGamePet* pet : {summoned, merged}) {
    auto l = static_cast<float>(pet->PetItem->PetLevel);
    EXPECT_EQ(pet->Lv, pet->PetItem->PetLevel);
    EXPECT_FLOAT_EQ(pet->Hp, l);
    EXPECT_FLOAT_EQ(pet->Attack, 0.5f * l);
    EXPECT_FLOAT_EQ(pet->AttackSpeed, 0.1f * l);  // a level-up gives half the speed of a creation
  }
  EXPECT_EQ(createdAt2->PetItem->PetLevel, 3);
  EXPECT_EQ(boss_->PetItem->PetLevel, 2);  // the boss ignores it
  EXPECT_FLOAT_EQ(boss_->Attack, 1);

  Seconds(2);
  EXPECT_NEAR(summoned->node()->rect.localScale.x, 0.9f, 1e-5);
  EXPECT_NEAR(merged->node()->rect.localScale.x, 1.2f, 1e-5);
  EXPECT_EQ(summoned->PetItem->PetLevel, 2);  // once only
}

TEST_F(BattleTest, SummonedPetIsHiddenUntilItsSummonEffectEndsAndMergedPetNeverIs) {
  RemoveGamePet* summoned = SpawnPet(1, {200, 0});
  RemoveGamePet* merged = SpawnPet(2, {-200, 0});
  auto effectOf = [&]() -> Node* {
    for (auto& c : summoned->node()->children())
      if (c->name == "CommonEffect" && !c->IsDestroyPending()) return c.get();
    return nullptr;
  };
  Frames(1);
  ASSERT_NE(effectOf(), nullptr);
  EXPECT_FALSE(summoned->Pet_Image->enabled);
  EXPECT_NEAR(effectOf()->WorldPosition().x, summoned->node()->WorldPosition().x, 1e-3);
  int frames = 1;
  while (effectOf() && frames < 300) {
    EXPECT_FALSE(summoned->Pet_Image->enabled) << "frame " << frames;
    EXPECT_TRUE(merged->Pet_Image->enabled) << "frame " << frames;
    Frames(1);
    ++frames;
  }
  EXPECT_TRUE(summoned->Pet_Image->enabled);
  EXPECT_TRUE(merged->Pet_Image->enabled);
  // The summon effect plays about 0.6 s.
  EXPECT_NEAR(frames * kFrame, 0.6f, 4 * kFrame);
}

TEST_F(BattleTest, PetLeftOfTheBossTurnsToFaceRight) {
  struct Case {
    float bossX, petX, rotationY;
  };
  const Case cases[] = {{0, -200, 180}, {0, 200, 0}, {0, 0, 0}, {100, 50, 180}, {-100, -50, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("boss " + std::to_string(c.bossX) + " pet " + std::to_string(c.petX));
    bossNode_->rect.anchoredPosition.x = c.bossX;
    RemoveGamePet* pet = SpawnPet(1, {c.petX, 0});
    Frames(3);
    EXPECT_NEAR(pet->node()->rect.localEulerAngles.y, c.rotationY, 1e-3);
    EXPECT_NEAR(pet->node()->rect.localEulerAngles.x, 0, 1e-3);
    EXPECT_NEAR(pet->node()->rect.localEulerAngles.z, 0, 1e-3);
    pet->node()->Destroy();
    Frames(1);
  }
}

// The level-up animation measured frame by frame: its length, sizes and flashes.
struct LvUpTrace {
  float firstScale = 0;
  float minScale = 1e9f;
  float lastChange = 0;  // seconds after the start
  float endScale = 0;
  int darkenings = 0;
  Color endColor;
};

LvUpTrace TraceLevelUp(Engine& engine, RemoveGamePet* pet) {
  LvUpTrace t;
  float prev = pet->node()->rect.localScale.x;
  bool dark = false;
  for (int f = 1; f <= 180; ++f) {
    engine.Frame(kFrame);
    float s = pet->node()->rect.localScale.x;
    if (f == 1) t.firstScale = s;
    t.minScale = std::min(t.minScale, s);
    if (std::fabs(s - prev) > 1e-6f) t.lastChange = static_cast<float>(f) * kFrame;
    prev = s;
    bool nowDark = pet->Pet_Image->color.r < 0.5f;
    if (nowDark && !dark) ++t.darkenings;
    dark = nowDark;
  }
  t.endScale = prev;
  t.endColor = pet->Pet_Image->color;
  return t;
}

TEST_F(BattleTest, MergedPetShowsFullSizeAtOnceThenPulsesForAbout171Seconds) {
  RemoveGamePet* pet = SpawnPet(3, {200, 0});
  LvUpTrace t = TraceLevelUp(*engine_, pet);
  EXPECT_NEAR(t.firstScale, 1.2f, 1e-5);  // the creation's size tween wins over the first step
  EXPECT_NEAR(t.minScale, 0.9f, 1e-4);    // pulses down to the previous level's size
  EXPECT_NEAR(t.lastChange, 1.71f, 2 * kFrame);
  EXPECT_NEAR(t.endScale, 1.2f, 1e-5);
  EXPECT_EQ(t.darkenings, 3);
  EXPECT_EQ(t.endColor, (Color{1, 1, 1, 1}));
}

TEST_F(BattleTest, LevelUpAnimationOfAPetOnTheFieldEndsAtTheNewSize) {
  RemoveGamePet* pet = SpawnPet(1, {200, 0});
  Seconds(1.5f);
  ASSERT_NEAR(pet->node()->rect.localScale.x, 0.6f, 1e-5);
  pet->LvUP();
  LvUpTrace t = TraceLevelUp(*engine_, pet);
  EXPECT_NEAR(t.minScale, 0.6f, 1e-4);
  EXPECT_NEAR(t.lastChange, 1.71f, 2 * kFrame);
  EXPECT_NEAR(t.endScale, 0.9f, 1e-5);
  EXPECT_EQ(t.darkenings, 3);
  EXPECT_EQ(t.endColor, (Color{1, 1, 1, 1}));
}

TEST_F(BattleTest, LevelUpDuringTheMergeAnimationReplacesIt) {
  RemoveGamePet* pet = SpawnPet(2, {200, 0});  // its merge animation is running
  Seconds(0.6f);                               // between two flashes
  pet->LvUP();
  LvUpTrace t = TraceLevelUp(*engine_, pet);
  EXPECT_EQ(pet->Lv, 3);
  EXPECT_EQ(t.darkenings, 3);  // the new animation's flashes only
  EXPECT_NEAR(t.lastChange, 1.71f, 2 * kFrame);
  EXPECT_NEAR(t.endScale, 1.2f, 1e-5);
  EXPECT_EQ(t.endColor, (Color{1, 1, 1, 1}));
}

}  // namespace
}  // namespace tr::test
