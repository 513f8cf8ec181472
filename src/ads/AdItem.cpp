/*
 * Runs the request, outcome and retry cycle of one ad unit. A Request method checks its failure
 * count and calls the matching OnRequest hook; the Event and Handle methods then record the
 * outcome in the loaded flags, counts and waits that the Show methods and later requests depend
 * on. Banner, interstitial and video outcomes also go to the owner's callback, and a failed load
 * starts a delayed request on the AdManager's node. Init has to come first, as it supplies the
 * type, the parent and the callback.
 */
#include "ads/AdItem.h"

#include "ads/AdManager.h"
#include "ads/AdText.h"
#include "platform/Log.h"
#include "platform/Routine.h"

namespace tr {

namespace {
// The retry body. It holds the unit only weakly: a unit replaced while its retry waits is gone,
// and its retry must then do nothing.
Routine WaitThenRequest(std::weak_ptr<char> life, AdItem* unit, float seconds, void (AdItem::*request)()) {
  // The parameters are taken by value, so they live in the coroutine and survive the wait. The
  // unit itself is a bare pointer and may dangle by then, so the expiry test has to come before
  // any use of it.
  co_await WaitSeconds{seconds};
  if (life.expired()) co_return;
  (unit->*request)();
}
}  // namespace

// The waits start at the base intervals; a successful load sets the banner, interstitial and video
// waits back to the same figures.
AdItem::AdItem()
    : bannerIntervalRetry(static_cast<float>(BannerIntervalRetry)),
      interstitialIntervalRetry(static_cast<float>(IntiIntervalRetry)),
      videoIntervalRetry(static_cast<float>(VideoIntervalRetry)),
      rewardInterstitialIntervalRetry(static_cast<float>(RewardInterstitialIntervalRetry)) {}

AdItem::~AdItem() = default;

std::string AdItem::TypeName() const { return AdTypeName(itemType); }

// Retries are tied to the AdManager's node, not to the unit's parentGameObj.
RoutineHandle AdItem::StartOnManager(Routine routine) { return StartRoutine(AdManager::Instance().node(), std::move(routine)); }

// life_ is handed over as a weak pointer, so a waiting retry does not keep the unit alive.
Routine AdItem::DelayThen(float delayInterval, void (AdItem::*request)()) {
  return WaitThenRequest(life_, this, delayInterval, request);
}

// --- base implementations of the queries

bool AdItem::IsInterstitalLoaded() { return interstitialLoaded; }
bool AdItem::IsBannerLoaded() { return bannerLoaded; }
bool AdItem::IsVideoLoaded() { return videoLoaded; }
bool AdItem::IsRewardInterstitialLoaded() { return rewardInterstitialLoaded; }

void AdItem::DisposeAd() {
  bannerLoaded = false;
  interstitialLoaded = false;
  videoLoaded = false;
}

std::string AdItem::ToString() const {
  // The base fields on purpose: an adapter's own identifiers hide them and are not reported.
  return TypeName() + ", appKey = " + appKey + ", appId = " + appId + ", idBanner = " + idBanner +
         ", idInterstitail = " + idInterstitail + ", idVideo = " + idVideo;
}

// --- set-up

bool AdItem::Init(AdType adType, Node* go, AdEventCallback cb) {
  itemType = adType;
  parentGameObj = go;
  callback = std::move(cb);
  // Called last, so that the hook finds the type, parent and callback already set.
  OnInit();
  return true;
}

// Runs the set-up hook again while keeping the type, parent and callback from Init.
bool AdItem::SetPlacement() {
  OnInit();
  return true;
}

// --- requests

void AdItem::RequestBanner() {
  // With a limit of 3, failure counts 0 to 3 still pass and 4 is refused. isRequestBanner turns
  // away a second call while one is pending; a load, a failure or a dispose clears it.
  if (bannerReqFail <= GetReqMaxFailTime() && !isRequestBanner) {
    // Sets the pending flag before the hook runs. In the other order, a hook that reported its
    // outcome at once would have its cleared flag raised again, and later requests would be
    // refused.
    EventBannerlReq();
    OnRequestBanner();
  }
}

void AdItem::RequestInterstitial() {
  // Counts 0 to 5 pass, so after six failures in a row the unit stops asking. Only a load sets the
  // count back to 0 here.
  if (intiReqFail < 6) {
    EventInterstitialReq();
    OnRequestInterstitial();
    return;
  }
  Log::Info("intiReqFail : " + std::to_string(intiReqFail));
  Log::Info("abandon inti req !");
}

void AdItem::RequestRewardVideo() {
  if (videoReqFail < 6) {
    SafeCallback(AdEvent::video_req);
    OnRequestVideo();
    return;
  }
  Log::Info("videoReqFail : " + std::to_string(videoReqFail));
  Log::Info("abandon video req !");
}

void AdItem::RenewRewardVideo() {
  // Below six failures the normal retries are still going, so there is nothing to revive.
  if (videoReqFail < 6) return;
  Log::Info("Video Renew: " + TypeName() + " videoReqFail : " + std::to_string(videoReqFail));
  // Must precede the request, which would be refused while the count is still 6.
  videoReqFail = 0;
  videoIntervalRetry = static_cast<float>(VideoIntervalRetry);
  RequestRewardVideo();
}

void AdItem::RequestRewardInterstitialAd() {
  if (intiRewordFail < 6) {
    OnRequestRewardInterstitial();
    return;
  }
  Log::Info("RewardInterstitialReqFail : " + std::to_string(intiRewordFail));
}

// --- shows

void AdItem::ShowBanner() {
  if (IsBannerLoaded()) OnShowBanner();
}

void AdItem::HideBanner() {
  Log::Info("HideBanner : " + TypeName());
  OnHideBanner();
}

void AdItem::ShowInterstitial() {
  if (IsInterstitalLoaded()) OnInterstitial();
}

void AdItem::ShowRewardVideo(AdRewardVideoCallback cb) {
  // Stored before the show starts, because EventVideoCompleted reads it from the member and may be
  // called while OnRewardVideo is still running.
  rewardVideoCallback = std::move(cb);
  if (IsVideoLoaded()) OnRewardVideo();
}

// The callback is passed straight on and not stored; when nothing is loaded it is dropped
// uncalled.
void AdItem::ShowRewardInterstitialAd(AdEarnedRewardCallback cb) {
  if (rewardInterstitialLoaded) OnRewardInterstitial(std::move(cb));
}

// --- small operations

void AdItem::SafeCallback(AdEvent adEvent) {
  // A copy: the sink may replace the unit's callback while it runs.
  if (auto cb = callback) cb(*this, adEvent);
}

// Doubles the wait up to maxRetryInterval: a wait of 10 under a cap of 60 goes 20, 40, 60, 60.
// Failures call this before starting the retry, so the first retry already waits twice the base.
void AdItem::UpdateDelayInterval(float& delay) const {
  delay = delay + delay;
  if (delay >= maxRetryInterval) delay = maxRetryInterval;
}

// --- banner outcomes

void AdItem::EventBannerlReq() {
  Log::Info("Banner Request: " + TypeName());
  isRequestBanner = true;
  SafeCallback(AdEvent::banner_req);
}

void AdItem::EventBannerLoaded() {
  bannerReqFail = 0;
  bannerIntervalRetry = static_cast<float>(BannerIntervalRetry);
  bannerLoaded = true;
  isRequestBanner = false;
  // Written after the reset, so the count it shows is the fresh 0.
  Log::Info("Banner Loaded: " + TypeName() + " bannerReqFail : " + std::to_string(bannerReqFail));
  SafeCallback(AdEvent::banner_loaded);
}

void AdItem::EventBannerFailed(const std::string& errorMsg) {
  Log::Info("Banner Failed: " + TypeName() + " msg:" + errorMsg);
  ++bannerReqFail;
  UpdateDelayInterval(bannerIntervalRetry);
  bannerLoaded = false;
  // Has to be cleared before the retry fires, or RequestBanner would take the old request as still
  // pending and do nothing.
  isRequestBanner = false;
  Log::Info("bannerIntervalRetry: " + AdNumberText(bannerIntervalRetry));
  Log::Info("bannerReqFail: " + std::to_string(bannerReqFail));
  SafeCallback(AdEvent::banner_failed);
  StartOnManager(DelayRequestBanner(bannerIntervalRetry));
}

void AdItem::EventBannerDispose() {
  Log::Info("Banner Dispose: " + TypeName());
  bannerLoaded = false;
  isRequestBanner = false;
  SafeCallback(AdEvent::banner_dispose);
}

// --- interstitial outcomes

void AdItem::EventInterstitialReq() {
  Log::Info("Interstitial Request: " + TypeName());
  // From here until the next load, ShowInterstitial finds nothing to show by this flag.
  interstitialLoaded = false;
  SafeCallback(AdEvent::interstitial_req);
}

void AdItem::EventInterstitialLoaded() {
  Log::Info("Interstitial Loaded: " + TypeName());
  intiReqFail = 0;
  interstitialLoaded = true;
  interstitialIntervalRetry = static_cast<float>(IntiIntervalRetry);
  SafeCallback(AdEvent::interstitial_loaded);
}

void AdItem::EventInterstitialFailed(const std::string& errorMsg) {
  Log::Info("Interstitial Failed: " + TypeName() + " msg:" + errorMsg);
  ++intiReqFail;
  interstitialLoaded = false;
  UpdateDelayInterval(interstitialIntervalRetry);
  Log::Info("interstitialIntervalRetry: " + AdNumberText(interstitialIntervalRetry));
  Log::Info("intiReqFail: " + std::to_string(intiReqFail));
  SafeCallback(AdEvent::interstitial_failed);
  // Started after the sixth failure too; RequestInterstitial then finds the count at 6, logs that
  // it gives up, and starts no further retry.
  StartOnManager(DelayRequestInterstitial(interstitialIntervalRetry));
}

void AdItem::EventInterstitialOpen() {
  Log::Info("Interstitial Open: " + TypeName());
  // A loaded ad serves one show, so the flag drops as soon as it opens.
  interstitialLoaded = false;
  SafeCallback(AdEvent::interstitial_opened);
}

void AdItem::EventInterstitialClosed() {
  interstitialLoaded = false;
  // The owner hears of the close before the next ad is requested, so interstitial_closed comes
  // ahead of interstitial_req.
  SafeCallback(AdEvent::interstitial_closed);
  RequestInterstitial();
}

void AdItem::EventInterstitialDispose() {
  Log::Info("Interstitial Dispose: " + TypeName());
  interstitialLoaded = false;
  SafeCallback(AdEvent::interstitial_dispose);
}

// --- rewarded-video outcomes

void AdItem::EventRewardVideoReq() { SafeCallback(AdEvent::video_req); }

void AdItem::EventVideoLoaded() {
  // Count and wait are reset before the owner is told, so a request made from the callback starts
  // afresh.
  videoReqFail = 0;
  videoIntervalRetry = static_cast<float>(VideoIntervalRetry);
  videoLoaded = true;
  SafeCallback(AdEvent::video_loaded);
  Log::Info("Video Loaded: " + TypeName());
}

void AdItem::EventVideoFailed(const std::string& errorMsg) {
  Log::Info("Video Failed: " + TypeName() + " msg:" + errorMsg);
  ++videoReqFail;
  UpdateDelayInterval(videoIntervalRetry);
  videoLoaded = false;
  Log::Info("videoIntervalRetry: " + AdNumberText(videoIntervalRetry));
  Log::Info("videoReqFail: " + std::to_string(videoReqFail));
  SafeCallback(AdEvent::video_loaded_failed);
  // Once the count reaches 6 this last retry is refused by RequestRewardVideo, and loading resumes
  // through RenewRewardVideo.
  StartOnManager(DelayRequestVideo(videoIntervalRetry));
}

void AdItem::EventVideoOpen() {
  Log::Info("Video Open: " + TypeName());
  videoLoaded = false;
  SafeCallback(AdEvent::video_opened);
}

void AdItem::EventVideoOpenFail(const std::string& errorMsg) {
  Log::Info("Video OpenFail: " + TypeName() + " msg:" + errorMsg);
  videoLoaded = false;
  SafeCallback(AdEvent::video_opened_failed);
  // A failed opening is not a failed load: videoReqFail and the wait stay as they are, and a new
  // ad is requested at once.
  RequestRewardVideo();
}

void AdItem::EventVideoClosed() {
  Log::Info("Video Closed: " + TypeName());
  videoLoaded = false;
  SafeCallback(AdEvent::video_closed);
  RequestRewardVideo();
}

void AdItem::EventVideoCompleted() {
  Log::Info("Video Completed: " + TypeName());
  // Kept for the next reward of the same show; a copy, since the game's action may start a new
  // show request that replaces it while it runs.
  if (auto reward = rewardVideoCallback) reward();
  // Sent after the game's reward action, and also when no action was set.
  SafeCallback(AdEvent::video_earned_reward);
}

// --- rewarded-interstitial presentation

void AdItem::HandleAdFailedToPresent() {
  Log::Info("Rewarded interstitial ad has failed to present.");
  rewardInterstitialLoaded = false;
  RequestRewardInterstitialAd();
}

void AdItem::HandleAdDidPresent() {
  Log::Info("Rewarded interstitial ad has presented.");
  // No new request yet; it follows when the ad is dismissed.
  rewardInterstitialLoaded = false;
}

void AdItem::HandleAdDidDismiss() {
  Log::Info("Rewarded interstitial ad has dismissed presentation.");
  rewardInterstitialLoaded = false;
  RequestRewardInterstitialAd();
}

void AdItem::HandlePaidEvent() {
  Log::Info("Rewarded interstitial ad has received a paid event.");
  rewardInterstitialLoaded = false;
  RequestRewardInterstitialAd();
}

// --- retry routines

Routine AdItem::DelayRequestBanner(float delayInterval) { return DelayThen(delayInterval, &AdItem::RequestBanner); }
// The wait ends in the ordinary request method, so a retry passes the same failure limit and
// reports the same event as a first request.
Routine AdItem::DelayRequestInterstitial(float delayInterval) {
  return DelayThen(delayInterval, &AdItem::RequestInterstitial);
}
Routine AdItem::DelayRequestVideo(float delayInterval) { return DelayThen(delayInterval, &AdItem::RequestRewardVideo); }
// The Handle methods above ask again at once; this form waits first, for as long as its caller
// says.
Routine AdItem::DelayRequestRewardInterstitialAd(float delayInterval) {
  return DelayThen(delayInterval, &AdItem::RequestRewardInterstitialAd);
}

}  // namespace tr
