// The prop table: every row has its button, badge and mask on the game screen, and a tap on a
// prop's button acts exactly when the row's rule says it may (the state dump's "mayUse").
#include "GameFixture.h"
#include "core/PropTable.h"

namespace tr::test {
namespace {

// Both tests walk the rows of PropRules() in the running game: one looks up each row's nodes and
// flag, the other sets up a moment of play, compares the dumped verdict with one worked out from
// the row, then taps the button twice.
class PropTableTest : public GameTest {};

TEST_F(PropTableTest, EveryRowHasItsButtonBadgeAndMask) {
  StartGame();
  Node* screen = engine().panels().Find("RemoveGamePanel")->node();
  for (const PropRule& rule : PropRules()) {
    SCOPED_TRACE(std::string(rule.button));
    Node* button = screen->FindDeep(rule.button);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->Find(rule.badge));
    EXPECT_TRUE(button->Find("Mask"));
    // Compares addresses: the lookup must return the table's own row, not an equal copy.
    EXPECT_EQ(FindPropRule(rule.prop), &rule);
    EXPECT_TRUE(State()["props"][std::string(rule.flag)].get<bool>()) << "unused at a game start";
  }
}

TEST_F(PropTableTest, ATapActsExactlyWhenTheRowSaysItMay) {
  struct Moment {
    const char* name;
    bool pieceInBar, earned, battle;
  };
  // The battle moment is also earned and has a piece in the bar, so only the battle can refuse the
  // prop.
  const Moment moments[] = {
      {"start", false, false, false},           {"piece in bar", true, false, false},
      {"earned, empty bar", false, true, false}, {"earned, piece in bar", true, true, false},
      {"earned, in battle", true, true, true},
  };
  for (const PropRule& rule : PropRules())
    for (const Moment& m : moments) {
      SCOPED_TRACE(std::string(rule.button) + ", " + m.name);
      // A fresh boot for each pair, since a used prop or an earned reward would spoil the next
      // case.
      Boot(seed_);
      StartGame();
      if (m.pieceInBar) {
        auto& list = gm()->PieceItemList;
        auto it = std::find_if(list.begin(), list.end(), [](const PieceItemPtr& r) { return r->CanMove; });
        ASSERT_NE(it, list.end());
        // The wait outlasts the piece's half-second flight to the bar.
        Run("tap-piece board " + std::to_string(it - list.begin()) + "\nwait 0.6");
      }
      if (m.earned) engine().bus().Send(RemoveGameGetProp{});
      if (m.battle) Run("key k\nframes 1");
      auto before = State()["props"];
      const bool may = before["mayUse"][std::string(rule.button)].get<bool>();
      // For example, the free RevocationProp needs a piece: refused at "start", allowed at "piece
      // in bar" without earning.
      const bool expected = (rule.cost == PropCost::Free || m.earned) && !m.battle && (m.pieceInBar || !rule.needsPieceInBar);
      EXPECT_EQ(may, expected);
      Run("tap RemoveGamePanel/" + std::string(rule.button) + "\nframes 1");
      // The flag is true while the prop is unused, so an allowed tap turns it false and a refused
      // one leaves it true.
      EXPECT_EQ(State()["props"][std::string(rule.flag)].get<bool>(), !may) << "used exactly when it may be";
      Run("tap RemoveGamePanel/" + std::string(rule.button) + "\nframes 1");
      EXPECT_FALSE(State()["props"]["mayUse"][std::string(rule.button)].get<bool>()) << "never twice in a game";
    }
}

}  // namespace
}  // namespace tr::test
