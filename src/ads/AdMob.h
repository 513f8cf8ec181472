// The AdMob adapter: serves a bottom banner of the standard 320 x 50 size, an interstitial, a
// rewarded video and a rewarded interstitial through an AdMobClient, and hands every outcome to
// the base class, which keeps the state, logs, reports and retries.
//
// Its four identifiers hide the base class's fields of the same names (those stay "", so the
// base ToString prints them empty). It owns the client and the client objects it holds.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ads/AdItem.h"
#include "ads/AdMobClient.h"
#include "ads/AdsConfig.h"

namespace tr {

class AdMob : public AdItem {
 public:
  // The identifiers come from `config`. A null client leaves the unit without a network: its
  // requests then never answer.
  AdMob(std::unique_ptr<admob::AdMobClient> client, const AdsConfig& config);
  ~AdMob() override;

  std::unique_ptr<admob::BannerView> banner;
  std::unique_ptr<admob::InterstitialAd> interstitial;
  std::unique_ptr<admob::RewardedAd> rewardedAd;
  std::unique_ptr<admob::RewardedInterstitialAd> rewardedInterstitialAd;
  std::string idBanner;
  std::string idRewordInterstitial;
  std::string idInterstitail;
  std::string idVideo;

  void OnInit() override;
  void OnRequestBanner() override;
  void OnRequestInterstitial() override;
  void OnRequestVideo() override;
  void OnHideBanner() override;
  void OnShowBanner() override;
  void OnInterstitial() override;
  void OnRewardVideo() override;
  void OnRequestRewardInterstitial() override;
  void OnRewardInterstitial(AdEarnedRewardCallback cb) override;
  void SetMuted(bool muted) override;
  void SetVolume(float volume) override;
  bool IsInterstitalLoaded() override;
  bool IsBannerLoaded() override;
  bool IsVideoLoaded() override;

  static admob::AdRequest CreateRequest() { return admob::AdRequest{}; }
  static admob::AdRequest CreateBannerRequest() { return admob::AdRequest{}; }

  // --- client event handlers
  void OnEventInterstitialLoaded();
  void OnEventInterstitialFailed(const admob::LoadAdError& error);
  void OnEventInterstitialOpen();
  void OnEventInterstitialClosed();
  void OnEventVideoLoaded();
  void OnEventVideoLoadedFailed(const admob::LoadAdError& error);
  void OnEventVideoOpen();
  void OnEventVideoOpenFailed(const admob::AdError& error);
  void OnEventVideoAdClosed();
  void OnEventVideoEarnedReward(const admob::Reward& reward);
  void RewardInterstitialAdLoadCallback(std::unique_ptr<admob::RewardedInterstitialAd> ad, const admob::LoadAdError* error);

  // --- banner sizes: scale = density / 160 rounded half to even
  static int BannerSizeToPixels(int size);
  static int PixelsToBannerSize(int size);
  // The screen's density in dots per inch; 160 until the app wires in the display's.
  static void SetDensityProvider(std::function<float()> provider);
  static float ScreenDensity();

  admob::AdMobClient* client() const { return client_.get(); }

 private:
  static int BannerScale();
  std::unique_ptr<admob::AdMobClient> client_;
  std::function<void()> initComplete_;
};

}  // namespace tr
