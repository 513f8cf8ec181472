/*
 * Connects one ad unit to an AdMobClient. For the banner, interstitial and video, a request
 * creates a new ad object, subscribes to its events and starts the load, and the handlers pass
 * each outcome to the base class's Event... operations. The rewarded interstitial differs: the
 * client delivers a finished ad to a load callback, and the flag, failure count and retry are
 * handled here. The subscriptions capture the unit, so the ad objects must not outlive it. The
 * last part converts banner sizes to pixels and back.
 */
#include "ads/AdMob.h"

#include <cmath>
#include <cstdint>

#include "ads/AdText.h"
#include "platform/Log.h"
#include "platform/Node.h"

namespace tr {

namespace {
// Shared by all units; while it is empty, ScreenDensity answers 160, which makes the banner scale
// 1.
std::function<float()> gDensity;
}

AdMob::AdMob(std::unique_ptr<admob::AdMobClient> client, const AdsConfig& config)
    : idBanner(config.bannerId),
      idRewordInterstitial(config.rewardInterstitialId),
      idInterstitail(config.interstitialId),
      idVideo(config.videoId),
      client_(std::move(client)) {
  if (!client_) Log::Warning("AdMob unit has no client; its ads never load");
}

// The client objects go before the client that made them.
AdMob::~AdMob() {
  // Members are destroyed in reverse order of declaration, and client_ is declared after the ad
  // objects, so without these resets it would go first.
  rewardedInterstitialAd.reset();
  rewardedAd.reset();
  interstitial.reset();
  banner.reset();
}

void AdMob::OnInit() {
  // Made once and reused if OnInit runs again. It captures nothing, so it does not depend on the
  // unit still being there when the client calls it.
  if (!initComplete_) initComplete_ = [] { Log::Info("ADMod Init Complete"); };
  if (client_) client_->Initialize(initComplete_);
}

// --- banner

void AdMob::OnRequestBanner() {
  // The old banner goes before anything can return early, so without a client, or when creation
  // fails, the unit holds no banner and IsBannerLoaded answers false.
  if (banner) {
    banner->Destroy();
    banner.reset();
  }
  if (!client_) return;
  banner = client_->CreateBannerView(idBanner, admob::AdSize::Banner(), admob::AdPosition::Bottom);
  if (!banner) return;
  banner->OnAdLoaded.Subscribe([this] {
    // Hiding comes before the report, so it cannot undo a show that the report leads to.
    HideBanner();
    EventBannerLoaded();
  });
  banner->OnAdFailedToLoad.Subscribe([this](const admob::LoadAdError& error) { EventBannerFailed(error.GetMessage()); });
  // Loading starts after the subscriptions, so an answer that comes during this call is not
  // missed. The other formats keep the same order.
  banner->LoadAd(CreateBannerRequest());
}

void AdMob::OnShowBanner() {
  if (banner) banner->Show();
}

void AdMob::OnHideBanner() {
  if (banner) banner->Hide();
}

bool AdMob::IsBannerLoaded() { return bannerLoaded && banner != nullptr; }

// --- interstitial

void AdMob::OnRequestInterstitial() {
  if (interstitial) {
    interstitial->Destroy();
    interstitial.reset();
  }
  if (!client_) return;
  interstitial = client_->CreateInterstitialAd(idInterstitail);
  if (!interstitial) return;
  interstitial->OnAdLoaded.Subscribe([this] { OnEventInterstitialLoaded(); });
  interstitial->OnAdFailedToLoad.Subscribe([this](const admob::LoadAdError& e) { OnEventInterstitialFailed(e); });
  interstitial->OnAdOpening.Subscribe([this] { OnEventInterstitialOpen(); });
  interstitial->OnAdClosed.Subscribe([this] { OnEventInterstitialClosed(); });
  interstitial->LoadAd(CreateRequest());
}

// The flag belongs to the unit, not to one ad object, so the ad held now is asked for its own
// state as well.
bool AdMob::IsInterstitalLoaded() { return interstitialLoaded && interstitial && interstitial->IsLoaded(); }

void AdMob::OnInterstitial() {
  // Tests only that an ad is held, not that it has loaded; callers check IsInterstitalLoaded
  // first, as the manager does.
  if (interstitial) interstitial->Show();
}

void AdMob::OnEventInterstitialLoaded() { EventInterstitialLoaded(); }
void AdMob::OnEventInterstitialFailed(const admob::LoadAdError& error) { EventInterstitialFailed(error.GetMessage()); }
void AdMob::OnEventInterstitialOpen() { EventInterstitialOpen(); }
void AdMob::OnEventInterstitialClosed() { EventInterstitialClosed(); }

// --- rewarded video

void AdMob::OnRequestVideo() {
  if (!client_) return;
  // Replacing the held ad deletes it, and a deleted ad raises nothing more: a stale load of the
  // old one can no longer mark the new one loaded.
  rewardedAd = client_->CreateRewardedAd(idVideo);
  if (!rewardedAd) return;
  rewardedAd->OnAdLoaded.Subscribe([this] { OnEventVideoLoaded(); });
  rewardedAd->OnAdFailedToLoad.Subscribe([this](const admob::LoadAdError& e) { OnEventVideoLoadedFailed(e); });
  rewardedAd->OnAdOpening.Subscribe([this] { OnEventVideoOpen(); });
  rewardedAd->OnAdClosed.Subscribe([this] { OnEventVideoAdClosed(); });
  rewardedAd->OnAdFailedToShow.Subscribe([this](const admob::AdError& e) { OnEventVideoOpenFailed(e); });
  rewardedAd->OnUserEarnedReward.Subscribe([this](const admob::Reward& r) { OnEventVideoEarnedReward(r); });
  rewardedAd->LoadAd(CreateRequest());
}

bool AdMob::IsVideoLoaded() { return videoLoaded && rewardedAd && rewardedAd->IsLoaded(); }

void AdMob::OnRewardVideo() {
  if (rewardedAd) rewardedAd->Show();
}

void AdMob::OnEventVideoLoaded() { EventVideoLoaded(); }
void AdMob::OnEventVideoLoadedFailed(const admob::LoadAdError& error) { EventVideoFailed(error.GetMessage()); }
void AdMob::OnEventVideoOpen() { EventVideoOpen(); }
// A loaded ad that could not be shown, kept apart from a failed load, which goes to
// EventVideoFailed.
void AdMob::OnEventVideoOpenFailed(const admob::AdError& error) { EventVideoOpenFail(error.GetMessage()); }
void AdMob::OnEventVideoAdClosed() { EventVideoClosed(); }

void AdMob::OnEventVideoEarnedReward(const admob::Reward& reward) {
  // Type and amount go no further than this log line: EventVideoCompleted takes no arguments.
  Log::Info("OnEventVideoEarnedReward : " + reward.Type + ", amount : " + AdNumberText(reward.Amount));
  EventVideoCompleted();
}

// --- rewarded interstitial

void AdMob::OnRequestRewardInterstitial() {
  if (!client_) return;
  // The ad held from an earlier load is left alone until the callback brings a new one.
  client_->LoadRewardedInterstitialAd(
      idRewordInterstitial, CreateRequest(),
      [this](std::unique_ptr<admob::RewardedInterstitialAd> ad, const admob::LoadAdError* error) {
        RewardInterstitialAdLoadCallback(std::move(ad), error);
      });
}

void AdMob::RewardInterstitialAdLoadCallback(std::unique_ptr<admob::RewardedInterstitialAd> ad,
                                             const admob::LoadAdError* error) {
  // A "success" without an ad cannot be shown; it counts as a failure with no message.
  if (error || !ad) {
    Log::Info("Admob RewardInterstitialAdFailed:" + (error ? error->GetMessage() : std::string()));
    rewardInterstitialLoaded = false;
    // The count rises before the retry is started, so the retried request is judged with this
    // failure included. The sixth failure in a row brings it to 6, past the 5 of
    // GetReqMaxFailTime. An ad held from before stays in place, but with the flag down the manager
    // no longer shows it.
    ++intiRewordFail;
    StartOnManager(DelayRequestRewardInterstitialAd(rewardInterstitialIntervalRetry));
    return;
  }
  // A fresh ad takes the place of the held one: an ad that was presented cannot be presented again.
  rewardedInterstitialAd = std::move(ad);
  rewardedInterstitialAd->OnAdFailedToPresentFullScreenContent.Subscribe(
      [this](const admob::AdError&) { HandleAdFailedToPresent(); });
  rewardedInterstitialAd->OnAdDidPresentFullScreenContent.Subscribe([this] { HandleAdDidPresent(); });
  rewardedInterstitialAd->OnAdDidDismissFullScreenContent.Subscribe([this] { HandleAdDidDismiss(); });
  rewardedInterstitialAd->OnPaidEvent.Subscribe([this](const admob::AdValue&) { HandlePaidEvent(); });
  intiRewordFail = 0;
  // Set last, when the new ad is held and its handlers are subscribed.
  rewardInterstitialLoaded = true;
}

void AdMob::OnRewardInterstitial(AdEarnedRewardCallback cb) {
  if (!rewardedInterstitialAd) return;
  // The callback moves into the handler, which turns the client's reward into an AdReward, so the
  // game needs no client types. An empty callback is accepted; with no ad held, the callback is
  // dropped without being called.
  rewardedInterstitialAd->Show([cb = std::move(cb)](const admob::Reward& reward) {
    if (cb) cb(AdReward{reward.Type, reward.Amount});
  });
}

// --- sound

void AdMob::SetMuted(bool muted) {
  // Mute and volume are set on the client for the whole application, so no ad has to be held.
  if (client_) client_->SetApplicationMuted(muted);
}

void AdMob::SetVolume(float volume) {
  if (client_) client_->SetApplicationVolume(volume);
}

// --- banner sizes

void AdMob::SetDensityProvider(std::function<float()> provider) { gDensity = std::move(provider); }

float AdMob::ScreenDensity() { return gDensity ? gDensity() : 160.f; }

// Whole-number factor from banner units to pixels, between 0 and 1000. Density 420 gives 2.625 and
// so 3; 400 gives 2.5 and so 2; 560 gives 3.5 and so 4. A density of 80 gives 0.5 and so 0, which
// callers must expect.
int AdMob::BannerScale() {
  float scale = ScreenDensity() / 160.f;
  // A broken or absurd density must not overflow the conversions below.
  if (!std::isfinite(scale) || scale <= 0) return 0;
  if (scale > 1000) return 1000;
  float low = std::floor(scale);
  float rest = scale - low;
  int whole = static_cast<int>(low);
  if (rest > 0.5f) return whole + 1;
  if (rest < 0.5f) return whole;
  return whole % 2 == 0 ? whole : whole + 1;  // a half goes to the even neighbour
}

int AdMob::BannerSizeToPixels(int size) {
  // Multiplied in 64 bits, where an int times at most 1000 always fits, then clamped to the int
  // range. At density 420 a size of 50 becomes 150.
  long long pixels = static_cast<long long>(size) * BannerScale();
  if (pixels > INT32_MAX) return INT32_MAX;
  if (pixels < INT32_MIN) return INT32_MIN;
  return static_cast<int>(pixels);
}

int AdMob::PixelsToBannerSize(int size) {
  int scale = BannerScale();
  // A scale of 0 would divide by zero, so it answers 0. The division drops the remainder: at scale
  // 3, 100 pixels give 33, which converts back to 99.
  return scale == 0 ? 0 : size / scale;
}

}  // namespace tr
