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
  static void ShowRewardInterstitialAd(AdEarnedRewardCallback cb);
  // callBack runs once the player has earned the reward; never when no video is loaded now.
  static void ShowRewardVideo(AdRewardVideoCallback callBack);
  // Whether ShowRewardVideo would show a video now.
  static bool IsRewardVideoReady();
  // The player asks for a video (a prop that needs one): a format given up is loaded afresh.
  static void RenewRewardVideo();
  // The unit-creating callback: an AdMob unit for admob, none for every other network.
  static std::unique_ptr<AdItem> CreateAdItem(AdType adType);
};

}  // namespace tr
