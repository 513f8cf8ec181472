// What desktop players expect: pause, Escape and back, the first-run hint, the same-frame tap.
#include "GameFixture.h"
#include "board/Piece.h"
#include "platform/Input.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "screens/DesktopControls.h"
#include "screens/ScreenActions.h"

namespace tr::test {
namespace {

class DesktopTest : public GameTest {
 protected:
  bool Open(const std::string& name) {
    auto panels = State()["panels"];
    return std::find(panels.begin(), panels.end(), name) != panels.end();
  }
};

TEST_F(DesktopTest, PauseStopsTheBattleClockAndResumesItExactly) {
  // Two identical games; one is paused for two seconds in the middle of its battle.
  StartGame();
  OnePetBattle();
  Run("wait 3.5");
  auto before = State();
  engine().SetPaused(true);
  Run("wait 2");
  auto paused = State();
  EXPECT_EQ(paused["time"], before["time"]);
  EXPECT_EQ(paused["pets"], before["pets"]);
  EXPECT_EQ(paused["boss"], before["boss"]);
  engine().SetPaused(false);
  Run("wait 1.5");
  auto resumed = State();

  Boot(seed_);  // the same seed on a fresh engine (the save now counts one attempt more)
  std::filesystem::remove(saveDir_ / "LocalData.json");
  Boot(seed_);
  StartGame();
  OnePetBattle();
  Run("wait 5");
  auto straight = State();
  for (const char* key : {"time", "pets", "boss", "phase", "board", "slots"}) EXPECT_EQ(resumed[key], straight[key]) << key;
}

TEST_F(DesktopTest, EscapeClosesTheTopmostDialogOrOpensTheSettings) {
  Run("key escape");
  EXPECT_TRUE(Open("RemoveGameSettingPanel")) << "the main screen opens the settings";
  EXPECT_FALSE(engine().panels().Find("RemoveGameSettingPanel")->node()->FindDeep("ReStart_Button")->activeSelf());
  Run("key escape");
  EXPECT_FALSE(Open("RemoveGameSettingPanel"));
  StartGame();
  Run("key escape");
  EXPECT_TRUE(Open("RemoveGameSettingPanel"));
  EXPECT_TRUE(engine().panels().Find("RemoveGameSettingPanel")->node()->FindDeep("ReStart_Button")->activeSelf());
  Run("key escape\ntap RemoveGamePanel/RemoveProp");
  EXPECT_TRUE(Open("GetPropPanel"));
  Run("key escape");
  EXPECT_FALSE(Open("GetPropPanel"));
  EXPECT_FALSE(State()["props"]["panelGetProp"].get<bool>()) << "declining grants nothing";
  // A result screen waits for its own buttons.
  Run("key k\nframes 2");
  ASSERT_TRUE(Open("RemoveGameOverPanel"));
  Run("key escape");
  EXPECT_TRUE(Open("RemoveGameOverPanel"));
  EXPECT_FALSE(Open("RemoveGameSettingPanel"));
}

TEST_F(DesktopTest, EscapeDuringTheVideoClosesItWithoutTheReward) {
  Boot(9);
  StartGame();
  Run("wait 3\ntap RemoveGamePanel/RemoveProp\ntap GetPropPanel/GetProp_Button\nwait 1");
  ASSERT_TRUE(Open("RewardedVideoPanel")) << State()["ads"].dump();
  Run("key escape\nwait 8");
  EXPECT_FALSE(Open("RewardedVideoPanel"));
  EXPECT_FALSE(State()["props"]["panelGetProp"].get<bool>());
}

TEST_F(DesktopTest, TappedTileMovesInTheSameFrame) {
  StartGame();
  auto& list = gm()->PieceItemList;
  size_t i = 0;
  while (!list[i]->CanMove) ++i;
  Node* node = nullptr;
  for (auto& c : gm()->MainArea.get()->children())
    if (c->GetComponent<Piece>()->PieceItem == list[i]) node = c.get();
  ASSERT_TRUE(node);
  Vec2 before = node->WorldPosition();
  // A real tap: through the input of one frame, at the tile's place on the canvas.
  Run("tap-at " + std::to_string(before.x) + " " + std::to_string(before.y));
  EXPECT_EQ(node->parent(), gm()->RemoveArea.get());
  EXPECT_NE(node->WorldPosition(), before) << "the flight starts in the frame of the tap";
  // On its way and in the tray it takes no tap; the one under it gets it.
  for (const char* moment : {"frames 3", "wait 1"}) {
    Run(moment);
    const Vec2 at = node->WorldPosition();
    EXPECT_NE(RaycastTop(engine().root(), at), node) << moment;
  }
}

class FirstRunTest : public GameTest {
 protected:
  FirstRunTest() { skipHint_ = false; }
};

TEST_F(FirstRunTest, HintShowsOnTheVeryFirstGameOnly) {
  StartGame();
  auto panels = State()["panels"];
  ASSERT_NE(std::find(panels.begin(), panels.end(), "HintPanel"), panels.end());
  Run("tap HintPanel/OK_Button\nframes 1");
  panels = State()["panels"];
  EXPECT_EQ(std::find(panels.begin(), panels.end(), "HintPanel"), panels.end());
  // A restart is not a first game; nor is the next start of the program.
  Run("tap RemoveGamePanel/Setting_Button\ntap RemoveGameSettingPanel/ReStart_Button\nframes 1");
  Boot(3);
  StartGame();
  panels = State()["panels"];
  EXPECT_EQ(std::find(panels.begin(), panels.end(), "HintPanel"), panels.end());
}

// The setting is read once a run; a save of it that failed leaves the file saying "not shown", and
// the next game of the same run believes the file.
TEST_F(FirstRunTest, TheNextGameOfTheRunShowsTheHintOnlyWhenItsSettingCouldNotBeSaved) {
  for (bool unwritable : {false, true}) {
    SCOPED_TRACE(unwritable ? "settings cannot be written" : "settings written");
    std::filesystem::remove_all(saveDir_ / "Settings.json");
    if (unwritable) std::filesystem::create_directory(saveDir_ / "Settings.json");  // a folder: no record replaces it
    Boot(3);
    auto hinted = [&] {
      auto panels = State()["panels"];
      return std::find(panels.begin(), panels.end(), "HintPanel") != panels.end();
    };
    StartGame();
    ASSERT_TRUE(hinted());
    Run("tap HintPanel/OK_Button\nframes 1");
    ReturnToMainScreen();  // the game given up, as from a result screen
    Run("frames 2");
    StartGame();
    EXPECT_EQ(hinted(), unwritable);
  }
}

}  // namespace
}  // namespace tr::test
