// What the battle shows over the rules: the arena that grows into the idle board, the units' bars,
// flashes, numbers and the boss's shake, and the show of a beaten boss, which must leave the
// rules' timing of the change to level 2 and of the win screen as it is.
#include "GameFixture.h"
#include "battle/RemoveGamePet.h"
#include "board/Piece.h"
#include "platform/ColorFlash.h"
#include "platform/EventBus.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/RisingText.h"
#include "platform/Shake.h"
#include "screens/BattleStage.h"
#include "screens/BossDefeatShow.h"
#include "screens/BossHpLabel.h"
#include "screens/HitFeedback.h"
#include "screens/UnitHealthBars.h"

namespace tr::test {
namespace {

class BattleFeelTest : public GameTest {
 protected:
  Node* Screen() { return engine().panels().Find("RemoveGamePanel")->node(); }
  Node* Hud() { return Screen()->FindDeep("BattleHud"); }
  BattleStage* Stage() { return Screen()->FindDeep("Strip")->GetComponent<BattleStage>(); }
  Node* BossNode() { return gm()->Boss.get(); }
  RemoveGamePet* BossUnit() { return BossNode()->GetComponent<RemoveGamePet>(); }
  void HitBoss(float damage) { engine().bus().Send(RemoveGameGetAttack{gm()->Boss, damage}); }
  std::vector<Node*> Numbers() {
    std::vector<Node*> out;
    for (auto& c : Hud()->children())
      if (c->GetComponent<RisingText>() && !c->IsDestroyPending()) out.push_back(c.get());
    return out;
  }
  // Taps `n` of the first free tiles of the board, all given picture `picture`.
  void PickFree(int n, int picture) {
    auto& list = gm()->PieceItemList;
    for (int picked = 0; picked < n;) {
      size_t i = 0;
      while (i < list.size() && !(list[i]->CanMove && list[i]->CanOnClick)) ++i;
      ASSERT_LT(i, list.size());
      list[i]->Image_Type = picture;
      Run("tap-piece board " + std::to_string(i));
      ++picked;
    }
  }
  // One triple, then the debug key: a battle with one level-1 pet, attacking 3 s later.
  void BattleWithOnePet() {
    PickFree(3, 16);
    Run("wait 0.6\nkey k");
    ASSERT_EQ(gm()->PetItemList.size(), 1u);
  }
  // Frames until `done` holds, at most `limit`.
  template <class F>
  int FramesUntil(F done, int limit = 200) {
    for (int f = 1; f <= limit; ++f) {
      Run("frames 1");
      if (done()) return f;
    }
    return -1;
  }
};

TEST_F(BattleFeelTest, ArenaGrowsForTheBattleMovingOnlyTheAreasAndComesBackForTheNextGame) {
  StartGame();
  Node* area = gm()->BattleArea.get();
  Node* fx = gm()->EffectArea.get();
  const float puzzleScale = area->rect.localScale.y;
  PickFree(3, 16);
  Run("wait 0.6");
  auto petBefore = State()["pets"][0];
  // Something of the puzzle still showing in the effect overlay (a combo count over the tray)
  // stays where it is on the screen while the overlay moves with the arena.
  NodeRef callout = RisingText::Spawn(fx, {0, -470}, "Combo x2", 40, {1, 1, 1, 1}, {0, 0, 0, 1});
  Run("key k\nwait 0.5");
  ASSERT_TRUE(callout);
  EXPECT_NEAR(callout->WorldPosition().x, 0, 1e-3);
  EXPECT_GT(callout->WorldPosition().y, -470);
  EXPECT_LT(callout->WorldPosition().y, -470 + callout->GetComponent<RisingText>()->rise + 1e-3);
  EXPECT_FLOAT_EQ(Stage()->progress(), 1);
  EXPECT_GT(area->rect.localScale.y, puzzleScale);
  EXPECT_GT(Screen()->FindDeep("Strip")->rect.sizeDelta.y, 600) << "over the board's area";
  // The effect overlay stays laid over the battle area; the pet keeps its rect position.
  EXPECT_EQ(fx->rect.anchoredPosition, area->rect.anchoredPosition);
  EXPECT_EQ(fx->rect.localScale, area->rect.localScale);
  auto petAfter = State()["pets"][0];
  EXPECT_EQ(petAfter["x"], petBefore["x"]);
  EXPECT_EQ(petAfter["y"], petBefore["y"]);
  // Once it shows, its shadow is where the arena puts it: under the pet where the pet stands now.
  Run("wait 1.5");
  Node* shadowLayer = Screen()->FindDeep("UnitShadows");
  ASSERT_TRUE(shadowLayer);
  ASSERT_EQ(shadowLayer->ChildCount(), 1u);
  Node* pet = gm()->PetObjList.at(0).get();
  Node* shadow = shadowLayer->GetChild(0);
  EXPECT_NEAR(shadow->WorldPosition().x, pet->WorldPosition().x, 0.5f);
  EXPECT_LT(shadow->WorldPosition().y, pet->WorldPosition().y);
  EXPECT_GT(shadow->WorldPosition().y, pet->WorldPosition().y - 100 * area->rect.localScale.y);
  EXPECT_FALSE(gm()->MainArea.get()->culled()) << "the debug key's board can still be played: it stays in sight";

  Run("tap RemoveGamePanel/Setting_Button\ntap RemoveGameSettingPanel/ReStart_Button\nwait 0.4");
  EXPECT_FLOAT_EQ(Stage()->progress(), 0);
  EXPECT_FLOAT_EQ(area->rect.localScale.y, puzzleScale);
}

TEST_F(BattleFeelTest, FailedPuzzleHidesItsLockedTilesUnderTheArenaUntilTheNextGame) {
  StartGame();
  PickFree(3, 16);
  Run("wait 0.6");
  for (int k = 0; k < 7; ++k) PickFree(1, k);  // seven pictures: the tray fills
  ASSERT_EQ(State()["phase"], "Battle");
  Run("frames 1");
  EXPECT_TRUE(gm()->MainArea.get()->culled());
  EXPECT_FALSE(gm()->RemoveArea.get()->culled()) << "the full tray stays in sight";
  Run("wait 3.2");
  for (auto& p : gm()->PetObjList) engine().bus().Send(RemoveGameGetAttack{p, 100.f});
  Run("frames 1\ntap RemoveGameOverPanel/Restart_Button\nframes 1");
  EXPECT_FALSE(gm()->MainArea.get()->culled());
}

TEST_F(BattleFeelTest, PetBarsFollowTheirHitPointsAndGoWithThePetAndTheBattle) {
  StartGame();
  PickFree(3, 16);
  PickFree(3, 15);
  Run("wait 0.6");
  auto* bars = Screen()->FindDeep("UnitBars")->GetComponent<UnitHealthBars>();
  Node* pet = gm()->PetObjList[0].get();
  Node* other = gm()->PetObjList[1].get();
  Run("wait 0.5");  // the pets' summon effects are over
  EXPECT_EQ(bars->BarOf(pet), nullptr) << "no bars in the puzzle";
  Run("key k\nframes 1");
  Node* bar = bars->BarOf(pet);
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->GetComponent<Slider>()->value(), 1);
  EXPECT_LT(bar->WorldPosition().y, pet->WorldPosition().y) << "under the pet's feet";
  EXPECT_NEAR(bar->WorldPosition().x, pet->WorldPosition().x, 1e-3);

