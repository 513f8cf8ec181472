// How the puzzle answers the player, played through the real game: the lift and landing of a
// pick, the blocked answer of a covered tile, the triple's burst and combo count, the tray's
// warning from 6 of 7, "Tray full!", the reason of a loss, and which sounds duck the music.
// None of it may change the rules: the tests check the state stays what the rules make it.
#include <cmath>

#include "GameFixture.h"
#include "SoundRecorder.h"
#include "board/Piece.h"
#include "board/TileFeel.h"
#include "platform/Audio.h"
#include "platform/ParticleBurst.h"
#include "platform/RisingText.h"
#include "screens/RemoveGameOverPanel.h"
#include "screens/RemoveGamePanel.h"
#include "screens/TrayWarning.h"

namespace tr::test {
namespace {

class PuzzleFeelTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    sounds_.checkDucks = true;
    engine().SetAudioDevice(&sounds_);
    StartGame();
    sounds_.Take();
  }
  void TearDown() override {
    engine().SetAudioDevice(nullptr);
    GameTest::TearDown();
  }
  int BoardIndex(int x, int y, int z) {
    auto& list = gm()->PieceItemList;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->x == x && list[i]->y == y && list[i]->z == z) return static_cast<int>(i);
    return -1;
  }
  Node* BoardNode(int x, int y, int z) {
    int i = BoardIndex(x, y, z);
    if (i < 0) return nullptr;
    for (auto& c : gm()->MainArea.get()->children())
      if (c->GetComponent<Piece>()->PieceItem == gm()->PieceItemList[static_cast<size_t>(i)]) return c.get();
    return nullptr;
  }
  void Pick(int x, int y, int z) {
    int i = BoardIndex(x, y, z);
    ASSERT_GE(i, 0);
    Run("tap-piece board " + std::to_string(i));
  }
  // The nine free layer-2 pieces get these pictures, in the order (x, y) = (-1,-1), (-1,0), ...
  void SetTopPictures(const std::vector<int>& pictures) {
    size_t k = 0;
    for (int x = -1; x <= 1; ++x)
      for (int y = -1; y <= 1; ++y)
        if (k < pictures.size()) gm()->PieceItemList[static_cast<size_t>(BoardIndex(x, y, 2))]->Image_Type = pictures[k++];
  }
  void PickTop(int k) { Pick(-1 + k / 3, -1 + k % 3, 2); }
  TrayWarning* Warning() {
    Node* tray = engine().panels().Find("RemoveGamePanel")->node()->FindDeep("Tray");
    return tray ? tray->GetComponent<TrayWarning>() : nullptr;
  }
  template <class T>
  std::vector<Node*> EffectsOf() {
    std::vector<Node*> out;
    for (auto& c : gm()->EffectArea.get()->children())
      if (c->GetComponent<T>() && !c->IsDestroyPending()) out.push_back(c.get());
    return out;
  }
  std::vector<std::string> ComboTexts() {
    std::vector<std::string> out;
    for (Node* n : EffectsOf<RisingText>()) out.push_back(n->GetComponent<Text>()->text);
    return out;
  }

  SoundRecorder sounds_;
};

TEST_F(PuzzleFeelTest, APickedTileLiftsAtOnceAndLandsWithABounceBackToItsSize) {
  Node* tile = BoardNode(-1, -1, 2);
  Pick(-1, -1, 2);
  Run("frames 1");
  EXPECT_GT(tile->rect.localScale.x, 1.05f) << "lifted in the frame of the tap";
  EXPECT_EQ(tile->GetComponent<Button>()->pressedFrame, 0u) << "a lifted tile shows no pressed shade";
  Run("wait 0.5\nframes 3");
  EXPECT_FLOAT_EQ(tile->rect.anchoredPosition.x, gm()->SlotPosition(0).x) << "the rules' flight is untouched";
  EXPECT_NE(tile->rect.localScale.x, tile->rect.localScale.y) << "squashed on landing";
  Run("wait 0.3");
  EXPECT_EQ(tile->rect.localScale, (Vec3{1, 1, 1}));
}

