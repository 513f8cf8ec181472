// A third level is a record of the levels table and a deal: a table of three levels played
// through the real game, from the first board to the freed princess.
#include <functional>

#include "GameFixture.h"
#include "battle/RemoveGamePet.h"
#include "data/GameLevels.h"
#include "platform/UI.h"

namespace tr::test {
namespace {

class ThreeLevelsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // The boot read the shipped table; this one replaces it for the test.
    std::string why;
    ASSERT_TRUE(GameLevels::Use(
        {
            {1, "Level1", "resources://Game/Boss/Boss1", 2, BossHpSource::Fresh, LevelWin::NextLevel},
            {2, "Level1", "resources://Game/Boss/Boss3", 3, BossHpSource::Fresh, LevelWin::NextLevel},
            {3, "Level2", "resources://Game/Boss/Boss2", 4, BossHpSource::Saved, LevelWin::FreePrincess},
        },
        &why))
        << why;
  }
  void TearDown() override {
    GameLevels::Reset();
    GameTest::TearDown();
  }
  RemoveGamePet* BossUnit() { return gm()->Boss.get()->GetComponent<RemoveGamePet>(); }
  std::string BossPicture() { return gm()->Boss.get()->GetComponent<Image>()->sprite; }
  void HitBoss(float damage) { engine().bus().Send(RemoveGameGetAttack{gm()->Boss, damage}); }
  // The text of the "Boss defeated!" banner's next level, wherever the banner lies.
  std::string BannerText() {
    std::function<Node*(Node*)> find = [&](Node* n) -> Node* {
      if (n->name == "Next_Text" && !n->IsDestroyPending()) return n;
      for (auto& c : n->children())
        if (Node* f = find(c.get())) return f;
      return nullptr;
    };
    for (Node* root : {engine().uiRoot(), engine().persistent()})
      if (Node* n = find(root))
        if (auto* t = n->GetComponent<Text>()) return t->text;
    return "";
  }
  bool Open(const char* panel) {
    auto s = State();
    return std::find(s["panels"].begin(), s["panels"].end(), panel) != s["panels"].end();
  }
  // One pet against the boss, and the boss beaten once the attack is under way.
  void BeatBoss(Pick pick = Pick::TopLayer) {
    OnePetBattle(16, pick);
    Run("wait 3.1");
    HitBoss(10000);
  }
};

TEST_F(ThreeLevelsTest, EachLevelDealsItsBoardAndBossAndTheLastFreesThePrincess) {
  StartGame();
  auto s = State();
  EXPECT_EQ(s["gameLevel"], 1);
  EXPECT_EQ(s["board"].size(), 18u);
  EXPECT_FLOAT_EQ(s["boss"]["hp"].get<float>(), 36.f);

  BeatBoss();
  Run("wait 0.6");
  s = State();
  ASSERT_EQ(s["gameLevel"], 2) << "a beaten level-1 boss leads on";
  EXPECT_EQ(s["panels"], nlohmann::json::array({"RemoveGamePanel"})) << "no result screen between levels";
  EXPECT_EQ(s["board"].size(), 18u) << "the level-1 deal again";
  EXPECT_TRUE(s["hard"].empty());
  EXPECT_EQ(s["boss"]["level"], 2);
  EXPECT_EQ(BossPicture(), "Game/Boss/Boss3") << "the record's picture (not in the art manifest: drawn as its stand-in)";
  EXPECT_FLOAT_EQ(BossUnit()->MaxHp, 54.f) << "18 x its boss level, full at the start";
  EXPECT_FLOAT_EQ(BossUnit()->Hp, 54.f);
  EXPECT_FLOAT_EQ(BossUnit()->Attack, 1.5f);
  EXPECT_FLOAT_EQ(BossUnit()->AttackSpeed, 0.3f);

  BeatBoss();
  Run("frames 12");
  EXPECT_EQ(BannerText(), "Level 3") << "the banner names the level the boss leads to";
  Run("wait 0.6");
  s = State();
  ASSERT_EQ(s["gameLevel"], 3) << "the middle level leads on as well";
  EXPECT_FALSE(Open("RemoveGameWinPanel"));
  EXPECT_EQ(s["hard"].size(), 24u) << "the level-2 deal";
  EXPECT_EQ(BossPicture(), "Game/Boss/Boss2");
  EXPECT_FLOAT_EQ(s["boss"]["hp"].get<float>(), 550.f) << "the saved boss";

  BeatBoss(Pick::AnyFree);
  Run("frames 1");
  s = State();
  ASSERT_TRUE(Open("RemoveGameWinPanel"));
  EXPECT_EQ(s["save"]["PrincessesDic"]["0"], true);
  EXPECT_EQ(s["save"]["CurrentPrinvess"], 1);
  EXPECT_EQ(s["phase"], "GameOver");
}

TEST_F(ThreeLevelsTest, LosingTheMiddleLevelTakesATenthOffTheSavedBoss) {
  StartGame();
  BeatBoss();
  Run("wait 0.6");
  ASSERT_EQ(State()["gameLevel"], 2);
  OnePetBattle();
  Run("wait 3.1");
  ASSERT_FALSE(gm()->PetItemList.empty());
  BossUnit()->Hp = 44;  // 10 of its 54 taken
  for (auto pets = gm()->PetObjList; auto& p : pets) engine().bus().Send(RemoveGameGetAttack{p, 1000.f});
  Run("frames 2");
  auto s = State();
  ASSERT_TRUE(Open("RemoveGameOverPanel"));
  EXPECT_EQ(s["texts"]["RemoveGameOverPanel/Hp_Text"], "-1.00");
  EXPECT_FLOAT_EQ(s["save"]["BossHp"].get<float>(), 549.f);

  // A restart begins at the first level with the props of a new game.
  Run("tap RemoveGameOverPanel/Restart_Button\nframes 1");
  s = State();
  EXPECT_EQ(s["gameLevel"], 1);
  EXPECT_FLOAT_EQ(s["boss"]["hp"].get<float>(), 36.f);
  EXPECT_EQ(BossPicture(), "Game/Boss/Boss1");
}

TEST_F(ThreeLevelsTest, ADealTheBoardDoesNotKnowGivesTheLevelOneBoardAndALogLine) {
  ASSERT_TRUE(GameLevels::Use({{1, "Spiral", "resources://Game/Boss/Boss2", 4, BossHpSource::Saved, LevelWin::FreePrincess}}));
  Log::TakeCaptured();
  StartGame();
  auto s = State();  // the state takes the log lines written since the last
  EXPECT_EQ(s["board"].size(), 18u);
  EXPECT_FLOAT_EQ(s["boss"]["hp"].get<float>(), 550.f);
  auto lines = s["log"].get<std::vector<std::string>>();
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.find("level 1: no deal named 'Spiral'") != std::string::npos; }),
            lines.end());
}

}  // namespace
}  // namespace tr::test
