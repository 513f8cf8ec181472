// The settings dialog and the two result screens, played through the real game.
#include <algorithm>
#include <cmath>

#include "GameFixture.h"
#include "ads/AdManager.h"
#include "data/RemoveGamePrincess.h"
#include "platform/UI.h"
#include "screens/HintPanel.h"
#include "screens/RemoveGameMainPanel.h"
#include "screens/RemoveGamePanel.h"
#include "screens/RemoveGameOverPanel.h"
#include "screens/RemoveGameSettingPanel.h"
#include "screens/RemoveGameWinPanel.h"
#include "vocabulary/Messages.h"

namespace tr::test {
namespace {

// Drives the booted game with script lines given to Run and reads the outcome from State(), from
// the open panel objects or from the save data. The attempt count runs through many of these
// tests: StartGame adds one and a restart adds one, while opening a dialog or going back to the
// main screen adds none. Most checks come after a scripted frame or wait, so that closing panels
// and dealt boards have settled. The later tests call the result screens directly, first for their
// text format and then without any layout.
class ScreensTest : public GameTest {
 protected:
  nlohmann::json Panels() { return State()["panels"]; }
  bool IsOpen(const std::string& name) {
    auto p = Panels();
    return std::find(p.begin(), p.end(), name) != p.end();
  }
  float Volume() { return State()["music"]["volume"].get<float>(); }
  int Attempts(const char* princess = "0") { return State()["save"]["ChallengeNum"][princess].get<int>(); }
  // Looked up at each use instead of being kept, because a close or a new Boot can leave an older
  // pointer behind. It is null while the dialog is not open, so tests assert it before going
  // through it.
  RemoveGameSettingPanel* Settings() { return engine().panels().Get<RemoveGameSettingPanel>(); }
  // Puts the first free board piece into the slot bar, so that a restart has something to clear.
  void PickOne() {
    auto& list = gm()->PieceItemList;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->CanMove) {
        // The list is held by reference and the tap may change it, so the loop must end here and
        // not go on to the next index.
        TapTile(list[i]);
        // The wait gives the piece time to arrive: callers look at State()["slots"] right
        // afterwards and expect it to be filled.
        Run("wait 0.6");
        return;
      }
    // FAIL leaves only this helper. The calling test goes on, so a test that needs the piece has
    // to check the slots itself.
    FAIL() << "no free piece on the board";
  }
  // With no pets the debug key's battle is lost at once.
  void LoseWithoutPets() { Run("key k\nwait 0.5"); }
  // Uses EXPECT throughout, so one run reports each part of the board that a restart left behind
  // and not just the first.
  void ExpectFreshLevelOneBoard() {
    auto s = State();
    EXPECT_EQ(s["gameLevel"], 1);
    EXPECT_EQ(s["phase"], "Common");
    EXPECT_EQ(s["board"].size(), 18u);
    EXPECT_TRUE(s["slots"].empty());
    EXPECT_TRUE(s["held"].empty());
    EXPECT_TRUE(s["pets"].empty());
  }
};

// --- settings dialog

TEST_F(ScreensTest, RestartButtonOnlyWhenOpenedFromTheGameScreen) {
  Run("tap RemoveGameMainPanel/Setting_Button");
  ASSERT_NE(Settings(), nullptr);
  ASSERT_NE(Settings()->ReStart_Button, nullptr);
  EXPECT_FALSE(Settings()->ReStart_Button->node()->activeSelf());
  // A hidden button takes no tap: nothing restarts, no attempt is counted.
  Run("tap RemoveGameSettingPanel/ReStart_Button\nframes 1");
  EXPECT_TRUE(IsOpen("RemoveGameSettingPanel"));
  EXPECT_EQ(Attempts(), 0);
  Run("tap RemoveGameSettingPanel/Close_Button\nframes 1");

  StartGame();
  Run("tap RemoveGamePanel/Setting_Button");
  ASSERT_NE(Settings(), nullptr);
  EXPECT_TRUE(Settings()->ReStart_Button->node()->activeSelf());
}

TEST_F(ScreensTest, PanelDataOfAnotherTypeCountsAsOpenedFromTheGame) {
  // The game-over screen's data stands for a caller that hands over the wrong type. The dialog
  // must then show the restart button, just as it does when the game screen opens it.
  engine().panels().Open<RemoveGameSettingPanel>(UILevel::Common, std::make_shared<RemoveGameOverPanelData>());
  ASSERT_NE(Settings(), nullptr);
  EXPECT_TRUE(Settings()->ReStart_Button->node()->activeSelf());
}

TEST_F(ScreensTest, MusicSwitchFlipsLabelMarkAndVolumeAndSurvivesAProgramRestart) {
  Run("tap RemoveGameMainPanel/Setting_Button");
  ASSERT_NE(Settings(), nullptr);
  ASSERT_NE(Settings()->CloseMusic_Image, nullptr);
  // What one position of the switch must show. The saved flag is not listed because it is the
  // opposite of the mark: with the mark off, IsOpenMusic must be true.
  struct Expect {
    const char* label;
    bool mark;
    float volume;
  };
  const Expect on{"Open", false, 0.6f}, off{"Close", true, 0.f};
  auto check = [&](const Expect& e, int step) {
    // One snapshot serves the label, the volume and the saved flag, so they are compared as of the
    // same moment.
    auto s = State();
    EXPECT_EQ(s["texts"]["RemoveGameSettingPanel/Music_Text"], e.label) << "step " << step;
    EXPECT_EQ(Settings()->CloseMusic_Image->enabled, e.mark) << "step " << step;
    EXPECT_NEAR(s["music"]["volume"].get<float>(), e.volume, 1e-4) << "step " << step;
    EXPECT_EQ(s["save"]["IsOpenMusic"], !e.mark) << "step " << step;
  };
  check(on, 0);
  // The switch starts on, so odd steps turn it off: off after 1, on after 2, off after 3. The
  // number of taps must stay odd, since the program restart below has to find the music off.
  for (int step = 1; step <= 3; ++step) {
    Run("tap RemoveGameSettingPanel/Music_Button");
    check(step % 2 ? off : on, step);
  }
  // Off now. A new program start on the same save folder keeps it.
  Boot(seed_ + 1);
  // Checked before the dialog is opened, so the silence must come from the boot reading the save
  // and not from the dialog setting the volume.
  EXPECT_NEAR(Volume(), 0.f, 1e-4);
  Run("tap RemoveGameMainPanel/Setting_Button");
  ASSERT_NE(Settings(), nullptr);
  check(off, 4);
}

// Four taps walk the two switches through their combinations: both on, music off, both off (the
// one muted case), sound off alone, and back to both on. The expectations rely on both being on at
// the start.
TEST_F(ScreensTest, TheAdsAreSilentOnlyWhileTheMusicAndTheSoundEffectsAreBothOff) {
  Run("tap RemoveGameMainPanel/Setting_Button");
  ASSERT_NE(Settings(), nullptr);
  EXPECT_FALSE(AdManager::Instance().GetMuted());
  Run("tap RemoveGameSettingPanel/Music_Button");
  EXPECT_FALSE(AdManager::Instance().GetMuted()) << "the sound effects still play";
  Run("tap RemoveGameSettingPanel/Sound_Button");
  EXPECT_TRUE(AdManager::Instance().GetMuted());
  Run("tap RemoveGameSettingPanel/Music_Button");
  EXPECT_FALSE(AdManager::Instance().GetMuted());
  Run("tap RemoveGameSettingPanel/Sound_Button");  // as it was, for the tests after this one
}

TEST_F(ScreensTest, LabelShowsTheSavedSwitchWheneverTheDialogOpens) {
  // Opened and closed once first, so that the second opening has to show the changed value and
  // cannot pass on what the first one set up.
  Run("tap RemoveGameMainPanel/Setting_Button\ntap RemoveGameSettingPanel/Close_Button\nframes 1");
  // Switched while the dialog was closed.
  GameManager::Data()->ChangeMusic();
  Run("tap RemoveGameMainPanel/Setting_Button");
  EXPECT_EQ(State()["texts"]["RemoveGameSettingPanel/Music_Text"], "Close");
  EXPECT_TRUE(Settings()->CloseMusic_Image->enabled);
}

TEST_F(ScreensTest, DialogClosesByItsButtonAndByTheBackdropButNotByItsBody) {
  struct Case {
    const char* name;
    const char* line;
    bool closes;
  };
  // Each case starts from the main screen with the dialog closed. The last one also flips the
  // music, which no other case depends on.
  const Case cases[] = {
      {"close button", "tap RemoveGameSettingPanel/Close_Button", true},
      {"backdrop button", "tap RemoveGameSettingPanel/BlackBG_Button", true},
      {"tap beside the dialog", "tap-at 320 -600", true},
      {"tap above the dialog", "tap-at -200 560", true},
      {"tap on the dialog's empty body", "tap-at 0 -270", false},
      {"tap on the music button", "tap-at 0 180", false},
  };
  for (const auto& c : cases) {
    Run("tap RemoveGameMainPanel/Setting_Button");
    ASSERT_TRUE(IsOpen("RemoveGameSettingPanel")) << c.name;
    Run(std::string(c.line) + "\nframes 1");
    EXPECT_EQ(!IsOpen("RemoveGameSettingPanel"), c.closes) << c.name;
    // The tap that closes the dialog must not reach through and close the screen beneath it as
    // well.
    EXPECT_TRUE(IsOpen("RemoveGameMainPanel")) << c.name;
    // A dialog left open would lie over the main screen's settings button and spoil the next case.
    if (!c.closes) Run("tap RemoveGameSettingPanel/Close_Button\nframes 1");
  }
}

// Whatever lies over the game screen takes the player's taps meant for the tiles and buttons
// under it: a tap on a free tile, on the undo button or on the settings button presses nothing
// of the game screen.
TEST_F(ScreensTest, OverlaysKeepTapsFromTheGameScreenUnderThem) {
  struct Overlay {
    const char* name;
    const char* panel;
    std::function<void()> open;
  };
  const Overlay overlays[] = {
      {"settings dialog", "RemoveGameSettingPanel", [&] { Run("tap RemoveGamePanel/Setting_Button"); }},
      {"prop dialog", "GetPropPanel", [&] { Run("tap RemoveGamePanel/RemoveProp"); }},
      {"first-run hint", "HintPanel", [&] { engine().panels().Open<HintPanel>(UILevel::Common); }},
      {"rewarded video", "RewardedVideoPanel", [&] { Run("wait 3\ntap RemoveGamePanel/RemoveProp\ntap GetPropPanel/GetProp_Button\nwait 1"); }},
      {"game-over screen", "RemoveGameOverPanel", [&] { Run("key k\nwait 0.5"); }},
  };
  const char* targets[] = {"free tile", "RevocationProp", "Setting_Button"};
  for (const auto& o : overlays)
    for (const char* target : targets) {
      SCOPED_TRACE(std::string(o.name) + ", tap on " + target);
      // Each pair of overlay and target gets its own boot, 5 x 3 = 15 in all, so no open panel,
      // picked piece or added listener carries over to the next.
      Boot(4);  // its first video loads within 3 s
      StartGame();
      PickOne();
      o.open();
      ASSERT_TRUE(IsOpen(o.panel));
      Node* under = nullptr;
      if (std::string(target) == "free tile") {
        for (auto& r : gm()->PieceItemList)
          if (r->CanMove && !under) under = TileOf(r);
        if (!under) continue;  // the lost game cleared the board
      } else {
        // Searched from the game screen's own node, because the main screen has a Setting_Button
        // too.
        under = engine().panels().Get<RemoveGamePanel>()->node()->FindDeep(target);
      }
      ASSERT_TRUE(under && under->GetComponent<Button>());
      int pressed = 0;
      // Added only after the overlay is open: the settings case opens its dialog by tapping this
      // same button, and that press must not count. The listener refers to a local of this pass,
      // so nothing may press the button after the pass ends.
      under->GetComponent<Button>()->AddListener([&] { ++pressed; });
      TapAt(under);
      EXPECT_EQ(pressed, 0);
    }
}

TEST_F(ScreensTest, RestartFromTheDialogClosesItAndDealsAFreshLevelOneBoard) {
  StartGame();
  PickOne();
  // Without a filled slot the check for empty slots after the restart would prove nothing.
  ASSERT_FALSE(State()["slots"].empty());
  Run("tap RemoveGamePanel/Setting_Button\ntap RemoveGameSettingPanel/ReStart_Button\nframes 1");
  // Comparing the whole list shows both that the dialog has gone and that the restart did not open
  // a second game screen.
  EXPECT_EQ(Panels(), nlohmann::json::array({"RemoveGamePanel"}));
  ExpectFreshLevelOneBoard();
  EXPECT_EQ(Attempts(), 2);
}

TEST_F(ScreensTest, ExitClosesTheDialogAndAsksToQuit) {
  Run("tap RemoveGameMainPanel/Setting_Button");
  EXPECT_FALSE(engine().quitRequested());
  Run("tap RemoveGameSettingPanel/Exit_Button");
  // Quitting is only a request that the test reads. The engine still runs, so the panels and the
  // save can be looked at afterwards.
  EXPECT_TRUE(engine().quitRequested());
  EXPECT_FALSE(IsOpen("RemoveGameSettingPanel"));
  EXPECT_EQ(State()["save"]["IsOpenMusic"], true) << "quitting changes nothing in the record";
}

// --- result screens

TEST_F(ScreensTest, LossWithoutPetsShowsZeroLossAndTheAttemptsSoFar) {
  StartGame();
  LoseWithoutPets();
  ASSERT_TRUE(IsOpen("RemoveGameOverPanel"));
  auto texts = State()["texts"];
  // No pet fought, so the boss lost nothing, and the text still carries its minus sign and two
  // decimals.
  EXPECT_EQ(texts["RemoveGameOverPanel/Hp_Text"], "-0.00");
  EXPECT_EQ(texts["RemoveGameOverPanel/ChangeNum"], "Current Challenges:1");
  auto* over = engine().panels().Get<RemoveGameOverPanel>();
  ASSERT_NE(over->Princess_Cry, nullptr);
  EXPECT_TRUE(over->Princess_Cry->enabled);
  EXPECT_EQ(over->Princess_Cry->sprite, "Game/Princess_Cry/0");

  // Restart from the result screen: it goes, the game screen beneath deals level 1 again, and
  // the next loss counts the restart too.
  Run("tap RemoveGameOverPanel/Restart_Button\nframes 1");
  EXPECT_EQ(Panels(), nlohmann::json::array({"RemoveGamePanel"}));
  ExpectFreshLevelOneBoard();
  LoseWithoutPets();
  EXPECT_EQ(State()["texts"]["RemoveGameOverPanel/ChangeNum"], "Current Challenges:2");
}

TEST_F(ScreensTest, ReturnToMainClosesEveryScreenAndBuildsTheMainScreenAnew) {
  StartGame();
  LoseWithoutPets();
  ASSERT_TRUE(IsOpen("RemoveGameOverPanel"));
  // Another dialog open as well: it goes too. (Opened directly: the game-over screen keeps the
  // player's taps from the settings button under it.)
  auto settings = std::make_shared<RemoveGameSettingPanelData>();
  // The same data type the dialog expects, marked as not coming from the main screen.
  settings->IsMainPanel = false;
  engine().panels().Open<RemoveGameSettingPanel>(UILevel::Common, settings);
  Run("tap RemoveGameOverPanel/ReturnMain_Button\nframes 1");
  EXPECT_EQ(Panels(), nlohmann::json::array({"RemoveGameMainPanel"}));
  EXPECT_EQ(State()["music"]["clip"], "AudioClip/Fendle") << "the main screen's tune again";
  // The new main screen works: a start click counts the next attempt.
  StartGame();
  EXPECT_EQ(Panels(), nlohmann::json::array({"RemoveGamePanel"}));
  // One attempt for each StartGame. Returning to the main screen added none.
  EXPECT_EQ(Attempts(), 2);
}

TEST_F(ScreensTest, WinScreenButtonsRestartOrReturnToMain) {
  StartGame();
  PickOne();
  // Opened directly, without a won battle, so only the buttons are under test and no princess is
  // freed on the way.
  engine().panels().Open<RemoveGameWinPanel>(UILevel::Common);
  Run("tap RemoveGameWinPanel/Restart_Button\nframes 1");
  EXPECT_EQ(Panels(), nlohmann::json::array({"RemoveGamePanel"}));
  ExpectFreshLevelOneBoard();
  EXPECT_EQ(Attempts(), 2);

  // The restart closed the first win screen, so the second button needs a new one.
  engine().panels().Open<RemoveGameWinPanel>(UILevel::Common);
  Run("tap RemoveGameWinPanel/ReturnMain_Button\nframes 1");
  EXPECT_EQ(Panels(), nlohmann::json::array({"RemoveGameMainPanel"}));
}

TEST_F(ScreensTest, ResultScreensShowTheCurrentPrincessAndHideHerInFreePlay) {
  struct Case {
    RemoveGamePrincess princess;
    const char* sprite;  // null: hidden
  };
  const Case cases[] = {
      {RemoveGamePrincess::Binggan, "Game/Princess_Cry/0"},
      {RemoveGamePrincess::Luoli, "Game/Princess_Cry/2"},
      {RemoveGamePrincess::Monv, "Game/Princess_Cry/3"},
      {RemoveGamePrincess::Null, nullptr},
  };
  StartGame();
  for (const auto& c : cases) {
    // Set before both screens open, since they are checked straight after opening with no frame in
    // between.
    GameManager::Data()->LocalData.CurrentPrinvess = c.princess;
    const int number = static_cast<int>(c.princess);
    auto* win = engine().panels().Open<RemoveGameWinPanel>(UILevel::Common);
    auto* over = engine().panels().Open<RemoveGameOverPanel>(UILevel::Common);
    for (Image* img : {win->Princess_Cry, over->Princess_Cry}) {
      ASSERT_NE(img, nullptr);
      EXPECT_EQ(img->enabled, c.sprite != nullptr) << "princess " << number;
      // The sprite is compared only when one is expected; comparing a string with a null character
      // pointer is not allowed.
      if (c.sprite) {
        EXPECT_EQ(img->sprite, c.sprite) << "princess " << number;
      }
    }
    engine().panels().Close(win);
    engine().panels().Close(over);
    // Lets both closed screens go before the next princess opens them again.
    Run("frames 1");
  }
}

TEST_F(ScreensTest, FreePlayCountsTheAttemptsMadeSinceTheLastPrincessWasFreed) {
  GameData* data = GameManager::Data();
  data->LocalData.CurrentPrinvess = RemoveGamePrincess::Null;
  // The 9 is there to be ignored. If free play carried on from this princess's count, the first
  // loss would read 10 and not 1. Both values are set before StartGame because that call counts
  // the attempt.
  data->LocalData.ChallengeNum[RemoveGamePrincess::Monv] = 9;
  StartGame();
  LoseWithoutPets();
  EXPECT_EQ(State()["texts"]["RemoveGameOverPanel/ChangeNum"], "Current Challenges:1");
  Run("tap RemoveGameOverPanel/Restart_Button\nframes 1");
  LoseWithoutPets();
  EXPECT_EQ(State()["texts"]["RemoveGameOverPanel/ChangeNum"], "Current Challenges:2");
}

// The minus is part of the text, so a negative zero or a tiny negative value must not bring a
// second one: -0.004 gives "-0.00". Rounding may carry into a new digit, as 99.999 becomes
// "-100.00".
TEST(GameOverHpText, MinusAndExactlyTwoDecimals) {
  const std::pair<float, const char*> cases[] = {
      {0.f, "-0.00"},  {-0.f, "-0.00"},  {0.004f, "-0.00"},       {-0.004f, "-0.00"},
      {3.6f, "-3.60"}, {12.5f, "-12.50"}, {99.999f, "-100.00"}, {12345.678f, "-12345.68"},
  };
  for (auto [hp, text] : cases) EXPECT_EQ(RemoveGameOverPanel::HpText(hp), text) << hp;
}

// A layout that lacks the screens' nodes leaves their fields null; opening, switching and
// clicking must not crash.
template <class P>
void OpenOnABareNode(Engine& engine) {
  // The component is put on an empty node and its OnInit and OnOpen are called by hand, in that
  // order and with null data. The panel manager's Open is not used, so no layout comes with it.
  Node* n = engine.panels().LevelRoot(UILevel::Common)->CreateChild("Bare");
  auto* panel = n->AddComponent<P>();
  panel->OnInit(nullptr);
  panel->OnOpen(nullptr);
  n->Destroy();
}

TEST_F(ScreensTest, ScreensWithoutTheirLayoutNodesDoNotCrash) {
  OpenOnABareNode<RemoveGameSettingPanel>(engine());
  OpenOnABareNode<RemoveGameWinPanel>(engine());
  OpenOnABareNode<RemoveGameOverPanel>(engine());
  Node* n = engine().panels().LevelRoot(UILevel::Common)->CreateChild("Bare");
  auto* settings = n->AddComponent<RemoveGameSettingPanel>();
  settings->OnInit(nullptr);
  // Called directly because the bare node has no button to tap.
  settings->MusicButtonOnClick();
  // Taken before anything asks for State(), which would take the log lines itself and leave none
  // to search.
  auto log = Log::TakeCaptured();
  EXPECT_FALSE(GameManager::Data()->LocalData.IsOpenMusic) << "the switch still works without the dialog's nodes";
  Run("frames 1");
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& l) { return l.find("CloseMusic_Image") != std::string::npos; }))
      << "the missing node is reported";
}

}  // namespace
}  // namespace tr::test