// The same answer however the tap comes: a player's tap on the strip of the covered tile that
// shows, or the runner's tap-piece.
TEST_F(PuzzleFeelTest, ACoveredTileWigglesAndSoundsBlockedAndNothingElseChanges) {
  for (bool byRunner : {false, true}) {
    SCOPED_TRACE(byRunner ? "tap-piece" : "tap-at");
    Node* covered = BoardNode(0, 0, 1);
    ASSERT_TRUE(covered);
    const Color face = covered->GetComponent<Image>()->color;
    if (byRunner) {
      Run("tap-piece board " + std::to_string(BoardIndex(0, 0, 1)) + "\nframes 1");
    } else {
      const Vec2 p = covered->WorldPosition() + Vec2{0, 30};  // above the tile that covers it
      Run("tap-at " + std::to_string(p.x) + " " + std::to_string(p.y));
    }
    Run("frames 3");
    EXPECT_GT(std::fabs(covered->rect.localEulerAngles.z), 1.f);
    EXPECT_NE(covered->GetComponent<Image>()->color, face) << "it blushes";
    EXPECT_EQ(sounds_.Take(), (std::vector<std::string>{"blocked"}));
    Run("wait 0.4");
    EXPECT_EQ(covered->rect.localEulerAngles.z, 0.f);
    EXPECT_EQ(covered->GetComponent<Image>()->color, face);
    auto s = State();
    EXPECT_TRUE(s["slots"].empty());
    EXPECT_TRUE(gm()->PieceItemList[static_cast<size_t>(BoardIndex(0, 0, 1))]->CanOnClick);
  }
  // A free tile is picked, not refused.
  Pick(0, 0, 2);
  EXPECT_EQ(sounds_.Take(), (std::vector<std::string>{"tap"}));
}

TEST_F(PuzzleFeelTest, ATripleGathersAndBurstsAndTriplesInQuickSuccessionCountACombo) {
  SetTopPictures({0, 0, 0, 1, 1, 1, 2, 2, 2});
  for (int k = 0; k < 3; ++k) PickTop(k);
  Run("wait 0.5\nframes 2");
  EXPECT_EQ(EffectsOf<Piece>().size(), 0u);
  size_t ghosts = 0;
  for (auto& c : gm()->EffectArea.get()->children()) ghosts += c->name == "TripleGhost" && !c->IsDestroyPending();
  EXPECT_EQ(ghosts, 3u) << "copies of the three tiles gather";
  EXPECT_EQ(gm()->RemoveArea.get()->ChildCount(), 0u) << "the rules' tiles are gone at the landing";
  Run("wait 0.15");
  ASSERT_EQ(EffectsOf<ParticleBurst>().size(), 1u);
  EXPECT_GT(EffectsOf<ParticleBurst>()[0]->ChildCount(), 20u);
  EXPECT_TRUE(ComboTexts().empty()) << "a first triple is no combo";
  EXPECT_EQ(sounds_.Count("pop"), 1);

  for (int k = 3; k < 6; ++k) PickTop(k);  // the next triple within the combo's time
  Run("wait 0.7");
  EXPECT_EQ(ComboTexts(), (std::vector<std::string>{"Combo x2"}));

  Run("wait " + std::to_string(TileFeel::kComboSeconds + 0.5));
  for (int k = 6; k < 9; ++k) PickTop(k);
  Run("wait 0.7");
  EXPECT_TRUE(ComboTexts().empty()) << "too long after the last: the count starts again";
  EXPECT_EQ(gm()->PetItemList.size(), 3u);
}

TEST_F(PuzzleFeelTest, ACombosNextCountReplacesTheOneStillRising) {
  SetTopPictures({0, 0, 0, 1, 1, 1, 2, 2, 2});
  for (int k = 0; k < 9; ++k) {
    PickTop(k);
    Run("wait 0.2");
  }
  Run("wait 0.7");
  // (Counted from the first of these triples: "x3" on its own, after whatever came before.)
  auto texts = ComboTexts();
  ASSERT_EQ(texts.size(), 1u) << "never two counts over each other";
  EXPECT_TRUE(texts[0].starts_with("Combo x"));
}

