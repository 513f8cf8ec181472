// The stand-in AdMob client behind the real ad layer: delays, fill, and the rewarded-video overlay.
#include "AdsTestFixture.h"
#include "ads/RewardedVideoPanel.h"
#include "ads/StandInAdMobClient.h"
#include "platform/Input.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/UI.h"

namespace adtest {
namespace {

// Fixture whose tests call SetupStandIn first and then move time on with RunFor, so each
// expectation sits just before or just after a configured moment. LoadAndShow fits only a set-up
// with full fill and a load delay of at most about 2 s.
class StandInTest : public AdsTest {
 protected:
  // The game's set-up with the stand-in client, its settings adjusted for the test.
  void SetupStandIn(float fillRate, float loadDelay) {
    // Captured by copy, since the factory outlives this call and its arguments. The config is
    // copied too, so the settings not touched here keep the game's own values.
    tr::SetAdMobClientFactory([=](const tr::AdsConfig& config) {
      tr::AdsConfig c = config;
      c.fillRate = fillRate;
      c.loadDelay = loadDelay;
      c.rewardSeconds = 5;
      c.closeDelay = 0.5f;
      return std::make_unique<tr::admob::StandInAdMobClient>(c, tr::AdManager::Instance().node());
    });
    tr::GameAdHelper::Setup(false);
    Drain();
  }
  // Null when no overlay is open, which the tests use to tell that it has closed.
  tr::RewardedVideoPanel* Overlay() { return engine->panels().Get<tr::RewardedVideoPanel>(); }
  // The video loaded, shown; returns the overlay.
  tr::RewardedVideoPanel* LoadAndShow(int& rewards) {
    // Just past the 2 s load delay that the callers configure.
    RunFor(2.1);
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which this function
    // cannot do. Callers check the returned pointer instead.
    EXPECT_TRUE(Unit().IsVideoLoaded());
    tr::GameAdHelper::ShowRewardVideo([&rewards] { ++rewards; });
    return Overlay();
  }
};

TEST_F(StandInTest, WatchedVideoRewardsThenClosesAndTheNextOneLoads) {
  SetupStandIn(1, 2);
  // 1.9 s falls short of the 2 s delay; the 0.2 s that follow bring the total to 2.1 s and the
  // load is done.
  RunFor(1.9);
  EXPECT_FALSE(Unit().IsVideoLoaded());
  RunFor(0.2);
  ASSERT_TRUE(Unit().IsVideoLoaded());
  EXPECT_TRUE(Unit().IsBannerLoaded());
  EXPECT_TRUE(Unit().IsInterstitalLoaded());

  int rewards = 0;
  tr::GameAdHelper::ShowRewardVideo([&] { ++rewards; });
  tr::RewardedVideoPanel* panel = Overlay();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->node()->parent(), engine->panels().LevelRoot(tr::UILevel::Top));
  ASSERT_NE(panel->Countdown_Text, nullptr);
  EXPECT_EQ(panel->Countdown_Text->text, "Reward in 5");
  EXPECT_NE(Find("Video Open: admob"), npos);

  // With 4.9 of the 5 s gone, 0.1 s is left and the text still says 1: the remaining time is
  // rounded up, and the reward is not paid early.
  RunFor(4.9);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(panel->Countdown_Text->text, "Reward in 1");
  // At 5.1 s the reward is paid, but the overlay stays for the close delay of 0.5 s. The next 0.6
  // s reach 5.7 s, past the closing time of about 5.5 s.
  RunFor(0.2);
  EXPECT_EQ(rewards, 1);
  ASSERT_EQ(Overlay(), panel);  // still up for a moment
  RunFor(0.6);
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_EQ(rewards, 1);
  size_t completed = Find("Video Completed: admob");
  ASSERT_NE(completed, npos);
  // Find gives a position in the log, so the smaller one was written first.
  EXPECT_LT(completed, Find("Video Closed: admob"));

