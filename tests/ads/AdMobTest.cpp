// The AdMob adapter against the scripted client.
#include <cmath>
#include <set>

#include "AdsTestFixture.h"

namespace adtest {
namespace {

class AdMobTest : public AdsTest {};

TEST_F(AdMobTest, EarnedRewardLogsThenCallsTheGameThenReports) {
  SetupScripted();
  Frames(1);
  script->rewarded->Load();
  // The callback writes a line of its own, which lets the log show where it ran among the
  // adapter's lines.
  tr::GameAdHelper::ShowRewardVideo([] { tr::Log::Info("game reward ran"); });
  ASSERT_NE(CallIndex("Rewarded.Show"), npos);
  script->rewarded->Open();
  EXPECT_NE(Find("Video Open: admob"), npos);
  // Opening the video uses it up: a second show needs a new load.
  EXPECT_FALSE(Unit().IsVideoLoaded());

  size_t mark = Mark();
  script->rewarded->Earn("coins", 2.5);
  // The callback runs before the report, so whatever listens to the report finds the reward
  // already granted.
  EXPECT_EQ(LinesFrom(mark), (std::vector<std::string>{"OnEventVideoEarnedReward : coins, amount : 2.5",
                                                       "Video Completed: admob", "game reward ran",
                                                       "admob event :video_earned_reward"}));
  mark = Mark();
  script->rewarded->Earn("props", 1);  // a whole amount is written without a fraction
  EXPECT_EQ(LinesFrom(mark).at(0), "OnEventVideoEarnedReward : props, amount : 1");
}

TEST_F(AdMobTest, ClosingBeforeTheRewardGrantsNothing) {
  SetupScripted();
  Frames(1);
  script->rewarded->Load();
  int rewards = 0;
  tr::GameAdHelper::ShowRewardVideo([&] { ++rewards; });
  script->rewarded->Open();
  script->rewarded->Close();
  // Two more seconds give a delayed grant the chance to show itself.
  RunFor(2);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(Count("Video Completed: admob"), 0u);
}

TEST_F(AdMobTest, BannerViewsAreReplacedAndALaterSuccessLogsAFreshCount) {
  SetupScripted();
  Frames(1);
  script->FailPending("Banner", "no fill");
  // One second more than the wait, so the retry is due while a second one is not: the initial load
  // and the retry make two load times.
  RunFor(61);  // the 60 s retry
  ASSERT_EQ(script->LoadTimes("Banner").size(), 2u);
  // The retry destroyed the failed view before it created the next one.
  size_t destroy = CallIndex("Banner.Destroy");
  ASSERT_NE(destroy, npos);
  // rfind with position 0 can match only at the start of the string, which makes this a prefix
  // test. The identifier and size that follow the name do not matter here.
  EXPECT_EQ(script->calls[destroy + 1].rfind("CreateBannerView", 0), 0u);

  script->banner->Load();
  EXPECT_NE(Find("Banner Loaded: admob bannerReqFail : 0"), npos);
  // The wait after the failure was 60 s; once a banner has loaded the interval stands at 30.
  EXPECT_EQ(Unit().bannerIntervalRetry, 30);
  EXPECT_TRUE(Unit().IsBannerLoaded());
  Unit().bannerLoaded = false;  // a held view alone is not a loaded banner
  EXPECT_FALSE(Unit().IsBannerLoaded());
  tr::GameAdHelper::ShowBanner();
  EXPECT_FALSE(script->banner->shown);
}

TEST_F(AdMobTest, LoadedQueriesAlsoAskTheClient) {
  SetupScripted();
  Frames(1);
  script->interstitial->Load();
  script->rewarded->Load();
  EXPECT_TRUE(Unit().IsInterstitalLoaded());
  EXPECT_TRUE(Unit().IsVideoLoaded());

  // The client now denies having an ad while the adapter's own flag stays set. A show needs both
  // to agree, so neither format is shown although both did load.
  script->interstitial->reportLoaded = false;
  script->rewarded->reportLoaded = false;
  EXPECT_TRUE(Unit().interstitialLoaded);
  EXPECT_FALSE(Unit().IsInterstitalLoaded());
  EXPECT_FALSE(Unit().IsVideoLoaded());
  tr::GameAdHelper::ShowInterstitial();
  tr::GameAdHelper::ShowRewardVideo([] {});
  EXPECT_EQ(CallIndex("Interstitial.Show"), npos);
  EXPECT_EQ(CallIndex("Rewarded.Show"), npos);
}

TEST_F(AdMobTest, IdentifiersHideTheBaseFieldsAndHaveTheNetworkForm) {
  SetupScripted();
  tr::AdMob& unit = Unit();
  // ToString prints the fields declared in AdItem, while the adapter uses its own fields of the
  // same names. Fields are chosen by the static type, so the same object gives different values
  // through an AdItem reference and through an AdMob one.
  EXPECT_EQ(unit.ToString(), "admob, appKey = , appId = , idBanner = , idInterstitail = , idVideo = ");
  const tr::AdItem& base = unit;
  EXPECT_EQ(base.idBanner, "");
  std::set<std::string> publishers, units;
  for (const std::string* id : {&unit.idBanner, &unit.idInterstitail, &unit.idVideo, &unit.idRewordInterstitial}) {
    ASSERT_TRUE(tr::IsAdUnitId(*id)) << *id;  // "ca-app-pub-" + 16 digits + "/" + 10 digits
    // The prefix "ca-app-pub-" is 11 characters long, so the publisher's 16 digits fill positions
    // 11 to 26, the slash is at 27 and the unit number starts at 28.
    publishers.insert(id->substr(11, 16));
    units.insert(id->substr(28));
  }
  EXPECT_EQ(publishers.size(), 1u);
  // The set drops duplicates, so a size of 4 proves that no two formats share a unit number, while
  // the publisher is the same for the four.
  EXPECT_EQ(units.size(), 4u);
}

TEST_F(AdMobTest, DisposeAdKeepsTheRewardedInterstitial) {
  SetupScripted();
  tr::AdMob& unit = Unit();
  // The flags are set by hand, without loading anything, so that each one DisposeAd clears is seen
  // to change.
  unit.bannerLoaded = unit.interstitialLoaded = unit.videoLoaded = unit.rewardInterstitialLoaded = true;
  size_t mark = Mark();
  unit.DisposeAd();
  EXPECT_FALSE(unit.bannerLoaded);
  EXPECT_FALSE(unit.interstitialLoaded);
  EXPECT_FALSE(unit.videoLoaded);
  EXPECT_TRUE(unit.rewardInterstitialLoaded);
  EXPECT_TRUE(LinesFrom(mark).empty());
}

TEST(AdMobDensity, BannerConversionsRoundTheScaleHalfToEven) {
  struct Case {
    float dpi;
    int size, pixels;    // BannerSizeToPixels(size) == pixels
    int px, bannerSize;  // PixelsToBannerSize(px) == bannerSize
  };
  // The scale is the density divided by 160, rounded to a whole number with ties going to the even
  // one. For 400 that is 2.5, so 2: 50 becomes 100 pixels and 100 pixels become 50. For 480 it is
  // 3, and 100 / 3 truncates to 33. Where the scale comes to 0, both conversions return 0, which
  // keeps the division away from zero.
  const Case cases[] = {
      {400, 50, 100, 100, 50},  // 2.5 -> 2
      {480, 50, 150, 100, 33},  // 3, truncating division
      {72, 50, 0, 100, 0},      // 0.45 -> 0: both give 0
      {80, 50, 0, 100, 0},      // exactly 0.5 -> 0
      {240, 50, 100, 100, 50},  // 1.5 -> 2
      {560, 50, 200, 100, 25},  // 3.5 -> 4
      {160, 50, 50, -101, -101},
      {0, 50, 0, 100, 0},
      {-320, 50, 0, 100, 0},  // a nonsense density gives no size rather than a negative one
      {NAN, 50, 0, 100, 0},
  };
  for (const auto& c : cases) {
    // The density is captured by value because the provider is stored and called later, from
    // inside the conversions.
    tr::AdMob::SetDensityProvider([d = c.dpi] { return d; });
    EXPECT_EQ(tr::AdMob::BannerSizeToPixels(c.size), c.pixels) << c.dpi;
    EXPECT_EQ(tr::AdMob::PixelsToBannerSize(c.px), c.bannerSize) << c.dpi;
  }
  // The provider is static state and would carry over into other tests in the same process. With
  // none set the density is 160, so the scale is 1 and 50 stays 50.
  tr::AdMob::SetDensityProvider(nullptr);
  EXPECT_EQ(tr::AdMob::ScreenDensity(), 160);
  EXPECT_EQ(tr::AdMob::BannerSizeToPixels(50), 50);
}

}  // namespace
}  // namespace adtest