TEST_F(PuzzleFeelTest, FromSixOfSevenTheTrayPulsesToAHeartbeatUntilASlotFrees) {
  SetTopPictures({0, 1, 2, 3, 4, 5, 6, 7, 8});
  for (int k = 0; k < 5; ++k) PickTop(k);
  Run("frames 1");
  ASSERT_NE(Warning(), nullptr);
  EXPECT_FALSE(Warning()->warning());
  PickTop(5);
  Run("frames 1");
  EXPECT_TRUE(Warning()->warning()) << "in the frame of the sixth pick";
  EXPECT_EQ(sounds_.Count("heartbeat"), 1);
  Run("wait " + std::to_string(TrayWarning::kBeatSeconds + 0.05));
  EXPECT_EQ(sounds_.Count("heartbeat"), 2);
  EXPECT_EQ(State()["phase"], "Common") << "only a warning";
  Run("tap RemoveGamePanel/RevocationProp\nframes 1");  // the undo frees a slot
  EXPECT_FALSE(Warning()->warning());
  sounds_.Take();
  Run("wait 2");
  EXPECT_EQ(sounds_.Count("heartbeat"), 0);
}

TEST_F(PuzzleFeelTest, AFullTrayShowsTrayFullAndTheLastTileLandsBeforeTheGameOverScreenComesIn) {
  SetTopPictures({0, 1, 2, 3, 4, 5, 6, 7, 8});
  for (int k = 0; k < 6; ++k) PickTop(k);
  Run("wait 0.6");
  Node* screen = engine().panels().Find("RemoveGamePanel")->node();
  Node* banner = screen->FindDeep("TrayFull");
  ASSERT_TRUE(banner);
  EXPECT_FALSE(banner->activeSelf());
  sounds_.Take();
  PickTop(6);  // the seventh: no pet yet, so the game is lost at once
  Run("frames 1");
  EXPECT_TRUE(Warning()->full());
  EXPECT_TRUE(banner->activeSelf());
  EXPECT_EQ(banner->FindDeep("TrayFull_Text")->GetComponent<Text>()->text, "Tray full!");
  EXPECT_EQ(sounds_.Count("full"), 1);
  // By the rules the screen is open and the board swept in that frame...
  auto* over = dynamic_cast<RemoveGameOverPanel*>(engine().panels().Find("RemoveGameOverPanel"));
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->Reason_Text->text, "The tray filled up!");
  EXPECT_EQ(over->Hp_Text->text, "-0.00") << "the rules' text stays";
  EXPECT_TRUE(State()["board"].empty());
  EXPECT_TRUE(State()["slots"].empty());
  // ...while the player still sees the board, the seventh tile flying on to its slot.
  EXPECT_FALSE(over->entered());
  auto* panel = engine().panels().Get<RemoveGamePanel>();
  auto layers = panel->lastMoment().Layers();
  ASSERT_EQ(layers.size(), 4u);
  Node* tray = nullptr;
  for (Node* l : layers)
    if (l->name == "RemoveArea_LastMoment") tray = l;
  ASSERT_TRUE(tray);
  ASSERT_EQ(tray->ChildCount(), 7u);
  EXPECT_EQ(sounds_.Count("lose"), 0);
  Run("tap RemoveGameOverPanel/Restart_Button\nframes 1");
  EXPECT_NE(engine().panels().Find("RemoveGameOverPanel"), nullptr) << "no tap acts before the screen is in";
  Run("wait 0.4");
  EXPECT_FLOAT_EQ(tray->GetChild(6)->rect.anchoredPosition.x, gm()->SlotPosition(6).x) << "it landed";
  EXPECT_FALSE(over->entered());
  Run("wait 0.7");
  EXPECT_TRUE(over->entered());
  EXPECT_EQ(sounds_.Count("lose"), 1) << "the sting comes with the screen";
  EXPECT_FALSE(engine().music().playing()) << "the music stops under it";
  // The next game clears the moment and plays the music again.
  Run("wait 0.5\ntap RemoveGameOverPanel/Restart_Button\nframes 1");
  EXPECT_TRUE(panel->lastMoment().Layers().empty());
  EXPECT_TRUE(engine().music().playing());
}

