// The ad manager and the game's facade: set-up, the request pass, event relay and the shows.
#include "AdsTestFixture.h"
#include "platform/Node.h"

namespace adtest {
namespace {

class AdManagerTest : public AdsTest {};

TEST_F(AdManagerTest, SetupBuildsTheAdmobUnitOnItsOwnNodeAndLogsInOrder) {
  tr::Log::SetLevel(tr::LogLevel::Warning);  // Setup must raise it before its own lines
  SetupScripted();
  EXPECT_EQ(tr::Log::Level(), tr::LogLevel::Normal);

  size_t tag = Find("CreateEmptyAdGameObj tag : admob-ads");
  size_t init = Find(" Init True");
  // Both lines must be present before their order is compared, since the comparison alone says
  // nothing about a line that was never written.
  ASSERT_NE(tag, npos);
  ASSERT_NE(init, npos);
  EXPECT_LT(tag, init);

  tr::AdManager& manager = Manager();
  EXPECT_EQ(&manager, &tr::AdManager::Instance());
  EXPECT_EQ(manager.node()->parent(), engine->persistent());
  ASSERT_EQ(manager.node()->ChildCount(), 1u);
  tr::Node* unitNode = manager.node()->GetChild(0);
  EXPECT_EQ(unitNode->name, "admob-ads");
  EXPECT_TRUE(manager.IsReady());
  tr::AdMob& unit = Unit();
  EXPECT_EQ(unit.ItemType(), tr::AdType::admob);
  EXPECT_EQ(unit.parentGameObj.get(), unitNode);
  EXPECT_EQ(script->initCalls, 1);

  // The loads go out when the request routine resumes, not inside Setup: banner, video,
  // interstitial.
  EXPECT_TRUE(script->loads.empty());
  Frames(1);
  std::vector<std::string> expected{
      "Initialize",
      "CreateBannerView " + unit.idBanner + " 320x50",
      "Banner.LoadAd",
      "CreateRewardedAd " + unit.idVideo,
      "Rewarded.LoadAd",
      "CreateInterstitialAd " + unit.idInterstitail,
      "Interstitial.LoadAd",
  };
  // The whole call list is compared, so an extra call or a changed order fails as well as a
  // missing one. Each load directly follows the creation of its ad object, and the identifiers
  // come from the unit itself.
  EXPECT_EQ(script->calls, expected);
  EXPECT_LT(init, Find("Banner Request: admob"));
  EXPECT_NE(Find("admob event :banner_req"), npos);

  // One completion callback serves every initialisation.
  script->initComplete();
  unit.SetPlacement();
  script->initComplete();
  EXPECT_EQ(Count("ADMod Init Complete"), 2u);
}

TEST_F(AdManagerTest, CreateAdItemMakesAnAdmobUnitOnlyForAdmob) {
  SetupScripted();
  struct Case {
    tr::AdType type;
    bool unit;
  };
  // Types without an adapter give null rather than a default unit, so a caller has to check the
  // result before using it.
  for (auto c : {Case{tr::AdType::undefine, false}, Case{tr::AdType::facebook, false}, Case{tr::AdType::admob, true},
                 Case{tr::AdType::yandex, false}, Case{tr::AdType::ostrel, false}}) {
    auto item = tr::GameAdHelper::CreateAdItem(c.type);
    EXPECT_EQ(item != nullptr, c.unit) << tr::AdTypeName(c.type);
    if (item) {
      EXPECT_NE(dynamic_cast<tr::AdMob*>(item.get()), nullptr);
    }
  }
}

TEST_F(AdManagerTest, LoadedBannerStaysHiddenUntilShown) {
  // The false argument turns automatic showing off. A load then writes the hide line first, the
  // loaded line next and the report last, and the banner stays hidden.
  SetupScripted(false);
  Frames(1);
  script->banner->Load();
  size_t hide = Find("HideBanner : admob");
  size_t loaded = Find("Banner Loaded: admob bannerReqFail : 0");
  ASSERT_NE(hide, npos);
  ASSERT_NE(loaded, npos);
  EXPECT_LT(hide, loaded);
  EXPECT_LT(loaded, Find("admob event :banner_loaded"));
  // A whole second passes so that a delayed show would be caught too, not only one made inside the
  // load callback.
  RunFor(1);
  EXPECT_FALSE(script->banner->shown);
  EXPECT_EQ(CallIndex("Banner.Show"), npos);

  tr::GameAdHelper::HideBanner();  // hides again and never shows
  // One hide line comes from the load and the second from the explicit call just above.
  EXPECT_EQ(Count("HideBanner : admob"), 2u);
  EXPECT_FALSE(script->banner->shown);
  tr::GameAdHelper::ShowBanner();
  EXPECT_TRUE(script->banner->shown);
}

TEST_F(AdManagerTest, AutoShowShowsALoadedBannerOneFrameLater) {
  SetupScripted(true);
  Frames(1);
  script->banner->Load();
  // Even with automatic showing on, the load callback itself does not show the banner; that
  // happens on the following frame.
  EXPECT_FALSE(script->banner->shown);
  Frames(1);
  EXPECT_TRUE(script->banner->shown);
}

TEST_F(AdManagerTest, RewardVideoShownBeforeAnyLoadNeverCallsItsCallback) {
  SetupScripted();
  Frames(1);
  int early = 0;
  // With nothing loaded the manager drops the request together with its callback. If it kept the
  // callback, a video loaded later could pay out for a tap the player made long before.
  tr::GameAdHelper::ShowRewardVideo([&] { ++early; });
  EXPECT_EQ(CallIndex("Rewarded.Show"), npos);
  EXPECT_FALSE(Unit().rewardVideoCallback);  // not even stored

  // A video loads later, and even a reward the network reports without a show finds no callback.
  script->rewarded->Load();
  RunFor(1);
  script->rewarded->Earn("coins", 1);
  EXPECT_EQ(early, 0);

  // A show request now is the one that is rewarded.
  int later = 0;
  // The second request comes after the load, so its callback is stored. The one reward that
  // follows raises later to 1 and leaves early at 0.
  tr::GameAdHelper::ShowRewardVideo([&] { ++later; });
  EXPECT_NE(CallIndex("Rewarded.Show"), npos);
  script->rewarded->Open();
  script->rewarded->Earn("coins", 1);
  EXPECT_EQ(early, 0);
  EXPECT_EQ(later, 1);
}

TEST_F(AdManagerTest, RewardVideoIsReadyOnlyWhileOneIsLoaded) {
  // Asked before Setup, the facade has to answer false rather than rely on a unit being there.
  EXPECT_FALSE(tr::GameAdHelper::IsRewardVideoReady()) << "no ad layer yet";
  SetupScripted();
  Frames(1);
  EXPECT_FALSE(Manager().IsRewardVideoReady());
  EXPECT_FALSE(tr::GameAdHelper::IsRewardVideoReady());
  script->rewarded->Load();
  Frames(1);
  EXPECT_TRUE(tr::GameAdHelper::IsRewardVideoReady());
  // The ad is used up by being shown and opened, so readiness goes from true to false without any
  // failure being reported.
  tr::GameAdHelper::ShowRewardVideo([] {});
  script->rewarded->Open();
  EXPECT_FALSE(tr::GameAdHelper::IsRewardVideoReady()) << "shown once, until the next load";
}

TEST_F(AdManagerTest, UnitKeepsTheCallbackOfARefusedShow) {
  // Only the manager drops a callback when nothing is loaded; the unit itself stores it.
  SetupScripted();
  Frames(1);
  int calls = 0;
  // Mark notes the current end of the log and LinesFrom returns what was written after it, so the
  // set-up lines do not disturb the check that a refused show logs nothing.
  size_t mark = Mark();
  Unit().ShowRewardVideo([&] { ++calls; });
  EXPECT_TRUE(Unit().rewardVideoCallback);
  EXPECT_EQ(CallIndex("Rewarded.Show"), npos);
  EXPECT_TRUE(LinesFrom(mark).empty());
  // The completion event is raised directly, with no ad shown, to prove that the callback of the
  // refused show is still held and gets called.
  Unit().EventVideoCompleted();
  EXPECT_EQ(calls, 1);
  // Cleared by hand so that the second event runs without a callback, whatever the first one left
  // behind.
  Unit().rewardVideoCallback = nullptr;
  Unit().EventVideoCompleted();  // without a callback: only the line and the report
  EXPECT_EQ(calls, 1);
  // Two completions were raised and each was reported, with or without a callback to run.
  EXPECT_EQ(Count("admob event :video_earned_reward"), 2u);
}

TEST_F(AdManagerTest, InterstitialAfterAlertCallsBothCallbacksEvenWithNothingLoaded) {
  SetupScripted();
  Frames(1);
  std::vector<std::string> calls;
  double willAt = -1, didAt = -1;
  Manager().ShowInterstitialAfterAlert(
      [&](bool adBreak) {
        calls.push_back(adBreak ? "will(true)" : "will(false)");
        willAt = engine->time();
      },
      [&] {
        calls.push_back("did");
        didAt = engine->time();
      });
  // The first callback runs inside the call itself, before another frame passes; the second needs
  // the engine to run.
  EXPECT_EQ(calls, std::vector<std::string>{"will(true)"});
  RunFor(0.5);
  EXPECT_EQ(calls, (std::vector<std::string>{"will(true)", "did"}));
  // The allowed gap runs from about 0.099 s to 0.134 s: a wait of 0.1 s plus zero to two frames of
  // 1/60 s, with a millisecond for rounding.
  EXPECT_NEAR(didAt - willAt, 0.1 + 1 / 60.0, 1 / 60.0 + 1e-3);
  EXPECT_EQ(CallIndex("Interstitial.Show"), npos);

  // With a loaded interstitial it is shown between the two.
  script->interstitial->Load();
  // Both callbacks may be null, and the interstitial is shown all the same.
  Manager().ShowInterstitialAfterAlert(nullptr, nullptr);
  Frames(2);
  EXPECT_NE(CallIndex("Interstitial.Show"), npos);
}

// The node is made even when the creator returns null, but no unit is added to the list. Calls on
// the manager then have nothing to reach and must still return normally.
TEST_F(AdManagerTest, ACreatorThatGivesNoneLeavesTheNodeButNoUnit) {
  tr::AdManager& manager = Manager();
  manager.Init([](tr::AdType) { return nullptr; }, false);
  ASSERT_EQ(manager.node()->ChildCount(), 1u);
  EXPECT_EQ(manager.node()->GetChild(0)->name, "admob-ads");
  EXPECT_TRUE(manager.adItems.empty());
  bool any = false;
  // Without a unit neither callback runs, unlike the case of a unit that merely has nothing
  // loaded, where both do.
  manager.ShowInterstitialAfterAlert([&](bool) { any = true; }, [&] { any = true; });
  manager.ShowBanner();
  manager.HideBanner();
  manager.ShowInterstitial();
  manager.ShowRewardVideo([&] { any = true; });
  manager.SetMuted(true);
  // Long enough for the 0.1 s delay of the alert sequence to pass, so a late callback would be
  // noticed.
  RunFor(1);
  EXPECT_FALSE(any);
  // The manager stores the setting itself, so it reads back even with no unit to pass it to.
  EXPECT_TRUE(manager.GetMuted());
}

TEST_F(AdManagerTest, MuteAndVolumeAreStoredAndPassedToTheClient) {
  SetupScripted();
  EXPECT_FALSE(Manager().GetMuted());
  EXPECT_FLOAT_EQ(Manager().GetVolume(), 0.3f);
  // The client still has its starting value of -1 while the manager already holds 0.3. Only an
  // explicit SetVolume or SetMuted reaches the client.
  EXPECT_EQ(script->volume, -1);  // the stored values are not applied to new units
  Manager().SetMuted(true);
  Manager().SetVolume(0.7f);
  EXPECT_TRUE(Manager().GetMuted());
  EXPECT_FLOAT_EQ(Manager().GetVolume(), 0.7f);
  EXPECT_TRUE(script->muted);
  EXPECT_FLOAT_EQ(script->volume, 0.7f);
}

TEST_F(AdManagerTest, EveryReportIsLoggedByMemberName) {
  SetupScripted();
  Frames(1);
  // The banner is failed while the other two formats load, so that both kinds of outcome leave a
  // report in one run.
  script->FailPending("Banner", "x");
  script->interstitial->Load();
  script->rewarded->Load();
  // A loaded video reports before it writes its line.
  EXPECT_LT(Find("admob event :video_loaded"), Find("Video Loaded: admob"));
  for (const char* line : {"admob event :banner_req", "admob event :banner_failed", "admob event :video_req",
                           "admob event :interstitial_req", "admob event :interstitial_loaded"})
    EXPECT_NE(Find(line), npos) << line;
}

}  // namespace
}  // namespace adtest
