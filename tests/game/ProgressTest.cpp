// Progress a player can see: the boss's saved hit points and the attempts on the main screen, the
// game-over bar shrinking by the game's loss beside the rules' own texts, free play, and the
// sound-effects switch kept with the window's settings.
#include <fstream>

#include "GameFixture.h"
#include "SoundRecorder.h"
#include "battle/RemoveGamePet.h"
#include "platform/UI.h"
#include "screens/BossHpText.h"
#include "screens/RemoveGameOverPanel.h"
#include "screens/RemoveGameWinPanel.h"
#include "sound/SoundEffects.h"

namespace tr::test {
namespace {

class ProgressTest : public GameTest {
 protected:
  Node* Find(const char* panel, const char* name) {
    auto* p = engine().panels().Find(panel);
    return p ? p->node()->FindDeep(name) : nullptr;
  }
  float BarValue(const char* panel) { return Find(panel, "BossHp_Slider")->GetComponent<Slider>()->value(); }
  std::string Text(const std::string& key) { return State()["texts"].value(key, std::string("(none)")); }
  void WriteSave(const std::string& json) {
    std::ofstream(saveDir_ / "LocalData.json") << json;
    Boot(seed_);
  }
  // One pet, the debug key, and a battle lost with the level-1 boss at `bossHp` of 36.
  void LoseLevelOneWithTheBossAt(float bossHp) {
    OnePetBattle();
    Run("wait 3.1");
    gm()->Boss.get()->GetComponent<RemoveGamePet>()->Hp = bossHp;
    auto pets = gm()->PetObjList;
    for (auto& p : pets) engine().bus().Send(RemoveGameGetAttack{p, 1000.f});
    Run("frames 1");
  }
};

TEST_F(ProgressTest, AFreshMainScreenShowsTheFullBossNoAttemptsAndEmptyPortraits) {
  EXPECT_EQ(Text("RemoveGameMainPanel/BossHp_Text"), "550 / 550");
  EXPECT_EQ(Text("RemoveGameMainPanel/Attempts_Text"), "0");
  EXPECT_FLOAT_EQ(BarValue("RemoveGameMainPanel"), 1.f);
  EXPECT_TRUE(Find("RemoveGameMainPanel", "Cage")->activeSelf());
  EXPECT_FALSE(Find("RemoveGameMainPanel", "FreePlay_Badge")->activeSelf());
  for (const char* figure : {"Princess_tree", "Princess_Right", "Princess_Left", "Princess_Mid"}) {
    Node* f = Find("RemoveGameMainPanel", figure);
    EXPECT_FALSE(f->GetComponent<Image>()->enabled) << figure;
    EXPECT_TRUE(f->parent()->Find("Empty_Text")->activeSelf()) << figure << ": its frame waits for her";
  }
}

TEST_F(ProgressTest, ALostGameShrinksTheBarByItsLossAndTheMainScreenShowsWhatIsLeft) {
  StartGame();
  LoseLevelOneWithTheBossAt(0);
  ASSERT_NE(engine().panels().Find("RemoveGameOverPanel"), nullptr);
  // The rules' texts stay as they are; the figure they stand for comes beside them.
  EXPECT_EQ(Text("RemoveGameOverPanel/Hp_Text"), "-3.60");
  EXPECT_EQ(Text("RemoveGameOverPanel/ChangeNum"), "Current Challenges:1");
  EXPECT_EQ(Text("RemoveGameOverPanel/BossHpLeft_Text"), "550.00 / 550 HP left") << "it starts where this game began";
  EXPECT_FLOAT_EQ(BarValue("RemoveGameOverPanel"), 1.f);
  Run("wait " + std::to_string(RemoveGameOverPanel::kShrinkDelay + RemoveGameOverPanel::kShrinkSeconds / 2));
  const float halfway = BarValue("RemoveGameOverPanel");
  EXPECT_LT(halfway, 1.f);
  EXPECT_GT(halfway, 546.4f / 550.f);
  Run("wait 2");
  EXPECT_EQ(Text("RemoveGameOverPanel/BossHpLeft_Text"), "546.40 / 550 HP left");
  EXPECT_FLOAT_EQ(BarValue("RemoveGameOverPanel"), 546.4f / 550.f);
  EXPECT_FLOAT_EQ(Find("RemoveGameOverPanel", "Trail")->rect.anchorMax.x, 546.4f / 550.f) << "the trail of the loss follows";
  Run("tap RemoveGameOverPanel/ReturnMain_Button\nframes 1");
  EXPECT_EQ(Text("RemoveGameMainPanel/BossHp_Text"), "546.4 / 550");
  EXPECT_EQ(Text("RemoveGameMainPanel/Attempts_Text"), "1");
  EXPECT_FLOAT_EQ(BarValue("RemoveGameMainPanel"), 546.4f / 550.f);
}

TEST_F(ProgressTest, TheDefeatCardSaysWhatTheBattleDidAndItsBarRunsFromTheGamesStartToTheSave) {
  // The line over the rules' figure explains it: a tenth of what the boss is short of full.
  StartGame();
  LoseLevelOneWithTheBossAt(11.5f);
  EXPECT_EQ(Text("RemoveGameOverPanel/BossLost_Text"), "The boss ended 24.5 HP below full and heals all but a tenth:");
  EXPECT_EQ(Text("RemoveGameOverPanel/Hp_Text"), "-2.45");
  Run("wait 3");
  EXPECT_EQ(Text("RemoveGameOverPanel/BossHpLeft_Text"), "547.55 / 550 HP left");
  // A save near its floor: the rules' figure stays as they compute it, while the bar runs from
  // where the save stood at the start (2) to where it stops (1), and says why it stopped.
  WriteSave(R"({"PrincessesDic":{"0":false,"1":false,"2":false,"3":false},"CurrentPrinvess":0,
    "ChallengeNum":{"0":3,"1":0,"2":0,"3":0},"BossHp":2,"BossMaxHp":550,"IsOpenMusic":true})");
  StartGame();
  LoseLevelOneWithTheBossAt(0);
  EXPECT_EQ(Text("RemoveGameOverPanel/Hp_Text"), "-3.60");
  EXPECT_EQ(Text("RemoveGameOverPanel/BossHpLeft_Text"), "2.00 / 550 HP left");
  EXPECT_FLOAT_EQ(BarValue("RemoveGameOverPanel"), 2.f / 550.f);
  Run("wait 3");
  EXPECT_EQ(Text("RemoveGameOverPanel/BossHpLeft_Text"), "1.00 / 550 HP left, never below 1");
  EXPECT_FLOAT_EQ(BarValue("RemoveGameOverPanel"), 1.f / 550.f);
  // No battle, no damage: the tray filled before any pet.
  EXPECT_EQ(RemoveGameOverPanel::BattleDamageText(0), "The boss is unhurt:");
  EXPECT_EQ(RemoveGameOverPanel::BattleDamageText(36), "The boss ended 36 HP below full and heals all but a tenth:");
}

TEST_F(ProgressTest, MidwayTheMainScreenShowsTheFreedPrincessAndTheNextBoss) {
  WriteSave(R"({"PrincessesDic":{"0":true,"1":false,"2":false,"3":false},"CurrentPrinvess":1,
    "ChallengeNum":{"0":6,"1":4,"2":0,"3":0},"BossHp":561.5,"BossMaxHp":575,"IsOpenMusic":true})");
  EXPECT_EQ(Text("RemoveGameMainPanel/BossHp_Text"), "561.5 / 575");
  EXPECT_EQ(Text("RemoveGameMainPanel/Attempts_Text"), "4") << "the attempts for the princess held now";
  Node* first = Find("RemoveGameMainPanel", "Princess_tree");
  EXPECT_TRUE(first->GetComponent<Image>()->enabled);
  EXPECT_FALSE(first->parent()->Find("Empty_Text")->activeSelf());
  EXPECT_TRUE(Find("RemoveGameMainPanel", "Princess_Right")->parent()->Find("Empty_Text")->activeSelf());
}