  // The close asked for the next video at once; it is there after the delay.
  RunFor(2.1);
  EXPECT_TRUE(Unit().IsVideoLoaded());
  EXPECT_EQ(rewards, 1);
}

TEST_F(StandInTest, ClosingEarlyEarnsNothing) {
  SetupStandIn(1, 2);
  int rewards = 0;
  tr::RewardedVideoPanel* panel = LoadAndShow(rewards);
  ASSERT_NE(panel, nullptr);
  // Only 2 of the 5 s are watched before the close button is pressed.
  RunFor(2);
  ASSERT_NE(panel->Close_Button, nullptr);
  EXPECT_TRUE(tr::PressButton(panel->Close_Button));
  Frames(1);
  EXPECT_EQ(Overlay(), nullptr);
  // Runs well past the moment the reward would have been due, so a countdown still going after the
  // close would show up here.
  RunFor(10);
  EXPECT_EQ(rewards, 0);
  EXPECT_NE(Find("Video Closed: admob"), npos);
  EXPECT_EQ(Find("Video Completed: admob"), npos);
}

TEST_F(StandInTest, OverlayTakesEveryTapButItsCloseButton) {
  SetupStandIn(1, 2);
  // A button of the game under the overlay, covering the whole canvas.
  tr::Node* under = engine->panels().LevelRoot(tr::UILevel::Common)->CreateChild("Under");
  // Anchors on opposite corners with no size delta stretch the node to its parent's size.
  under->rect.anchorMin = {0, 0};
  under->rect.anchorMax = {1, 1};
  under->rect.sizeDelta = {0, 0};
  under->AddComponent<tr::Image>();
  int underTaps = 0;
  under->AddComponent<tr::Button>()->AddListener([&] { ++underTaps; });

  int rewards = 0;
  tr::RewardedVideoPanel* panel = LoadAndShow(rewards);
  ASSERT_NE(panel, nullptr);
  // The centre and two far corners: each point may hit nothing or the close button, but not the
  // game's button lying underneath.
  for (tr::Vec2 p : {tr::Vec2{0, 0}, tr::Vec2{-340, -620}, tr::Vec2{340, 620}}) {
    tr::Button* hit = tr::ButtonAt(engine->root(), p);
    EXPECT_TRUE(hit == nullptr || hit == panel->Close_Button) << p.x << "," << p.y;
  }
  engine->input().taps.push_back({0, 0});
  Frames(1);
  EXPECT_EQ(underTaps, 0);

  // Read before the tap, as the panel and its button are gone afterwards.
  tr::Vec2 close = panel->Close_Button->node()->WorldPosition();
  EXPECT_EQ(tr::ButtonAt(engine->root(), close), panel->Close_Button);
  engine->input().taps.push_back(close);
  Frames(2);
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_EQ(underTaps, 0);
  EXPECT_EQ(rewards, 0);
}

TEST_F(StandInTest, UnfilledLoadsFailWithTheConfiguredMessageAndRetry) {
  SetupStandIn(0, 1);
  // A fill of 0 makes each load fail, here after the 1 s delay. All three formats are expected to
  // report it.
  RunFor(1.1);
  EXPECT_NE(Find("Video Failed: admob msg:No fill"), npos);
  EXPECT_NE(Find("Interstitial Failed: admob msg:No fill"), npos);
  EXPECT_NE(Find("Banner Failed: admob msg:No fill"), npos);
  int rewards = 0;
  // With no video loaded, the request opens no overlay.
  tr::GameAdHelper::ShowRewardVideo([&] { ++rewards; });
  EXPECT_EQ(Overlay(), nullptr);
  RunFor(22);  // the 20 s retry, and its 1 s load
  // The first failure comes at about 1 s, the retry starts at about 21 s and fails at about 22 s.
  // The clock stands at about 23 s, too early for a third.
  EXPECT_EQ(Count("Video Failed: admob msg:No fill"), 2u);
}

TEST_F(StandInTest, PartialFillReplaysWithTheSameSeed) {
  // Each call starts a new engine with the given seed, so the fill draws begin from the same
  // state.
  auto outcomes = [&](uint64_t seed) {
    StartEngine(TILE_ASSET_DIR, seed);
    SetupStandIn(0.5f, 1);
    RunFor(400, [&] {
      // Keep the formats cycling: close every loaded interstitial.
      if (Unit().IsInterstitalLoaded()) Unit().EventInterstitialClosed();
    });
    std::vector<std::string> out;
    for (auto& l : log)
      if (l.text.find("Loaded: admob") != std::string::npos || l.text.find("Failed: admob") != std::string::npos)
        out.push_back(l.text);
    return out;
  };
  auto first = outcomes(11);
  auto second = outcomes(11);
  // Guards the comparison below: two empty or very short lists would match without proving
  // anything.
  EXPECT_GT(first.size(), 10u);
  EXPECT_EQ(first, second);
}

TEST_F(StandInTest, ClosingTheOverlayFromOutsideStillEndsTheVideo) {
  SetupStandIn(1, 2);
  int rewards = 0;
  ASSERT_NE(LoadAndShow(rewards), nullptr);
  RunFor(1);
  // Closes the panel without its button, 1 s into the video; the ad layer must still hear of the
  // close, or no next video would be loaded.
  engine->panels().CloseAll();
  Frames(1);
  EXPECT_NE(Find("Video Closed: admob"), npos);
  // Covers both the rest of the 5 s countdown, which must not pay, and the 2 s load of the next
  // video.
  RunFor(8);
  EXPECT_EQ(rewards, 0);
  EXPECT_TRUE(Unit().IsVideoLoaded());  // the next one
}

}  // namespace
}  // namespace adtest
