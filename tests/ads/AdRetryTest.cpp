// Retry, back-off and abandonment of the ad unit, driven through the AdMob adapter with the
// scripted client answering every load with a failure.
#include "AdsTestFixture.h"
#include "platform/Node.h"

namespace adtest {
namespace {

constexpr double kFrame = 1 / 60.0;

// Lines of the manager's event log ("admob event :...").
size_t CountEventLines(const std::vector<LogLine>& log) {
  size_t n = 0;
  for (auto& l : log) n += l.text.find(" event :") != std::string::npos;
  return n;
}

// Checks the gaps between consecutive loads against `waits` (within one frame).
void ExpectWaits(const std::vector<double>& times, const std::vector<double>& waits) {
  ASSERT_EQ(times.size(), waits.size() + 1);
  for (size_t i = 0; i < waits.size(); ++i)
    EXPECT_NEAR(times[i + 1] - times[i], waits[i], kFrame + 1e-3) << "wait after failure " << i + 1;
}

class AdRetryTest : public AdsTest {};

struct GiveUpCase {
  const char* label;
  std::string kind;
  std::string failedLine, intervalKey, countKey;
  std::vector<std::string> refusal;
};

class GiveUpTest : public AdsTest, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(GiveUpTest, BacksOffTwentyFortyEightyNinetyNinetyThenAbandons) {
  const auto& c = GetParam();
  SetupScripted();
  RunFor(600, [&] { script->FailPending(c.kind, "no fill"); });

  auto times = script->LoadTimes(c.kind);
  ExpectWaits(times, {20, 40, 80, 90, 90});

  // The failure lines show the values after the change, without a space before the colon.
  size_t first = Find(c.failedLine);
  ASSERT_NE(first, npos);
  EXPECT_EQ(log[first + 1].text, c.intervalKey + ": 20");
  EXPECT_EQ(log[first + 2].text, c.countKey + ": 1");
  size_t sixth = Find(c.countKey + ": 6");
  ASSERT_NE(sixth, npos);
  EXPECT_EQ(log[sixth - 1].text, c.intervalKey + ": 90");