TEST_F(ProgressTest, FreePlayShowsTheFreedPrincessesInsteadOfAnEmptyCage) {
  WriteSave(R"({"PrincessesDic":{"0":true,"1":true,"2":true,"3":true,"4":true},"CurrentPrinvess":4,
    "ChallengeNum":{"0":3,"1":5,"2":2,"3":7},"BossHp":650,"BossMaxHp":650,"IsOpenMusic":true})");
  EXPECT_FALSE(Find("RemoveGameMainPanel", "Cage")->activeSelf()) << "no frame, padlock or \"Help me!\" for nobody";
  EXPECT_TRUE(Find("RemoveGameMainPanel", "FreePlay_Badge")->activeSelf());
  EXPECT_EQ(Text("RemoveGameMainPanel/BossHp_Text"), "650 / 650");
  EXPECT_EQ(Text("RemoveGameMainPanel/Attempts_Text"), "0");
  StartGame();
  Run("key k\nframes 2");
  EXPECT_FALSE(Find("RemoveGameOverPanel", "Princess_Cry")->GetComponent<Image>()->enabled);
  EXPECT_TRUE(Find("RemoveGameOverPanel", "FreePlay_Group")->activeSelf());
  EXPECT_EQ(Text("RemoveGameOverPanel/Help_Text"), "The princesses cheer you on!");
  EXPECT_EQ(Text("RemoveGameOverPanel/BossHpLeft_Text"), "650.00 / 650 HP left");
  // A win frees nobody now: the freed princesses cheer in the circle instead.
  engine().panels().Open<RemoveGameWinPanel>(UILevel::Common);
  EXPECT_FALSE(Find("RemoveGameWinPanel", "Princess_Cry")->GetComponent<Image>()->enabled);
  EXPECT_TRUE(Find("RemoveGameWinPanel", "FreePlay_Group")->activeSelf());
  EXPECT_EQ(Text("RemoveGameWinPanel/Message_Text"), "The boss is beaten again!");
}

