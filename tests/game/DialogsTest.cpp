// Dialogs over a game, as a player meets them: a dialog that pops in takes a tap on a button at
// the button's own place from its first frame (never on a neighbour), and the settings opened
// over a game pause it, as the video does, until they close.
#include "GameFixture.h"
#include "battle/RemoveGamePet.h"
#include "platform/Input.h"
#include "platform/UI.h"
#include "vocabulary/Messages.h"

namespace tr::test {
namespace {

class DialogsTest : public GameTest {
 protected:
  bool IsOpen(const std::string& name) {
    auto panels = State()["panels"];
    return std::find(panels.begin(), panels.end(), name) != panels.end();
  }
  void HitBoss(float damage) { engine().bus().Send(RemoveGameGetAttack{gm()->Boss, damage}); }
  void PickFree(int n, int picture) {
    auto& list = gm()->PieceItemList;
    for (int picked = 0; picked < n; ++picked) {
      size_t i = 0;
      while (i < list.size() && !(list[i]->CanMove && list[i]->CanOnClick)) ++i;
      ASSERT_LT(i, list.size());
      list[i]->Image_Type = picture;
      Run("tap-piece board " + std::to_string(i));
    }
  }
  // Both levels won; the win screen has just opened, in the frame of the killing hit.
  void WinTheGame() {
    StartGame();
    PickFree(3, 16);
    Run("wait 0.6\nkey k\nwait 3.1");
    HitBoss(1000);
    Run("wait 0.6");
    ASSERT_EQ(gm()->GameLevel, 2);
    PickFree(3, 14);
    Run("wait 0.6\nkey k\nwait 3.1");
    HitBoss(10000);
    ASSERT_TRUE(IsOpen("RemoveGameWinPanel"));
  }
};

TEST_F(DialogsTest, WinScreenButtonsTakeTapsAtTheirOwnPlaceThroughoutThePopIn) {
  WinTheGame();
  Node* win = engine().panels().Find("RemoveGameWinPanel")->node();
  Node* dialog = win->Find("Dialog");
  auto* restart = win->FindDeep("Restart_Button")->GetComponent<Button>();
  auto* toMain = win->FindDeep("ReturnMain_Button")->GetComponent<Button>();
  // Where the buttons stand once the dialog has settled.
  const Vec3 popping = dialog->rect.localScale;
  ASSERT_LT(popping.x, 0.5f) << "the pop-in starts small";
  dialog->rect.localScale = {1, 1, 1};
  const Vec2 restartAt = restart->node()->WorldPosition(), mainAt = toMain->node()->WorldPosition();
  const float halfGap = (restartAt.y - mainAt.y) / 2;
  dialog->rect.localScale = popping;
  // Each button's middle, and its edge toward the other: the spot the shrunken dialog used to
  // hand to the neighbour.
  for (int frame = 0; frame < 20; ++frame) {
    Node* root = engine().root();
    EXPECT_EQ(ButtonAt(root, restartAt), restart) << "frame " << frame;
    EXPECT_EQ(ButtonAt(root, {restartAt.x, restartAt.y - halfGap * 0.6f}), restart) << "frame " << frame;
    EXPECT_EQ(ButtonAt(root, mainAt), toMain) << "frame " << frame;
    EXPECT_EQ(ButtonAt(root, {mainAt.x, mainAt.y + halfGap * 0.6f}), toMain) << "frame " << frame;
    Run("frames 1");
  }
  // A real tap in the middle of the pop-in (the frames that used to send the player away).
  ASSERT_LT(dialog->rect.localScale.x, 0.999f);
  Run("tap-at " + std::to_string(restartAt.x) + " " + std::to_string(restartAt.y - halfGap * 0.6f) + "\nframes 1");
  EXPECT_EQ(State()["panels"], nlohmann::json::array({"RemoveGamePanel"})) << "Play Again, not Main Menu";
  EXPECT_EQ(gm()->GameLevel, 1);
}

TEST_F(DialogsTest, SettingsOverARunningBattlePauseItUntilTheyClose) {
  StartGame();
  int hits = 0;
  Node* probe = engine().persistent()->CreateChild("Probe");
  engine().bus().Subscribe<RemoveGameGetAttack>(probe, [&](const RemoveGameGetAttack&) { ++hits; });
  OnePetBattle();
  Run("wait 3.5");  // the attack is under way
  Run("key escape\nframes 1");
  ASSERT_TRUE(IsOpen("RemoveGameSettingPanel"));
  auto* boss = gm()->Boss.get()->GetComponent<RemoveGamePet>();
  const float bossHp = boss->Hp;
  const int hitsBefore = hits;
  Run("wait 6");
  EXPECT_EQ(hits, hitsBefore) << "no shot lands behind the dialog";
  EXPECT_EQ(boss->Hp, bossHp);
  EXPECT_EQ(State()["phase"], "Battle");
  // The back key closes the dialog (the game's own keys are held with the game).
  Run("key escape\nframes 1");
  EXPECT_FALSE(IsOpen("RemoveGameSettingPanel"));
  EXPECT_FALSE(engine().holding());
  Run("wait 3");
  EXPECT_GT(hits, hitsBefore) << "the battle goes on where it stood";
  probe->Destroy();
}

TEST_F(DialogsTest, SettingsRestartDealsARunningGameAndTheMainScreensSettingsHoldNothing) {
  Run("tap RemoveGameMainPanel/Setting_Button\nframes 1");
  EXPECT_FALSE(engine().holding()) << "no game beneath";
  Run("tap RemoveGameSettingPanel/Close_Button\nframes 1");
  StartGame();
  Run("tap RemoveGamePanel/Setting_Button\nframes 1");
  ASSERT_TRUE(engine().holding());
  Run("tap RemoveGameSettingPanel/ReStart_Button\nframes 1");
  EXPECT_FALSE(engine().holding()) << "the new game is not held";
  EXPECT_EQ(State()["panels"], nlohmann::json::array({"RemoveGamePanel"}));
}

}  // namespace
}  // namespace tr::test
