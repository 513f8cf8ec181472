// Once all four princesses are free the game goes on as free play.
#include <fstream>

#include "GameFixture.h"
#include "platform/EventBus.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/UI.h"

namespace tr::test {
namespace {

class FreePlayTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    std::ofstream(saveDir_ / "LocalData.json") << R"({"PrincessesDic":{"0":true,"1":true,"2":true,"3":true,"4":true},
      "CurrentPrinvess":4,"ChallengeNum":{"0":3,"1":5,"2":2,"3":7},"BossHp":650,"BossMaxHp":650,"IsOpenMusic":true})";
    Boot(5);
  }
  Image* MainImage(const char* name) {
    return engine().panels().Find("RemoveGameMainPanel")->node()->FindDeep(name)->GetComponent<Image>();
  }
};

TEST_F(FreePlayTest, MainScreenShowsEveryPrincessFreeAndTheGameGoesOn) {
  for (const char* figure : {"Princess_tree", "Princess_Left", "Princess_Right", "Princess_Mid"})
    EXPECT_TRUE(MainImage(figure)->enabled) << figure;
  EXPECT_FALSE(MainImage("Princess_Cry")->enabled);
  EXPECT_EQ(State()["texts"]["RemoveGameMainPanel/Progress_Text"], "All four princesses are free!");
  StartGame();
  auto s = State();
  EXPECT_EQ(s["save"]["ChallengeNum"]["4"], 1) << "attempts count under the Null entry";
  EXPECT_EQ(s["save"]["ChallengeNum"]["3"], 7);
  EXPECT_EQ(s["board"].size(), 18u);
  // A loss shows the free-play count; the picture of the captive princess is hidden.
  Run("key k\nframes 2");
  s = State();
  EXPECT_EQ(s["texts"]["RemoveGameOverPanel/ChangeNum"], "Current Challenges:1");
  auto* cry = engine().panels().Find("RemoveGameOverPanel")->node()->FindDeep("Princess_Cry")->GetComponent<Image>();
  EXPECT_FALSE(cry->enabled);
  // Level 2 of free play is fought against the 650-hit-point boss.
  gm()->ClearData();
  engine().bus().Send(RemoveGameStartGame{2});
  EXPECT_FLOAT_EQ(State()["boss"]["maxHp"].get<float>(), 650.f);
}

}  // namespace
}  // namespace tr::test