TEST(BossHpTextTest, FiguresForAPlayer) {
  struct Case {
    float hp, maxHp;
    const char *figures, *left;
    float fraction;
  } cases[] = {
      {550, 550, "550 / 550", "550.00 / 550 HP left", 1},
      {546.4f, 550, "546.4 / 550", "546.40 / 550 HP left", 546.4f / 550},
      {437.5f, 575, "437.5 / 575", "437.50 / 575 HP left", 437.5f / 575},
      {0.04f, 600, "0 / 600", "0.04 / 600 HP left", 0.04f / 600},
      {-7.5f, 550, "0 / 550", "0.00 / 550 HP left", 0},  // the saved figure has no floor; none is shown
      {10, 0, "10 / 0", "10.00 / 0 HP left", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BossHpFigures(c.hp, c.maxHp), c.figures) << c.hp;
    EXPECT_EQ(BossHpLeftText(c.hp, c.maxHp), c.left) << c.hp;
    EXPECT_FLOAT_EQ(BossHpFraction(c.hp, c.maxHp), c.fraction) << c.hp;
  }
}

TEST_F(ProgressTest, SoundEffectsHaveTheirOwnSwitchKeptWithTheWindowSettings) {
  SoundRecorder speaker;
  engine().SetAudioDevice(&speaker);
  Run("tap RemoveGameMainPanel/Setting_Button\nframes 1");
  EXPECT_EQ(Text("RemoveGameSettingPanel/Sound_Text"), "Open");
  Run("tap RemoveGameSettingPanel/Sound_Button\nframes 5");
  EXPECT_EQ(Text("RemoveGameSettingPanel/Sound_Text"), "Close");
  EXPECT_TRUE(Find("RemoveGameSettingPanel", "CloseSound_Image")->GetComponent<Image>()->enabled);
  EXPECT_EQ(Text("RemoveGameSettingPanel/Music_Text"), "Open") << "the music switch is another";
  speaker.count = 0;
  Run("tap RemoveGameSettingPanel/Close_Button\nframes 1");
  StartGame();
  EXPECT_EQ(speaker.count, 0) << "no click, no tap";
  EXPECT_TRUE(State()["save"]["IsOpenMusic"].get<bool>());
  engine().SetAudioDevice(nullptr);
  // A setting of this computer: in Settings.json, not in the progress record; and kept.
  std::ifstream settings(saveDir_ / "Settings.json");
  EXPECT_FALSE(nlohmann::json::parse(settings).value("soundEffects", true));
  EXPECT_FALSE(State()["save"].contains("soundEffects"));
  Boot(seed_);
  EXPECT_FALSE(SoundEffects::Enabled());
  Run("tap RemoveGameMainPanel/Setting_Button\nframes 1");
  EXPECT_EQ(Text("RemoveGameSettingPanel/Sound_Text"), "Close");
  Run("tap RemoveGameSettingPanel/Sound_Button\nframes 1");
  EXPECT_TRUE(SoundEffects::Enabled());
}

}  // namespace
}  // namespace tr::test
