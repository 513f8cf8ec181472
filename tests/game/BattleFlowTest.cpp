// The battle flow through the real game: start, level-up bonus, the way to level 2, outcomes,
// what is saved, and the late projectiles of a decided battle.
#include <fstream>
#include <map>
#include <set>

#include "GameFixture.h"
#include "battle/Bullet.h"
#include "battle/RemoveGamePet.h"
#include "platform/EventBus.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/Resources.h"

namespace tr::test {
namespace {

class BattleFlowTest : public GameTest {
 protected:
  RemoveGamePet* BossUnit() { return gm()->Boss.get()->GetComponent<RemoveGamePet>(); }
  void HitBoss(float damage) { engine().bus().Send(RemoveGameGetAttack{gm()->Boss, damage}); }
  void KillAllPets() {
    auto pets = gm()->PetObjList;
    for (auto& p : pets) engine().bus().Send(RemoveGameGetAttack{p, 1000.f});
  }
  // Plays the level-1 board greedily to the end (cleared board, six pets).
  void ClearBoard() {
    for (int guard = 0; guard < 60 && !gm()->PieceItemList.empty(); ++guard) {
      std::map<int, int> inBar;
      for (auto& r : gm()->RemoveItemList) ++inBar[r->Image_Type];
      int best = -1, bestScore = -1;
      for (size_t i = 0; i < gm()->PieceItemList.size(); ++i) {
        auto& r = gm()->PieceItemList[i];
        if (r->CanMove && inBar[r->Image_Type] > bestScore) best = static_cast<int>(i), bestScore = inBar[r->Image_Type];
      }
      ASSERT_GE(best, 0);
      Run("wait 0.2\ntap-piece board " + std::to_string(best));
    }
  }
  // One triple, then the debug key: a battle with one pet and no level-up.
  void BattleWithOnePet() {
    OnePetBattle();
    ASSERT_EQ(gm()->PetItemList.size(), 1u);
  }
  // A start on this saved record, and level 1 won with one pet: the game at level 2.
  void WinLevelOneFrom(const nlohmann::json& save) {
    std::ofstream(saveDir_ / "LocalData.json") << save.dump();
    Boot(11);
    StartGame();
    BattleWithOnePet();
    Run("wait 3.1");
    HitBoss(1000);
    Run("wait 0.6");
  }
  // At level 2: one triple, then the debug key, and the attack under way.
  void BattleAtLevelTwo() {
    OnePetBattle(14, Pick::AnyFree);
    Run("wait 3.1");
    ASSERT_EQ(gm()->PetItemList.size(), 1u);
  }
  int CountOverAttack() { return overAttacks_; }
  // A pet's projectile, fired now from the middle of the battle area.
  void FireAtBoss(float attack) {
    Node* shot = engine().resources().Instantiate("petbullet", gm()->EffectArea.get());
    ASSERT_TRUE(shot);
    auto* bullet = shot->GetComponent<Bullet>();
    bullet->Attack = attack;
  }
  int Sparkles() {
    int n = 0;
    for (auto& c : gm()->EffectArea.get()->children()) n += c->name == "DisappearEffect" && !c->IsDestroyPending();
    return n;
  }
  void SetUp() override {
    GameTest::SetUp();
    WatchBus();
  }
  void WatchBus() {
    probe_ = engine().persistent()->CreateChild("Probe");
    engine().bus().Subscribe<RemoveGameOverAttack>(probe_, [this](const RemoveGameOverAttack&) { ++overAttacks_; });
    engine().bus().Subscribe<RemoveGameStartAttack>(probe_, [this](const RemoveGameStartAttack&) { attackAt_ = engine().time(); });
  }
  Node* probe_ = nullptr;
  int overAttacks_ = 0;
  double attackAt_ = -1;
};

TEST_F(BattleFlowTest, FailureWithoutPetsShowsGameOverWithZeroAndSavesNothing) {
  StartGame();
  auto before = State()["save"];
  for (int k = 0; k < 7; ++k) {
    auto& list = gm()->PieceItemList;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->CanMove) {
        list[i]->Image_Type = k;  // seven different pictures
        Run("tap-piece board " + std::to_string(i));
        break;
      }
  }
  Run("frames 2");
  auto s = State();
  ASSERT_NE(std::find(s["panels"].begin(), s["panels"].end(), "RemoveGameOverPanel"), s["panels"].end());
  EXPECT_EQ(s["texts"]["RemoveGameOverPanel/Hp_Text"], "-0.00");
  EXPECT_EQ(s["texts"]["RemoveGameOverPanel/ChangeNum"], "Current Challenges:1");
  EXPECT_EQ(s["save"], before);
  EXPECT_TRUE(s["board"].empty()) << "the board is cleared behind the screen";
  EXPECT_EQ(s["phase"], "Battle");
  EXPECT_EQ(CountOverAttack(), 1);
}

TEST_F(BattleFlowTest, ClearedBoardLevelsEveryPetUpBeforeTheAttackAtThreeSeconds) {
  StartGame();
  ClearBoard();
  double battleStart = engine().time();
  ASSERT_EQ(State()["phase"], "Battle");
  Run("wait 2.9");
  EXPECT_LT(attackAt_, 0) << "no attack before 3 s";
  for (auto& p : gm()->PetItemList) EXPECT_EQ(p->PetLevel, 2) << "the bonus landed before the attack";
  Run("wait 0.2");
  EXPECT_NEAR(attackAt_ - battleStart, 3.0, 1.0 / 60 + 1e-6);
  for (auto& n : gm()->PetObjList) {
    auto* unit = n.get()->GetComponent<RemoveGamePet>();
    EXPECT_FLOAT_EQ(unit->Hp, 2.f);
    EXPECT_FLOAT_EQ(unit->AttackSpeed, 0.2f) << "0.1 x level after a level-up";
  }
}

TEST_F(BattleFlowTest, LevelOneBossDeathDealsLevelTwoHalfASecondLaterWithoutResultScreen) {
  StartGame();
  BattleWithOnePet();
  Run("wait 3.1");
  HitBoss(1000);
  EXPECT_EQ(CountOverAttack(), 1);
  Run("wait 0.4");
  EXPECT_EQ(State()["gameLevel"], 1);
  Run("wait 0.2");
  auto s = State();
  EXPECT_EQ(s["gameLevel"], 2);
  EXPECT_EQ(s["phase"], "Common");
  EXPECT_TRUE(s["pets"].empty());
  EXPECT_EQ(s["hard"].size(), 24u);
  EXPECT_GE(s["board"].size(), 6u);
  EXPECT_EQ(s["board"][0]["type"], 1);
  EXPECT_EQ(s["panels"], nlohmann::json::array({"RemoveGamePanel"}));
  EXPECT_EQ(s["boss"]["level"], 2);
  EXPECT_FLOAT_EQ(s["boss"]["hp"].get<float>(), 550.f);
  EXPECT_TRUE(s["boss"]["visible"].get<bool>());
}

TEST_F(BattleFlowTest, LostLevelTwoTakesATenthOfTheDamageFromFullHitPoints) {
  // A saved boss that started this attempt at 500 of 575.
  nlohmann::json save = State()["save"];
  save["BossHp"] = 500;
  save["BossMaxHp"] = 575;
  WinLevelOneFrom(save);
  ASSERT_EQ(State()["gameLevel"], 2);
  Run("key k\nwait 0.1");
  // No pets in this level: the debug key's battle ends at once with a reduction of 0.
  EXPECT_EQ(State()["texts"]["RemoveGameOverPanel/Hp_Text"], "-0.00");
  Run("tap RemoveGameOverPanel/Restart_Button\nframes 1");
  // Again, with a pet, into level 2, and lose there with the boss at 450.
  BattleWithOnePet();
  Run("wait 3.1");
  HitBoss(1000);
  Run("wait 0.6");
  ASSERT_EQ(State()["gameLevel"], 2);
  auto& list = gm()->PieceItemList;
  int picked = 0;
  for (size_t i = 0; i < list.size() && picked < 3;) {
    if (list[i]->CanMove) {
      for (auto& r : list)
        if (r->CanMove) r->Image_Type = 15;
      Run("tap-piece board " + std::to_string(i));
      ++picked;
    } else {
      ++i;
    }
  }
  Run("wait 0.6\nkey k\nwait 3.1");
  ASSERT_FALSE(gm()->PetItemList.empty());
  BossUnit()->Hp = 450;
  KillAllPets();
  Run("frames 2");
  auto s = State();
  EXPECT_FLOAT_EQ(s["save"]["BossHp"].get<float>(), 487.5f);
  EXPECT_EQ(s["texts"]["RemoveGameOverPanel/Hp_Text"], "-12.50");
  EXPECT_EQ(s["phase"], "GameOver");
}

TEST_F(BattleFlowTest, WonLevelTwoOpensTheWinScreenThenFreesThePrincess) {
  StartGame();
  BattleWithOnePet();
  Run("wait 3.1");
  HitBoss(1000);
  Run("wait 0.6\n");
  // Level 2 with one pet via a triple and the debug key.
  OnePetBattle(14, Pick::AnyFree);
  Run("wait 3.1");
  HitBoss(10000);
  Run("frames 1");
  auto s = State();
  ASSERT_NE(std::find(s["panels"].begin(), s["panels"].end(), "RemoveGameWinPanel"), s["panels"].end());
  EXPECT_EQ(s["save"]["PrincessesDic"]["0"], true);
  EXPECT_EQ(s["save"]["CurrentPrinvess"], 1);
  EXPECT_EQ(s["save"]["BossHp"], 575);
  EXPECT_EQ(s["save"]["BossMaxHp"], 575);
  EXPECT_EQ(s["phase"], "GameOver");
}

TEST_F(BattleFlowTest, MergesThreeThenNineTriplesOfOnePicture) {
  StartGame();
  auto summon = [&] {
    auto r = std::make_shared<PieceItem>();
    r->Image_Type = 9;
    r->x = 1;
    gm()->CreatPet(r);
    return r;
  };
  summon();
  Run("frames 1");
  Vec2 firstSpot = gm()->PetObjList[0].get()->rect.anchoredPosition;
  summon();
  summon();
  ASSERT_EQ(gm()->PetItemList.size(), 1u);
  EXPECT_EQ(gm()->PetItemList[0]->PetLevel, 2);
  EXPECT_EQ(gm()->PetLvMax, 2);
  EXPECT_EQ(gm()->PetObjList[0].get()->rect.anchoredPosition, firstSpot);
  for (int i = 0; i < 6; ++i) summon();
  ASSERT_EQ(gm()->PetItemList.size(), 1u);
  EXPECT_EQ(gm()->PetItemList[0]->PetLevel, 3);
  EXPECT_EQ(gm()->PetLvMax, 3);
  // Three different pictures never merge; summon spots keep 170..330 from the centre.
  for (int k = 0; k < 30; ++k) {
    auto r = std::make_shared<PieceItem>();
    r->Image_Type = k % 3;
    gm()->CreatPet(r);
    Run("frames 1");
  }
  for (auto& n : gm()->PetObjList) {
    float x = std::fabs(n.get()->rect.anchoredPosition.x), y = n.get()->rect.anchoredPosition.y;
    EXPECT_GE(x, 170.f);
    EXPECT_LE(x, 330.f);
    EXPECT_GE(y, -110.f);
    EXPECT_LE(y, 105.f);
  }
}

// Three pets merge only when picture and level both match; pictures in any other mix stand side
// by side, whatever the order of the summons.
TEST_F(BattleFlowTest, OnlyThreePetsOfOnePictureAndLevelMerge) {
  struct Case {
    std::vector<int> summons;                   // pictures, one level-1 pet each
    std::multiset<std::pair<int, int>> pets;  // (picture, level) at the end
  };
  const Case cases[] = {
      {{1, 2, 3}, {{1, 1}, {2, 1}, {3, 1}}},
      {{1, 1, 2}, {{1, 1}, {1, 1}, {2, 1}}},
      {{1, 2, 1, 3, 1}, {{2, 1}, {3, 1}, {1, 2}}},
      {{4, 4, 4, 4, 4}, {{4, 2}, {4, 1}, {4, 1}}},
      {{1, 1, 1, 2, 2, 1, 1, 1}, {{1, 2}, {1, 2}, {2, 1}, {2, 1}}},
  };
  StartGame();
  for (const Case& c : cases) {
    gm()->ClearData();
    for (int picture : c.summons) {
      auto r = std::make_shared<PieceItem>();
      r->Image_Type = picture;
      gm()->CreatPet(r);
    }
    Run("frames 1");
    std::multiset<std::pair<int, int>> got;
    for (auto& p : gm()->PetItemList) got.insert({p->Image_Type, p->PetLevel});
    std::string order;
    for (int picture : c.summons) order += std::to_string(picture) + " ";
    EXPECT_EQ(got, c.pets) << "summons " << order;
    EXPECT_EQ(gm()->PetObjList.size(), gm()->PetItemList.size());
  }
}

TEST_F(BattleFlowTest, SecondBossDeathReportIsIgnored) {
  StartGame();
  BattleWithOnePet();
  Run("wait 3.1");
  engine().bus().Send(RemoveGamePetDie{gm()->Boss, BossUnit()->PetItem, true});
  engine().bus().Send(RemoveGamePetDie{gm()->Boss, BossUnit()->PetItem, true});
  EXPECT_EQ(CountOverAttack(), 1);
  Run("wait 0.6");
  EXPECT_EQ(State()["gameLevel"], 2);
}

// A broken projectile template is said in the log; the units shoot plain projectiles and the
// battle still ends.
TEST_F(BattleFlowTest, BattleEndsWithoutAUsableProjectileTemplate) {
  const std::string broken[] = {"", R"({"name": "PetBullet", "components": [{"type": "Image"}]})"};
  for (const std::string& text : broken) {
    const auto assets = FreshDir("assets");
    std::filesystem::copy(TILE_ASSET_DIR, assets, std::filesystem::copy_options::recursive);
    if (text.empty()) std::filesystem::remove(assets / "layouts" / "petbullet.json");
    else std::ofstream(assets / "layouts" / "petbullet.json") << text;
    assetDir_ = assets;
    Boot(seed_);
    Log::TakeCaptured();
    StartGame();
    BattleWithOnePet();
    Run("wait 30");
    bool said = false;
    for (auto& line : Log::TakeCaptured()) said |= line.find("petbullet") != std::string::npos;
    EXPECT_TRUE(said);
    auto s = State();
    EXPECT_NE(std::find(s["panels"].begin(), s["panels"].end(), "RemoveGameOverPanel"), s["panels"].end())
        << (text.empty() ? "missing" : "without a Bullet") << ": " << s["panels"];
    std::filesystem::remove_all(assets);
  }
}

TEST_F(BattleFlowTest, LateBossHitAfterTheLevelOneBossDiedChangesNothing) {
  StartGame();
  BattleWithOnePet();
  Run("wait 3.1");
  auto before = State()["save"];
  HitBoss(1000);
  KillAllPets();  // a boss projectile that was already in flight
  Run("frames 2");
  auto s = State();
  EXPECT_TRUE(s["pets"].empty()) << "the felled pet leaves the field at once";
  EXPECT_EQ(gm()->BattleArea.get()->ChildCount(), 0u);
  EXPECT_EQ(std::find(s["panels"].begin(), s["panels"].end(), "RemoveGameOverPanel"), s["panels"].end());
  EXPECT_EQ(s["save"], before);
  EXPECT_EQ(CountOverAttack(), 1);
  Run("wait 0.6");
  EXPECT_EQ(State()["gameLevel"], 2);
  EXPECT_EQ(State()["phase"], "Common");
}

// A shot fired in a level whose boss then died lands after the next level has begun (the
// level-2 boss, or a new level-1 boss after a quick Play Again): it touches nobody.
TEST_F(BattleFlowTest, ShotsOfAnEndedLevelSpareTheNextBoss) {
  for (int lead = 0; lead <= 2; ++lead) {
    Boot(seed_);
    StartGame();
    BattleWithOnePet();
    Run("wait 3.1");
    FireAtBoss(1);
    Run("frames " + std::to_string(lead));
    HitBoss(1000);
    Run("wait 1.2");
    ASSERT_EQ(State()["gameLevel"], 2) << lead;
    EXPECT_FLOAT_EQ(BossUnit()->Hp, BossUnit()->MaxHp) << "lead " << lead;
    EXPECT_FLOAT_EQ(BossUnit()->Hp, State()["save"]["BossHp"].get<float>());
  }
  // Won at level 2, then Play Again while a shot is still on its way.
  for (int wait = 28; wait <= 30; ++wait) {
    Boot(seed_);
    StartGame();
    BattleWithOnePet();
    Run("wait 3.1");
    HitBoss(1000);
    Run("wait 0.6");
    BattleAtLevelTwo();
    FireAtBoss(1);  // lands 0.5 s from now
    HitBoss(10000);
    Run("frames " + std::to_string(wait));
    ASSERT_NE(engine().panels().Find("RemoveGameWinPanel"), nullptr);
    Run("tap RemoveGameWinPanel/Restart_Button\nwait 1");
    ASSERT_EQ(State()["gameLevel"], 1);
    EXPECT_FLOAT_EQ(BossUnit()->Hp, 36.f) << "Play Again after " << wait << " frames";
  }
}

// A board swept away (before level 2, or by a restart) leaves without sparkles: they would play
// over the new board.
TEST_F(BattleFlowTest, SweptBoardLeavesNoSparklesOverTheNextOne) {
  StartGame();
  BattleWithOnePet();
  Run("wait 3.1");
  HitBoss(1000);
  Run("wait 0.55");
  ASSERT_EQ(State()["gameLevel"], 2);
  EXPECT_EQ(Sparkles(), 0);
  Run("tap RemoveGamePanel/Setting_Button\ntap RemoveGameSettingPanel/ReStart_Button\nframes 2");
  ASSERT_EQ(State()["gameLevel"], 1);
  EXPECT_EQ(Sparkles(), 0);
  // A triple still sparkles.
  BattleWithOnePet();
  EXPECT_GT(Sparkles() + static_cast<int>(gm()->EffectArea.get()->ChildCount()), 0);
}

// A player who keeps losing wears the saved boss down to one hit point, not below: the level-2
// boss is still there, with its bar, and needs a hit to fall.
TEST_F(BattleFlowTest, WornDownBossStillStandsAtLevelTwo) {
  nlohmann::json save = State()["save"];
  save["BossHp"] = -22.7;  // saved by a version without the floor
  WinLevelOneFrom(save);
  auto s = State();
  ASSERT_EQ(s["gameLevel"], 2);
  EXPECT_FLOAT_EQ(s["boss"]["hp"].get<float>(), 1.f);
  EXPECT_TRUE(s["boss"]["visible"].get<bool>());
  auto* slider = engine().panels().Find("RemoveGamePanel")->node()->FindDeep("HP_Slider")->GetComponent<Slider>();
  EXPECT_GT(slider->value(), 0.f);
  // Lost at level 2: a tenth of the damage from full (54.9), but the save keeps its hit point.
  BattleAtLevelTwo();
  KillAllPets();
  Run("frames 2");
  EXPECT_EQ(State()["texts"]["RemoveGameOverPanel/Hp_Text"], "-54.90");
  EXPECT_FLOAT_EQ(State()["save"]["BossHp"].get<float>(), 1.f);
}

TEST_F(BattleFlowTest, LatePetHitAfterTheLastPetDiedChangesNothing) {
  StartGame();
  BattleWithOnePet();
  Run("wait 3.1");
  KillAllPets();
  auto afterLoss = State()["save"];
  HitBoss(1000);  // a pet projectile that was already in flight
  Run("wait 1");
  auto s = State();
  EXPECT_EQ(s["save"], afterLoss) << "nothing saved twice";
  EXPECT_EQ(s["gameLevel"], 1);
  EXPECT_EQ(s["phase"], "GameOver");
  EXPECT_EQ(std::find(s["panels"].begin(), s["panels"].end(), "RemoveGameWinPanel"), s["panels"].end());
  EXPECT_EQ(CountOverAttack(), 1);
}

}  // namespace
}  // namespace tr::test
