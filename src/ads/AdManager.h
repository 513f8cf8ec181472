// The application's one ad manager.
//
// A component on its own node under the engine's persistent root, created on first access
// (Instance) and living as long as the engine. It builds one unit per served network through the
// unit-creating callback, gives each an empty child node and its event sink, and asks the units
// to load. It logs every event the units report and shows a loaded banner by itself only when
// auto-show is on. All timed work of the ad layer runs as routines on this node: the request
// pass, the event relay, the units' retries and the adapter's rewarded-interstitial retries.
//
// The show, hide, mute and volume operations address the first unit; the request pass every unit.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdCallbacks.h"
#include "ads/AdItem.h"
#include "platform/Component.h"
#include "platform/Routine.h"

namespace tr {

class AdManager : public Component {
 public:
  // The manager of the current engine, made on first access.
  static AdManager& Instance();
  // The manager if one exists, without making one.
  static AdManager* TryInstance();

  bool isReady = false;
  int32_t latelyPauseTime = 0;
  bool muted = false;
  float volume = 0.3f;
  AdItemCreateCallback adItemCreateCallback;
  AdCanShowInti adCanShowIntiCallback;
  std::vector<std::unique_ptr<AdItem>> adItems;
  bool isAutoShowBanner = false;
  // The networks the unit list is built for: the rules' one network, unless the facade chose the
  // browser's (GameAdHelper::Setup).
  std::vector<AdType> servedNetworks{AdType::admob};

  void Init(AdItemCreateCallback adItemCreate, bool isAutoShowBanner);
  bool IsReady() const { return isReady; }
  void SetNextAdItemList();
  void SetupAdDisplay();
  std::vector<std::unique_ptr<AdItem>> CreateAdItemList(const std::vector<AdType>& adTypes, const std::string& adName);
  Node* CreateEmptyAdGameObj(AdType type, const std::string& adName);

  // Request passes; forceReqBanner changes nothing.
  void RequestAd();
  void RequestAd(int delay);
  void RequestAd(bool forceReqBanner, int delay);
  Routine DoAdRequest(bool forceReqBanner, int delay);

  void OnAdEvent(AdItem& ad, AdEvent adEvent);
  // Applies a banner event one frame after it was reported. `ad` is only passed along, never read
  // after the wait (the unit list may have been rebuilt by then).
  Routine FireEvent(AdItem* ad, AdEvent adEvent);
  void HandleBannerEvent(AdItem* adItem, AdEvent adEvent);

  void ShowBanner();
  void HideBanner();
  void ShowInterstitial();
  // Shows only when a video is loaded; otherwise the callback is dropped and never runs.
  void ShowRewardVideo(AdRewardVideoCallback callback);
  void ShowRewardInterstitialAd(AdEarnedRewardCallback cb);
  // A natural break between games: the first unit's interstitial, when its network shows one there.
  void ShowInterstitialBetweenGames();
  void ShowInterstitialAfterAlert(AdWillShowIntiCallback willShow, AdDidShowIntiCallback didShow);
  Routine DoShowInterstitialAfterAlert(AdItem* item, AdWillShowIntiCallback willShow, AdDidShowIntiCallback didShow);

  bool IsShowBanner() const { return true; }
  bool IsShowInterstitial() const { return true; }
  // Whether a rewarded video can be shown now (the first unit has one loaded).
  bool IsRewardVideoReady() const;
  // A player asks for the video: a format the first unit gave up after six failures is asked
  // for afresh (see AdItem::RenewRewardVideo).
  void RenewRewardVideo();
  bool ShowAdBreak(AdType /*adType*/) const { return true; }

  void SetMuted(bool muted);
  void SetVolume(float volume);
  bool GetMuted() const { return muted; }
  float GetVolume() const { return volume; }
  void SetAdCanShowIntiCallback(AdCanShowInti callback) { adCanShowIntiCallback = std::move(callback); }

 private:
  AdItem* First() const { return adItems.empty() ? nullptr : adItems.front().get(); }
};

}  // namespace tr
