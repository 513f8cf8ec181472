// The AdMob client the game ships with: a stand-in that makes no network connection.
//
// Loads answer after AdsConfig::loadDelay seconds, filled with probability AdsConfig::fillRate
// (failing with AdsConfig::failureMessage otherwise). Every answer is delivered by a routine on
// the host node (the ad manager's), so it arrives on the main thread through the frame loop. A
// rewarded video or rewarded interstitial is shown as the RewardedVideoPanel overlay; an
// interstitial is not drawn (it opens and closes after AdsConfig::closeDelay); the banner is
// never drawn, only marked visible or hidden. No paid events are raised.
#pragma once
#include <memory>

#include "ads/AdMobClient.h"
#include "ads/AdsConfig.h"
#include "ads/StandInAds.h"

namespace tr::admob {

class StandInAdMobClient : public AdMobClient {
 public:
  StandInAdMobClient(AdsConfig config, Node* host);

  void Initialize(std::function<void()> onComplete) override;
  std::unique_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) override;
  std::unique_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) override;
  std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;
  void LoadRewardedInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                  RewardedInterstitialLoadCallback onLoaded) override;
  void SetApplicationMuted(bool muted) override { context_->muted = muted; }
  void SetApplicationVolume(float volume) override { context_->volume = volume; }

  const StandInContext& context() const { return *context_; }

 private:
  std::shared_ptr<StandInContext> context_;
  std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace tr::admob