TEST_F(PuzzleFeelTest, EachPropSoundsItsOwnAnswerAndDucksTheMusic) {
  SetTopPictures({0, 1, 2, 3, 4, 5, 6, 7, 8});
  PickTop(0);
  PickTop(1);
  Run("wait 0.6");
  engine().bus().Send(RemoveGameGetProp{});  // as the video's reward does
  sounds_.Take();
  sounds_.ducked.clear();
  for (const char* prop : {"RevocationProp", "RemoveProp", "ShuffleProp"}) Run(std::string("tap RemoveGamePanel/") + prop + "\nwait 0.6");
  for (const char* name : {"undo", "remove", "shuffle"}) {
    EXPECT_EQ(sounds_.Count(name), 1) << name;
    EXPECT_NE(std::find(sounds_.ducked.begin(), sounds_.ducked.end(), name), sounds_.ducked.end()) << name;
  }
  EXPECT_EQ(sounds_.Count("click"), 0) << "no click beside them";
  // A prop that cannot be used now (used already) clicks as a button does.
  sounds_.Take();
  Run("tap RemoveGamePanel/ShuffleProp\nframes 1");
  EXPECT_EQ(sounds_.Take(), (std::vector<std::string>{"click"}));
}

TEST_F(PuzzleFeelTest, ALossWithoutAFullTraySaysWhetherAPetEverFought) {
  Run("key k\nframes 1");  // the debug key: a battle without pets, lost at once
  auto* over = dynamic_cast<RemoveGameOverPanel*>(engine().panels().Find("RemoveGameOverPanel"));
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->Reason_Text->text, "No pet joined the battle!");
  EXPECT_FALSE(Warning()->full());
  // A pet that fought and fell.
  Run("tap RemoveGameOverPanel/Restart_Button\nframes 1");
  OnePetBattle();
  Run("wait 3.1");
  auto pets = gm()->PetObjList;
  for (auto& p : pets) engine().bus().Send(RemoveGameGetAttack{p, 1000.f});
  Run("frames 1");
  over = dynamic_cast<RemoveGameOverPanel*>(engine().panels().Find("RemoveGameOverPanel"));
  ASSERT_NE(over, nullptr);
  EXPECT_EQ(over->Reason_Text->text, "Your pets fell in battle!");
}

TEST_F(PuzzleFeelTest, TheTrayGlowLiesUnderTheHoldingRow) {
  // Drawn in child order: the glow before the holding row never tints its tiles.
  Node* screen = engine().panels().Find("RemoveGamePanel")->node();
  const size_t glow = screen->Find("TrayGlow")->SiblingIndex();
  EXPECT_LT(glow, screen->Find("Holding_Guide")->SiblingIndex());
  EXPECT_LT(glow, screen->Find("PropRemoveArea")->SiblingIndex());
  EXPECT_LT(glow, screen->Find("Tray")->SiblingIndex());
}

TEST_F(PuzzleFeelTest, ThePlayersAnswersDuckTheMusicAndTheBattlesShotsDoNot) {
  SetTopPictures({0, 0, 0, 1, 2, 3, 4, 5, 6});
  for (int k = 0; k < 3; ++k) PickTop(k);
  Run("wait 0.8");
  Run("tap-piece board " + std::to_string(BoardIndex(0, 0, 1)) + "\nframes 1");
  for (const char* name : {"tap", "land", "triple", "pop", "blocked"})
    EXPECT_NE(std::find(sounds_.ducked.begin(), sounds_.ducked.end(), name), sounds_.ducked.end()) << name;
  sounds_.ducked.clear();
  Run("key k\nwait 5");  // the pet and the boss shoot
  EXPECT_GT(sounds_.Count("shot") + sounds_.Count("hit"), 0);
  for (const std::string& d : sounds_.ducked) EXPECT_TRUE(d != "shot" && d != "hit") << d;
}

}  // namespace
}  // namespace tr::test
