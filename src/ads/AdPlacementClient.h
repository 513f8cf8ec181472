// The browser's ad network as the AdPlacement adapter sees it: the Ad Placement API for HTML5
// games (adConfig and adBreak), exactly the calls and callbacks the adapter relies on. The web
// build ships a client that talks to the page (src/app/BrowserAds.cpp, web/ads.js); tests script
// their own.
//
// The API's contract, which every client keeps:
//  - LoadScript asks for the network's script once; it never blocks, and the browser's client
//    loads it only after the game's first frame. Calls made before it has arrived are kept and
//    run when it is ready. If it never arrives (offline, blocked), nothing is ever called back.
//  - AdConfig's onReady runs once the API is initialised.
//  - AdBreak: when an ad is shown, beforeAd runs just before it and afterAd after it, whatever
//    happened. For a reward: beforeReward(showAdFn) runs only when a rewarded ad is available;
//    calling showAdFn shows it; then adViewed (the reward is earned) or adDismissed, then afterAd.
//    adBreakDone always runs last, shown or not, with the placement's status. When no ad can be
//    shown, only adBreakDone runs.
//  - Every callback is delivered on the main thread from the frame loop, never inside a call to
//    the client (nor inside showAdFn). A client deleted drops what it still had to deliver.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace tr::adplacement {

// What adBreakDone reports (the API's placementInfo). breakStatus is one of notReady, timeout,
// error, noAdPreloaded, frequencyCapped, ignored, other, dismissed, viewed, invalid; a client
// passes on the API's text, cut to letters.
struct PlacementInfo {
  std::string breakType;
  std::string breakName;
  std::string breakFormat;  // interstitial or reward
  std::string breakStatus;
};

// One adBreak call. type: preroll, start, pause, next, browse (interstitials) or reward.
struct AdBreakOptions {
  std::string type;
  std::string name;
  std::function<void()> beforeAd;
  std::function<void()> afterAd;
  // Rewards only. showAdFn may be called once, later, when the player accepts.
  std::function<void(std::function<void()> showAdFn)> beforeReward;
  std::function<void()> adDismissed;
  std::function<void()> adViewed;
  std::function<void(const PlacementInfo& info)> adBreakDone;
};

struct AdConfigOptions {
  std::optional<bool> sound;            // sound: 'on' | 'off'
  std::optional<bool> preloadAdBreaks;  // preloadAdBreaks: 'on' | 'auto' (counts on the first call only)
  std::function<void()> onReady;
};

struct ScriptSettings {
  std::string client;  // a publisher id, checked by the caller (IsPublisherId)
  bool test = true;    // data-adbreak-test="on"
};

class AdPlacementClient {
 public:
  virtual ~AdPlacementClient() = default;
  virtual void LoadScript(const ScriptSettings& settings) = 0;
  virtual void AdConfig(AdConfigOptions options) = 0;
  virtual void AdBreak(AdBreakOptions options) = 0;
};

}  // namespace tr::adplacement