  engine().bus().Send(RemoveGameGetAttack{pet, 0.25f});  // a level-1 pet has 1 hit point
  Run("frames 1");
  EXPECT_FLOAT_EQ(bar->GetComponent<Slider>()->value(), 0.75f);
  engine().bus().Send(RemoveGameGetAttack{other, 5.f});
  Run("frames 1");
  EXPECT_EQ(bars->BarOf(other), nullptr) << "a fallen pet's bar goes with it";
  EXPECT_NE(bars->BarOf(pet), nullptr);
  engine().bus().Send(RemoveGameGetAttack{pet, 5.f});  // the last pet: the battle is lost
  EXPECT_EQ(bars->BarOf(pet), nullptr) << "gone in the frame the battle ends";
}

TEST_F(BattleFeelTest, HitFlashesTheUnitRaisesItsNumberAndShakesTheBoss) {
  StartGame();
  BattleWithOnePet();
  Node* pet = gm()->PetObjList[0].get();
  Run("frames 2");
  const float bossX = BossNode()->rect.anchoredPosition.x;
  auto* label = Screen()->FindDeep("BossHp_Text")->GetComponent<Text>();
  EXPECT_EQ(label->text, "36 / 36");

  HitBoss(0.5f);
  EXPECT_EQ(label->text, "35.5 / 36") << "in the frame of the hit";
  EXPECT_TRUE(BossNode()->GetComponent<ColorFlash>()->flashing());
  EXPECT_TRUE(BossNode()->GetComponent<Shake>()->shaking());
  auto numbers = Numbers();
  ASSERT_EQ(numbers.size(), 1u);
  EXPECT_EQ(numbers[0]->GetComponent<Text>()->text, "-0.5");
  EXPECT_GT(numbers[0]->WorldPosition().y, BossNode()->WorldPosition().y) << "over the boss's head";

  HitBoss(0.5f);  // close behind the first: added up in its number
  ASSERT_EQ(Numbers().size(), 1u);
  EXPECT_EQ(numbers[0]->GetComponent<Text>()->text, "-1");
  engine().bus().Send(RemoveGameGetAttack{pet, 0.5f});
  EXPECT_TRUE(pet->GetComponent<RemoveGamePet>()->Pet_Image->node()->GetComponent<ColorFlash>()->flashing());
  EXPECT_EQ(Numbers().size(), 2u) << "the pet's number is its own";

  Run("wait 1");
  EXPECT_TRUE(Numbers().empty()) << "the numbers rise and go";
  EXPECT_FLOAT_EQ(BossNode()->rect.anchoredPosition.x, bossX) << "the shake ends where the boss stood";
  EXPECT_EQ(BossNode()->GetComponent<Image>()->color, (Color{1, 1, 1, 1}));

  HitBoss(100);  // the killing blow still shows its number; the late shots after it show none
  EXPECT_EQ(Numbers().size(), 1u);
  HitBoss(0.5f);
  EXPECT_EQ(Numbers().size(), 1u);
  EXPECT_EQ(label->text, "0 / 36");
}

TEST_F(BattleFeelTest, DamageNumbersNeverRunTogether) {
  StartGame();
  BattleWithOnePet();
  NodeRef pet = gm()->PetObjList[0];
  Run("frames 2");
  // Half a text's width (digits of DejaVu Sans Bold, at least 0.6 of the size, at its scale now).
  auto halfWidth = [](Node* n) {
    auto* t = n->GetComponent<Text>();
    return 0.6f * t->fontSize * static_cast<float>(t->text.size()) * std::fabs(n->rect.localScale.x) / 2;
  };
  // A steady fire on the boss, each hit past the add-up time, and the pet hit meanwhile; looked
  // at every frame: no two numbers closer than a small gap on the same line ("-3-1").
  int runTogether = 0;
  std::string example;
  for (int k = 0; k < 12; ++k) {
    HitBoss(3 + k % 2);
    if (k % 3 == 0 && pet) engine().bus().Send(RemoveGameGetAttack{pet, 0.1f});  // it stays up
    for (int f = 0; f < 18; ++f) {
      Run("frames 1");
      auto numbers = Numbers();
      for (size_t i = 0; i < numbers.size(); ++i)
        for (size_t j = i + 1; j < numbers.size(); ++j) {
          const Vec2 a = numbers[i]->WorldPosition(), b = numbers[j]->WorldPosition();
          const float gap = 6;
          if (std::fabs(a.x - b.x) < halfWidth(numbers[i]) + halfWidth(numbers[j]) + gap && std::fabs(a.y - b.y) < 26) {
            ++runTogether;
            example = numbers[i]->GetComponent<Text>()->text + numbers[j]->GetComponent<Text>()->text + " at " + std::to_string(a.x) + "," + std::to_string(a.y) + " / " + std::to_string(b.x) + "," + std::to_string(b.y) + " k" + std::to_string(k) + " f" + std::to_string(f);
          }
        }
    }
  }
  EXPECT_EQ(runTogether, 0) << "frames with two numbers read as one, such as " << example;
}

TEST_F(BattleFeelTest, APilesBarsStandInAColumnNoneOverAnotherAndThePetsStayPut) {
  StartGame();
  PickFree(3, 16);
  PickFree(3, 14);
  PickFree(3, 12);
  Run("wait 0.6");
  ASSERT_EQ(gm()->PetObjList.size(), 3u);
  // Three pets the rules put in one spot, nearly.
  const Vec2 spot{120, -40};
  for (size_t i = 0; i < 3; ++i) gm()->PetObjList[i].get()->rect.anchoredPosition = spot + Vec2{6.f * i, -5.f * i};
  Run("key k\nwait 3.2");
  auto* bars = Hud()->parent()->FindDeep("UnitBars")->GetComponent<UnitHealthBars>();
  std::vector<Node*> shown;
  for (auto& p : gm()->PetObjList) {
    EXPECT_NEAR(p.get()->rect.anchoredPosition.x, spot.x, 13) << "the pets stay where they were put";
    if (Node* b = bars->BarOf(p.get())) shown.push_back(b);
  }
  ASSERT_EQ(shown.size(), 3u);
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const Vec2 a = shown[i]->rect.anchoredPosition, b = shown[j]->rect.anchoredPosition;
      EXPECT_FLOAT_EQ(a.x, b.x) << "one column";
      EXPECT_GE(std::fabs(a.y - b.y), shown[i]->rect.sizeDelta.y) << "none over another";
    }
}

