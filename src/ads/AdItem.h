// One ad network unit: the network-independent half of an adapter.
//
// The base class keeps the loaded state of the four formats (banner, interstitial, rewarded video,
// rewarded interstitial), counts consecutive load failures, backs off the retry interval
// (doubling, capped at maxRetryInterval) and gives a format up after six failures in a row. It
// turns every network outcome into an AdEvent for its owner and traces all of it in the log.
// Adapters supply the network calls through the On... operations and call the Event...
// operations when the network answers.
//
// A unit is a plain object: its timed retries run as routines on the ad manager's node. A unit
// that is deleted while a retry waits is simply not retried.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/AdCallbacks.h"
#include "platform/Node.h"
#include "platform/Routine.h"

namespace tr {

class AdItem {
 public:
  // Initial retry intervals in seconds, shared by every unit; set before the first unit exists.
  static inline int32_t BannerIntervalRetry = 30;
  static inline int32_t IntiIntervalRetry = 10;
  static inline int32_t VideoIntervalRetry = 10;
  static inline int32_t RewardInterstitialIntervalRetry = 10;

  AdItem();
  virtual ~AdItem();
  AdItem(const AdItem&) = delete;
  AdItem& operator=(const AdItem&) = delete;

  std::string appKey;
  std::string appId;
  std::string idBanner;
  std::string idRewordInterstitial;
  std::string idInterstitail;
  std::string idVideo;
  bool bannerLoaded = false;
  bool interstitialLoaded = false;
  bool videoLoaded = false;
  bool rewardInterstitialLoaded = false;
  AdType itemType = AdType::undefine;
  AdEventCallback callback;
  bool isRequestBanner = false;
  int32_t bannerRate = 0;
  int32_t interstitialRate = 0;
  int32_t videoRate = 0;
  float maxRetryInterval = 90;
  float bannerIntervalRetry;
  float interstitialIntervalRetry;
  float videoIntervalRetry;
  float rewardInterstitialIntervalRetry;
  int32_t bannerReqFail = 0;
  int32_t intiReqFail = 0;
  int32_t videoReqFail = 0;
  int32_t intiRewordFail = 0;
  NodeRef parentGameObj;
  std::optional<std::string> testDeviceId;
  AdRewardVideoCallback rewardVideoCallback;

  // --- network operations, supplied by the adapter
  virtual void OnInit() = 0;
  virtual void OnRequestBanner() = 0;
  virtual void OnRequestInterstitial() = 0;
  virtual void OnRequestVideo() = 0;
  virtual void OnHideBanner() = 0;
  virtual void OnShowBanner() = 0;
  virtual void OnInterstitial() = 0;
  virtual void OnRewardVideo() = 0;
  virtual void OnRequestRewardInterstitial() = 0;
  virtual void OnRewardInterstitial(AdEarnedRewardCallback cb) = 0;
  virtual void SetMuted(bool muted) = 0;
  virtual void SetVolume(float volume) = 0;
  virtual bool IsInterstitalLoaded();
  virtual bool IsBannerLoaded();
  virtual bool IsVideoLoaded();
  // Forgets the banner, interstitial and video (not the rewarded interstitial); reports nothing.
  virtual void DisposeAd();
  virtual bool IsRewardInterstitialLoaded();
  virtual std::string ToString() const;
  // Whether the game's natural breaks between games go to this network's interstitial. The
  // rules' networks show none there (no game code shows one); the browser's may.
  virtual bool ShowsInterstitialBetweenGames() const { return false; }

  // --- set-up
  bool Init(AdType adType, Node* go, AdEventCallback cb);
  bool SetPlacement();

  // --- guarded load requests
  void RequestBanner();
  void RequestInterstitial();
  void RequestRewardVideo();
  void RequestRewardInterstitialAd();
  // The player wants a video: once the back-off has given the format up, a fresh start (count
  // and interval back to their first values) and a request now. While the back-off still runs
  // it does nothing: a retry is already on its way.
  void RenewRewardVideo();

  // --- shows; a refused show does nothing at all
  void ShowBanner();
  void HideBanner();
  void ShowInterstitial();
  // Keeps the callback even when nothing is loaded; the next show request replaces it.
  void ShowRewardVideo(AdRewardVideoCallback callback);
  void ShowRewardInterstitialAd(AdEarnedRewardCallback cb);

  // --- queries and small operations
  bool IsRequestBanner() const { return isRequestBanner; }
  AdType ItemType() const { return itemType; }
  // The highest consecutive-failure count at which a load request is still sent.
  int32_t GetReqMaxFailTime() const { return 5; }
  void SafeCallback(AdEvent adEvent);
  // The back-off step: doubles the interval, capped at maxRetryInterval.
  void UpdateDelayInterval(float& delay) const;

  // --- network outcomes, called by the adapter
  void EventBannerlReq();
  void EventBannerLoaded();
  void EventBannerFailed(const std::string& errorMsg);
  void EventBannerDispose();
  void EventInterstitialReq();
  void EventInterstitialLoaded();
  void EventInterstitialFailed(const std::string& errorMsg);
  void EventInterstitialOpen();
  void EventInterstitialClosed();
  void EventInterstitialDispose();
  void EventRewardVideoReq();
  void EventVideoLoaded();
  void EventVideoFailed(const std::string& errorMsg);
  void EventVideoOpen();
  void EventVideoOpenFail(const std::string& errorMsg);
  void EventVideoClosed();
  void EventVideoCompleted();

  // --- rewarded-interstitial presentation, subscribed by the adapter
  void HandleAdFailedToPresent();
  void HandleAdDidPresent();
  void HandleAdDidDismiss();
  void HandlePaidEvent();

  // --- retry routines: wait, then request once (start them on the ad manager's node)
  Routine DelayRequestBanner(float delayInterval);
  Routine DelayRequestInterstitial(float delayInterval);
  Routine DelayRequestVideo(float delayInterval);
  Routine DelayRequestRewardInterstitialAd(float delayInterval);

 protected:
  // The member name of itemType, as the log lines write it.
  std::string TypeName() const;
  // Starts a routine on the ad manager's node, which hosts all timed work of the ad layer.
  static RoutineHandle StartOnManager(Routine routine);

 private:
  Routine DelayThen(float delayInterval, void (AdItem::*request)());
  // Lets a waiting retry find out that its unit is gone.
  std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace tr
