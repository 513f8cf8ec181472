// The browser's network adapter: the Ad Placement API for HTML5 games behind the mediation
// layer. The base class keeps the formats' states, failure counts, back-off and log lines as for
// every network; this adapter maps them onto placements (adBreak calls):
//
//   rewarded video  a load is a `reward` placement; it is loaded when the API offers the ad
//                   (beforeReward), and showing it calls the offered showAdFn. A placement that
//                   ends with no offer (adBreakDone with notReady, timeout, error, noAdPreloaded,
//                   frequencyCapped, other, invalid) is a load failure with the status as its
//                   message: counted, backed off, retried. adViewed earns the reward; adDismissed
//                   earns nothing. Once a shown ad's placement is done the video is closed, and
//                   the next one is asked for at once. An offer that lapses unshown (ignored: a
//                   later placement came first) is asked for again, which is no failure.
//   interstitial    loaded while the API is ready (onReady came) and no ad is up; showing it is a
//                   `next` placement, made between games. A placement that shows no ad counts as
//                   a failure with its status, as for the video.
//   banner, rewarded interstitial
//                   the API has none: said once in the log; the formats stay not loaded.
//
// While an ad is up (beforeAd to afterAd) the game beneath is held as under the stand-in's
// video (Engine::HoldAllBut, everything but the unit's own empty node). One placement of each
// kind at a time: a video asked for while an interstitial is on its way is placed after it.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/AdItem.h"
#include "ads/AdPlacementClient.h"
#include "ads/AdsConfig.h"

namespace tr {

class AdPlacement : public AdItem {
 public:
  // The placement names the API is given (it reports them back in adBreakDone).
  static constexpr const char* kRewardName = "props";
  static constexpr const char* kNextName = "between-games";

  // A null client leaves the unit without a network: nothing it asks for ever answers.
  AdPlacement(std::unique_ptr<adplacement::AdPlacementClient> client, const WebAdsConfig& config);
  ~AdPlacement() override;

  void OnInit() override;
  void OnRequestBanner() override;
  void OnRequestInterstitial() override;
  void OnRequestVideo() override;
  void OnHideBanner() override {}
  void OnShowBanner() override {}
  void OnInterstitial() override;
  void OnRewardVideo() override;
  void OnRequestRewardInterstitial() override;
  void OnRewardInterstitial(AdEarnedRewardCallback cb) override;
  void SetMuted(bool muted) override;
  void SetVolume(float volume) override;
  bool IsInterstitalLoaded() override;
  bool IsBannerLoaded() override { return false; }
  bool IsVideoLoaded() override;
  bool ShowsInterstitialBetweenGames() const override { return config_.interstitial; }

  // Whether the API has said it is ready, and whether an ad of this unit is up now.
  bool apiReady() const { return ready_; }
  bool adShowing() const { return holding_; }
  adplacement::AdPlacementClient* client() const { return client_.get(); }

 private:
  enum class Kind { Reward, Next };
  // One adBreak call whose adBreakDone has not come yet.
  struct Placement {
    int id = 0;
    bool offered = false;        // beforeReward came
    bool showRequested = false;  // showAdFn was called
    bool shown = false;          // beforeAd came
    std::function<void()> showAdFn;
  };

  void Place(Kind kind);
  void PlaceWaiting();
  Placement* Current(Kind kind, int id);
  void OnBeforeAd(Kind kind, int id);
  void OnAfterAd(Kind kind, int id);
  void OnBeforeReward(int id, std::function<void()> showAdFn);
  void OnAdViewed(int id);
  void OnAdDismissed(int id);
  void OnAdBreakDone(Kind kind, int id, const adplacement::PlacementInfo& info);
  void OnApiReady();
  void AnswerInterstitialLater();
  void HoldGame();
  void ReleaseGame();
  // A line for what this unit will never serve, written once per unit.
  void SayOnce(bool& said, const std::string& line);

  std::unique_ptr<adplacement::AdPlacementClient> client_;
  WebAdsConfig config_;
  std::shared_ptr<char> life_ = std::make_shared<char>();
  bool initialised_ = false;
  bool ready_ = false;
  bool interstitialWanted_ = false;  // a load waits for the API to be ready
  bool videoWaiting_ = false;        // a video load waits for the interstitial placement to end
  bool holding_ = false;
  bool soundOn_ = true;  // what the API was last told (adConfig sound)
  int nextId_ = 0;
  std::optional<Placement> reward_;
  std::optional<Placement> next_;
  bool saidBanner_ = false, saidRewardInterstitial_ = false, saidNoVideo_ = false, saidNoInterstitial_ = false;
};

}  // namespace tr