TEST_F(BattleFeelTest, BossDefeatedShowSpansTheChangeToLevelTwoWhichKeepsItsHalfSecond) {
  StartGame();
  BattleWithOnePet();
  Run("wait 3.1");
  auto* show = Hud()->GetComponent<BossDefeatShow>();
  HitBoss(1000);
  ASSERT_FALSE(show->ShowNodes().empty()) << "the boss falls in the frame it is beaten";
  EXPECT_NE(Hud()->FindDeep("FallenBoss"), nullptr);
  EXPECT_NE(Hud()->FindDeep("BossDefeatBanner"), nullptr);
  EXPECT_FALSE(State()["boss"]["visible"].get<bool>()) << "the rules hide the boss's own picture at once";

  // The rules' half second: level 2 is dealt on the 30th frame after the boss fell, not later.
  ASSERT_EQ(Screen()->FindDeep("UnitShadows")->ChildCount(), 1u);
  const int frames = FramesUntil([&] { return gm()->GameLevel == 2; });
  EXPECT_EQ(frames, 30);
  EXPECT_EQ(Screen()->FindDeep("UnitShadows")->ChildCount(), 0u) << "the shadows went with the pets, in the same frame";
  EXPECT_FLOAT_EQ(Stage()->progress(), 0) << "the arena folded back above the board before it was dealt";
  auto s = State();
  EXPECT_EQ(s["phase"], "Common");
  EXPECT_EQ(s["panels"], nlohmann::json::array({"RemoveGamePanel"}));
  Node* banner = Hud()->FindDeep("BossDefeatBanner");
  ASSERT_NE(banner, nullptr) << "laid over the change";

  // The new board is playable under the show: a player's tap on a free tile picks it (once the
  // tiles have taken their places, on their first frame).
  Run("frames 1");
  Node* tile = nullptr;
  for (auto& c : gm()->MainArea.get()->children())
    if (auto* piece = c->GetComponent<Piece>(); piece && piece->PieceItem->CanMove) tile = c.get();
  ASSERT_NE(tile, nullptr);
  const Vec2 at = tile->WorldPosition();
  Run("tap-at " + std::to_string(at.x) + " " + std::to_string(at.y));
  EXPECT_EQ(State()["slots"].size(), 1u);

  Run("wait 2");
  EXPECT_TRUE(show->ShowNodes().empty()) << "the show is over";
}

