// Earning the remove and shuffle props through the rewarded video, in the real game.
#include "GameFixture.h"
#include "ads/AdManager.h"
#include "ads/AdsConfig.h"
#include "platform/Routine.h"
#include "platform/Audio.h"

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

TEST_F(PropRewardTest, WithNoVideoReadyTheDialogSaysSoAndStaysOpen) {
  Boot(4);
  StartGame();  // the first video is still loading
  ASSERT_FALSE(State()["ads"]["videoLoaded"].get<bool>());
  Run("tap RemoveGamePanel/RemoveProp\ntap GetPropPanel/GetProp_Button\nframes 1");
  auto s = State();
  EXPECT_TRUE(Open("GetPropPanel")) << "nothing closes as if it had worked";
  EXPECT_FALSE(s["ads"]["overlay"].get<bool>());
  EXPECT_EQ(s["texts"]["GetPropPanel/Offer_Text"], "No video ready yet.");
  EXPECT_EQ(s["texts"]["GetPropPanel/Offer2_Text"], "Try again shortly.");
  // Shortly after, the same button plays the video.
  Run("wait 3\ntap GetPropPanel/GetProp_Button\nframes 1");
  EXPECT_FALSE(Open("GetPropPanel"));
  EXPECT_TRUE(State()["ads"]["overlay"].get<bool>());
}

// Offline for long, the ad layer gives the video up; a tap on a prop that needs it asks anew.
TEST_F(PropRewardTest, APropTapAsksAgainForAVideoThatWasGivenUp) {
  ASSERT_TRUE(SetAdsOverride("never"));
  Boot(4);
  StartGame();
  Run("wait 450");
  auto ads = State()["ads"];
  ASSERT_EQ(ads["videoReqFail"], 6) << ads;
  Log::TakeCaptured();
  Run("tap RemoveGamePanel/ShuffleProp");
  EXPECT_TRUE(Open("GetPropPanel"));
  EXPECT_EQ(State()["ads"]["videoReqFail"], 0) << "a fresh load is on its way";
  Run("wait 3");
  EXPECT_EQ(State()["ads"]["videoReqFail"], 1) << "and still failing, it backs off again";
  ClearAdsOverride();
}

// The game stands still under the video, as when the window is minimised; the video runs.
class HoldTest : public PropRewardTest {
 protected:
  struct Speaker : AudioDevice {
    void PlayMusic(const std::shared_ptr<AudioClip>&, float) override {}
    void StopMusic() override {}
    void SetMusicVolume(float) override {}
    void PlaySound(const std::shared_ptr<AudioClip>&, float) override {}
    void SetPaused(bool p) override { paused = p; }
    bool paused = false;
  };
  void TearDown() override {
    if (engine_) engine_->SetAudioDevice(nullptr);
    PropRewardTest::TearDown();
  }
  void Watch() {
    Run("tap RemoveGamePanel/RemoveProp\ntap GetPropPanel/GetProp_Button\nframes 1");
    ASSERT_TRUE(State()["ads"]["overlay"].get<bool>());
  }
  Speaker speaker_;
};

TEST_F(HoldTest, PuzzleTilesKeysAndSoundStandWhileTheVideoPlays) {
  StartAndWaitForAVideo();
  engine().SetAudioDevice(&speaker_);
  auto& list = gm()->PieceItemList;
  auto record = list.front();
  for (auto& r : list)
    if (r->CanMove) record = r;
  TapTile(record);  // in flight to the bar for 0.5 s
  Node* tile = gm()->RemoveObjList.front().get();
  Watch();
  const Vec2 stood = tile->WorldPosition();
  EXPECT_TRUE(speaker_.paused);
  Run("key k\nwait 2");
  EXPECT_EQ(State()["phase"], "Common") << "the debug key waits too";
  EXPECT_FLOAT_EQ(tile->WorldPosition().x, stood.x);
  EXPECT_FLOAT_EQ(tile->WorldPosition().y, stood.y);
  Run("wait 4");
  auto s = State();
  EXPECT_FALSE(s["ads"]["overlay"].get<bool>()) << "the video itself ran to its end";
  EXPECT_TRUE(s["props"]["panelGetProp"].get<bool>());
  EXPECT_FALSE(speaker_.paused);
  Run("wait 0.6");
  EXPECT_FLOAT_EQ(tile->rect.anchoredPosition.x, gm()->SlotPosition(0).x) << "the flight went on and ended";
}

TEST_F(HoldTest, BattleClockStandsWhileTheVideoPlays) {
  StartAndWaitForAVideo();
  int attacks = 0;
  Node* probe = engine().persistent()->CreateChild("Probe");
  engine().bus().Subscribe<RemoveGameStartAttack>(probe, [&](const RemoveGameStartAttack&) { ++attacks; });
  OnePetBattle(9, Pick::AnyFree);
  Run("wait 1");  // the attack is two seconds away
  ASSERT_EQ(State()["phase"], "Battle");
  ASSERT_EQ(attacks, 0);
  Watch();
  // The whole video, its reward and its close.
  for (int f = 0; f < 60 * 8 && State()["ads"]["overlay"].get<bool>(); ++f) Run("frames 1");
  EXPECT_FALSE(State()["ads"]["overlay"].get<bool>());
  EXPECT_EQ(attacks, 0) << "no battle went on beneath the video";
  EXPECT_FALSE(engine().panels().Find("RemoveGameOverPanel"));
  Run("wait 1.9");
  EXPECT_EQ(attacks, 0);
  Run("wait 0.2");
  EXPECT_EQ(attacks, 1) << "the three seconds of the battle start resume where they stood";
}

TEST_F(HoldTest, TheAdLayersOwnTimersRunOnUnderTheVideo) {
  StartAndWaitForAVideo();
  // A wait of the ad layer (its retries and back-off are such waits on its manager's node) and
  // one of the game, both started just before the video.
  bool adWaited = false, gameWaited = false;
  auto wait = [](bool& done) -> Routine {
    co_await WaitSeconds{1.0f};
    done = true;
  };
  StartRoutine(AdManager::Instance().node(), wait(adWaited));
  StartRoutine(gm()->node(), wait(gameWaited));
  Watch();
  Run("wait 1.2");
  ASSERT_TRUE(State()["ads"]["overlay"].get<bool>());
  EXPECT_TRUE(adWaited) << "the network's time does not stop for the game";
  EXPECT_FALSE(gameWaited) << "the game beneath is held";
}

}  // namespace
}  // namespace tr::test
