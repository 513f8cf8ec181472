// Earning the remove and shuffle props through the rewarded video, in the real game.
#include "GameFixture.h"

namespace tr::test {
namespace {

class PropRewardTest : public GameTest {
 protected:
  bool Open(const std::string& name) {
    auto panels = State()["panels"];
    return std::find(panels.begin(), panels.end(), name) != panels.end();
  }
  bool BadgeShown(const char* name) {
    Node* n = engine().panels().Find("RemoveGamePanel")->node()->FindDeep(name);
    return n && n->activeSelf();
  }
  // The stand-in answers ad loads after a short delay; let the first video load.
  void StartAndWaitForAVideo() {
    Boot(4);
    StartGame();
    Run("wait 3");
    ASSERT_TRUE(State()["ads"]["videoLoaded"].get<bool>());
  }
};

TEST_F(PropRewardTest, WatchingToTheEndUnlocksBothPropsAndShowsBothBadges) {
  StartAndWaitForAVideo();
  Run("tap RemoveGamePanel/ShuffleProp");
  ASSERT_TRUE(Open("GetPropPanel"));
  Run("tap GetPropPanel/GetProp_Button\nframes 1");
  EXPECT_FALSE(Open("GetPropPanel")) << "the dialog closes at once";
  EXPECT_TRUE(State()["ads"]["overlay"].get<bool>());
  EXPECT_FALSE(State()["props"]["panelGetProp"].get<bool>()) << "nothing before the end of the video";
  Run("wait 8");
  auto s = State();
  EXPECT_FALSE(s["ads"]["overlay"].get<bool>());
  EXPECT_TRUE(s["props"]["panelGetProp"].get<bool>());
  EXPECT_TRUE(s["props"]["getProp"].get<bool>());
  EXPECT_TRUE(BadgeShown("RemovePropNum"));
  EXPECT_TRUE(BadgeShown("ShufflePropNum"));
  // Now the shuffle acts instead of asking again.
  Run("tap RemoveGamePanel/ShuffleProp");
  EXPECT_FALSE(Open("GetPropPanel"));
  EXPECT_FALSE(State()["props"]["canUseShuffleProp"].get<bool>());
}

TEST_F(PropRewardTest, ClosingTheVideoEarlyOrDecliningGrantsNothing) {
  StartAndWaitForAVideo();
  for (const char* decline : {"GetPropPanel/NO_Button", "GetPropPanel/Close_Button"}) {
    Run("tap RemoveGamePanel/RemoveProp");
    ASSERT_TRUE(Open("GetPropPanel"));
    Run(std::string("tap ") + decline + "\nframes 1");
    EXPECT_FALSE(Open("GetPropPanel"));
    EXPECT_FALSE(State()["props"]["panelGetProp"].get<bool>()) << decline;
  }
  Run("tap RemoveGamePanel/RemoveProp\ntap GetPropPanel/GetProp_Button\nwait 1");
  ASSERT_TRUE(Open("RewardedVideoPanel"));
  Run("tap RewardedVideoPanel/Close_Button\nwait 8");
  EXPECT_FALSE(Open("RewardedVideoPanel"));
  EXPECT_FALSE(State()["props"]["panelGetProp"].get<bool>());
  EXPECT_FALSE(BadgeShown("RemovePropNum"));
}

}  // namespace
}  // namespace tr::test