TEST_F(BattleFeelTest, WonGameOpensTheWinScreenAtOnceWithItsCelebrationAndItsButtonsWork) {
  StartGame();
  BattleWithOnePet();
  Run("wait 3.1");
  HitBoss(1000);
  Run("wait 0.6");
  ASSERT_EQ(gm()->GameLevel, 2);
  PickFree(3, 14);
  Run("wait 0.6\nkey k\nwait 3.1");
  HitBoss(10000);
  // In the same call, as the rules have it: the win screen is open and the progress advanced.
  auto s = State();
  ASSERT_NE(std::find(s["panels"].begin(), s["panels"].end(), "RemoveGameWinPanel"), s["panels"].end());
  EXPECT_EQ(s["save"]["CurrentPrinvess"], 1);
  Node* win = engine().panels().Find("RemoveGameWinPanel")->node();
  EXPECT_NE(win->Find("Celebration"), nullptr);
  EXPECT_NE(Hud()->FindDeep("FallenBoss"), nullptr) << "falling behind the win screen";
  EXPECT_EQ(Hud()->FindDeep("BossDefeatBanner"), nullptr) << "the banner is level 1's";
  Run("frames 1\ntap RemoveGameWinPanel/Restart_Button\nframes 1");
  EXPECT_EQ(State()["panels"], nlohmann::json::array({"RemoveGamePanel"}));
  EXPECT_EQ(gm()->GameLevel, 1);
  EXPECT_TRUE(Hud()->GetComponent<BossDefeatShow>()->ShowNodes().empty()) << "a new game starts clean";
}

TEST_F(BattleFeelTest, BossHitPointsReadToATenthRoundedUpAndDamageReadsShortest) {
  struct Case {
    float hp, maxHp;
    const char* text;
  } cases[] = {{36, 36, "36 / 36"},         {35.5f, 36, "35.5 / 36"}, {546.36f, 550, "546.4 / 550"},
               {0.3f, 36, "0.3 / 36"},      {1e-5f, 36, "0.1 / 36"},  {-0.5f, 36, "0 / 36"},
               {575, 575, "575 / 575"},     {10, 0, ""}};
  for (auto& c : cases) EXPECT_EQ(BossHpLabel::Format(c.hp, c.maxHp), c.text) << c.hp << " of " << c.maxHp;
  EXPECT_EQ(HitFeedback::Amount(0.5f), "0.5");
  EXPECT_EQ(HitFeedback::Amount(1), "1");
  EXPECT_EQ(HitFeedback::Amount(2), "2");
  EXPECT_EQ(HitFeedback::Amount(1.5f), "1.5");
}

}  // namespace
}  // namespace tr::test