  // 90 s after the sixth failure the retry is refused, with the space before the colon.
  size_t refused = Find(c.refusal[0]);
  ASSERT_NE(refused, npos);
  ASSERT_LT(refused + 1, log.size());
  EXPECT_EQ(log[refused + 1].text, c.refusal[1]);
  EXPECT_NEAR(log[refused].time - times.back(), 90, kFrame + 1e-3);
  EXPECT_EQ(Count(c.refusal[0]), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, GiveUpTest,
    ::testing::Values(GiveUpCase{"Interstitial", "Interstitial", "Interstitial Failed: admob msg:no fill",
                                 "interstitialIntervalRetry", "intiReqFail",
                                 {"intiReqFail : 6", "abandon inti req !"}},
                      GiveUpCase{"Video", "Rewarded", "Video Failed: admob msg:no fill", "videoIntervalRetry",
                                 "videoReqFail", {"videoReqFail : 6", "abandon video req !"}}),
    [](const auto& info) { return std::string(info.param.label); });

// Given up after six failures, the video is loaded afresh when a player asks for it; while the
// back-off still runs, asking changes nothing.
TEST_F(AdRetryTest, PlayerRequestRenewsAVideoThatWasGivenUp) {
  SetupScripted();
  RunFor(1, [&] { script->FailPending("Rewarded", "offline"); });
  tr::GameAdHelper::RenewRewardVideo();
  EXPECT_EQ(script->LoadTimes("Rewarded").size(), 1u) << "a retry is already on its way";
  RunFor(420, [&] { script->FailPending("Rewarded", "offline"); });
  ASSERT_EQ(script->LoadTimes("Rewarded").size(), 6u);
  ASSERT_NE(Find("abandon video req !"), npos);
  EXPECT_EQ(Unit().videoReqFail, 6);

  tr::GameAdHelper::RenewRewardVideo();
  EXPECT_EQ(script->LoadTimes("Rewarded").size(), 7u) << "requested at once";
  EXPECT_EQ(Unit().videoReqFail, 0);
  EXPECT_NE(Find("Video Renew: admob videoReqFail : 6"), npos);
  // Back online: it loads and can be shown.
  script->rewarded->Load();
  Frames(1);
  EXPECT_TRUE(tr::GameAdHelper::IsRewardVideoReady());
  // Offline again, the back-off starts from its first interval.
  tr::GameAdHelper::ShowRewardVideo([] {});
  script->rewarded->Open();
  script->rewarded->Close();
  RunFor(30, [&] { script->FailPending("Rewarded", "offline"); });
  auto times = script->LoadTimes("Rewarded");
  ASSERT_GE(times.size(), 9u);  // six, the renewed one, the one after the close, its retry
  EXPECT_NEAR(times[8] - times[7], 20, kFrame + 1e-3);
}

TEST_F(AdRetryTest, BannerBacksOffSixtyThenNinetyAndGivesUpSilently) {
  SetupScripted();
  RunFor(600, [&] { script->FailPending("Banner", "no fill"); });

  auto times = script->LoadTimes("Banner");
  ExpectWaits(times, {60, 90, 90, 90, 90});
  size_t sixth = Find("bannerReqFail: 6");
  ASSERT_NE(sixth, npos);
  EXPECT_EQ(log[sixth - 1].text, "bannerIntervalRetry: 90");
  EXPECT_EQ(log[sixth - 2].text, "Banner Failed: admob msg:no fill");
  // After the sixth failure's report, the refused seventh request writes and reports nothing.
  size_t report = Find("admob event :banner_failed", sixth);
  ASSERT_NE(report, npos);
  EXPECT_GT(engine->time() - log[report].time, 90 + 1.0);
  for (const auto& line : LinesFrom(report + 1)) EXPECT_EQ(line.find("anner"), std::string::npos) << line;
  EXPECT_FALSE(Unit().isRequestBanner);
}

TEST_F(AdRetryTest, BannerRequestInFlightIsNotRepeatedAndAFailureClearsTheMark) {
  SetupScripted();
  Frames(1);
  ASSERT_TRUE(Unit().IsRequestBanner());
  Unit().RequestBanner();
  EXPECT_EQ(script->LoadTimes("Banner").size(), 1u);
  script->FailPending("Banner", "timeout");
  EXPECT_FALSE(Unit().IsRequestBanner());
  EXPECT_EQ(Unit().bannerIntervalRetry, 60);
}

TEST_F(AdRetryTest, SuccessResetsCountAndIntervalAndACloseRequestsAtOnce) {
  SetupScripted();
  Frames(1);
  // Three failures: waits 20 and 40, and an 80 s retry pending after the third.
  RunFor(200, [&] {
    if (script->LoadTimes("Interstitial").size() <= 3) script->FailPending("Interstitial", "no fill");
  });
  ASSERT_EQ(script->LoadTimes("Interstitial").size(), 4u);
  ASSERT_NE(script->interstitial, nullptr);
  script->interstitial->Load();
  EXPECT_EQ(Unit().intiReqFail, 0);
  EXPECT_EQ(Unit().interstitialIntervalRetry, 10);
  EXPECT_TRUE(Unit().IsInterstitalLoaded());

  // Closing the shown interstitial requests the next one in the same call, with no wait.
  double closedAt = engine->time();
  size_t destroyed = script->calls.size();
  script->interstitial->Close();
  EXPECT_NE(CallIndex("Interstitial.Destroy", destroyed), npos);
  auto times = script->LoadTimes("Interstitial");
  ASSERT_EQ(times.size(), 5u);
  EXPECT_EQ(times[4], closedAt);

  // Its failure waits 20 s again, not 160.
  script->FailPending("Interstitial", "no fill");
  RunFor(30);
  times = script->LoadTimes("Interstitial");
  ASSERT_EQ(times.size(), 6u);
  EXPECT_NEAR(times[5] - closedAt, 20, kFrame + 1e-3);
}

TEST_F(AdRetryTest, VideoCloseAndShowFailureRequestTheNextVideoAtOnce) {
  SetupScripted();
  Frames(1);
  script->rewarded->Load();
  script->rewarded->Open();
  script->rewarded->Close();
  ASSERT_EQ(script->LoadTimes("Rewarded").size(), 2u);
  EXPECT_EQ(Count("Video Closed: admob"), 1u);

  script->rewarded->Load();
  script->rewarded->FailShow("expired");
  EXPECT_EQ(script->LoadTimes("Rewarded").size(), 3u);
  EXPECT_NE(Find("Video OpenFail: admob msg:expired"), npos);
  EXPECT_FALSE(Unit().videoLoaded);
}

TEST_F(AdRetryTest, RewardedInterstitialRetriesEveryTenSecondsAndStopsAfterSix) {
  SetupScripted();
  Frames(1);
  size_t eventsBefore = CountEventLines(log);
  Unit().RequestRewardInterstitialAd();
  RunFor(120, [&] { script->FailPending("RewardedInterstitial", "no fill"); });

  auto times = script->LoadTimes("RewardedInterstitial");
  ExpectWaits(times, {10, 10, 10, 10, 10});
  EXPECT_EQ(Count("Admob RewardInterstitialAdFailed:no fill"), 6u);
  size_t refused = Find("RewardInterstitialReqFail : 6");
  ASSERT_NE(refused, npos);
  EXPECT_NEAR(log[refused].time - times.back(), 10, kFrame + 1e-3);
  EXPECT_EQ(Count("RewardInterstitialReqFail : 6"), 1u);
  EXPECT_EQ(Unit().rewardInterstitialIntervalRetry, 10);
  // The rewarded interstitial reports no AdEvent.
  EXPECT_EQ(CountEventLines(log), eventsBefore);
}

TEST_F(AdRetryTest, RewardedInterstitialLoadShowAndPresentationHandlers) {
  SetupScripted();
  Frames(1);
  Unit().intiRewordFail = 3;
  Unit().RequestRewardInterstitialAd();
  ASSERT_TRUE(script->pendingRewardedInterstitialLoad);
  auto first = std::make_unique<ScriptedRewardedInterstitial>(script);
  ScriptedRewardedInterstitial* held = first.get();
  script->rewardedInterstitial = held;
  std::exchange(script->pendingRewardedInterstitialLoad, nullptr)(std::move(first), nullptr);
  EXPECT_TRUE(Unit().rewardInterstitialLoaded);
  EXPECT_EQ(Unit().intiRewordFail, 0);

  std::vector<std::string> rewards;
  tr::GameAdHelper::ShowRewardInterstitialAd(
      [&](const tr::AdReward& r) { rewards.push_back(r.Type + "=" + tr::AdNumberText(r.Amount)); });
  ASSERT_NE(CallIndex("RewardedInterstitial.Show"), npos);
  held->earned(tr::admob::Reward{"coins", 3});
  EXPECT_EQ(rewards, std::vector<std::string>{"coins=3"});

  held->Present();
  EXPECT_FALSE(Unit().rewardInterstitialLoaded);
  EXPECT_NE(Find("Rewarded interstitial ad has presented."), npos);
  size_t loads = script->LoadTimes("RewardedInterstitial").size();
  held->Paid();
  held->Dismiss();
  // A paid event and a dismissal each request a new ad.
  EXPECT_EQ(script->LoadTimes("RewardedInterstitial").size(), loads + 2);
  EXPECT_NE(Find("Rewarded interstitial ad has received a paid event."), npos);
  EXPECT_NE(Find("Rewarded interstitial ad has dismissed presentation."), npos);

  // A fresh load takes the place of the spent ad, and the next show presents the fresh one.
  auto second = std::make_unique<ScriptedRewardedInterstitial>(script);
  ScriptedRewardedInterstitial* fresh = second.get();
  script->rewardedInterstitial = fresh;
  std::exchange(script->pendingRewardedInterstitialLoad, nullptr)(std::move(second), nullptr);
  EXPECT_EQ(Unit().rewardedInterstitialAd.get(), fresh);
  fresh->FailPresent();
  EXPECT_NE(Find("Rewarded interstitial ad has failed to present."), npos);
  EXPECT_FALSE(Unit().rewardInterstitialLoaded);
}

TEST_F(AdRetryTest, ARetryOfAReplacedUnitDoesNothing) {
  SetupScripted();
  Frames(1);
  script->FailPending("Interstitial", "no fill");  // a 20 s retry of the first unit waits
  Manager().SetNextAdItemList();                   // the unit is replaced (same node reused)
  EXPECT_EQ(Manager().node()->ChildCount(), 1u);
  Frames(1);
  size_t loads = script->LoadTimes("Interstitial").size();
  RunFor(25);
  EXPECT_EQ(script->LoadTimes("Interstitial").size(), loads);
}

}  // namespace
}  // namespace adtest
