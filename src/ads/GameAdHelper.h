// The game's only door to the ad layer: sets it up at start-up and forwards show requests to the
// ad manager. No state of its own.
#pragma once
#include <memory>

#include "ads/AdCallbacks.h"
#include "ads/AdItem.h"

namespace tr {

class GameAdHelper {
 public:
  // Enables the informational log level first, so every trace line of the layer is written,
  // then builds the manager and its AdMob unit and starts loading.
  static void Setup(bool isAutoShowBanner);
  static void ShowBanner();
  static void HideBanner();
  static void ShowInterstitial();
  // A natural break between games (a result screen's buttons): the browser's network may show
  // an interstitial there (a `next` placement); the rules' network shows none.
  static void ShowInterstitialBetweenGames();
  // Whether the game is silent (music and sound effects both off): the network's ads follow it.
  static void SetMuted(bool muted);
  static void ShowRewardInterstitialAd(AdEarnedRewardCallback cb);
  // callBack runs once the player has earned the reward; never when no video is loaded now.
  static void ShowRewardVideo(AdRewardVideoCallback callBack);
  // Whether ShowRewardVideo would show a video now.
  static bool IsRewardVideoReady();
  // The player asks for a video (a prop that needs one): a format given up is loaded afresh.
  static void RenewRewardVideo();
  // The network this run serves: the browser's (adplacement) when the build has a client for it
  // and assets/ads.json names a publisher, else admob (the stand-in). Says once in the log when
  // the browser's network is left out for want of a publisher id.
  static AdType ServedNetwork();
  // The unit-creating callback: an AdMob unit for admob, an AdPlacement unit for adplacement
  // (given a client and a publisher id), none for every other network.
  static std::unique_ptr<AdItem> CreateAdItem(AdType adType);
};

}  // namespace tr
