// Settings of the ad network stand-in and the ad unit identifiers, read from assets/ads.json.
//
//   {"appId": "ca-app-pub-<16 digits>/<10 digits>",
//    "adUnits": {"banner": "...", "interstitial": "...", "rewardedVideo": "...", "rewardedInterstitial": "..."},
//    "fillRate": 0.9,            share of loads that succeed, 0..1
//    "loadDelaySeconds": 2,      time a load takes, 0..60
//    "failureMessage": "No fill",
//    "rewardSeconds": 5,         length of a rewarded video, 1..60
//    "closeDelaySeconds": 0.6,   the video stays up this long after the reward, 0..10
//    "reward": {"type": "props", "amount": 1},
//    "web": {                    the browser's ad network (the Ad Placement API for HTML5 games)
//      "client": "",             the publisher id, "ca-pub-" + digits; empty: no network, the
//                                stand-in serves the browser too
//      "test": true,             test ads only (data-adbreak-test="on"); false for real ads
//      "formats": {"rewardedVideo": true, "interstitial": true}}}   which formats it serves
//
// Every field is optional. A missing or broken file gives the built-in values (one log line); a
// bad field keeps its built-in value (one log line naming the bad fields).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tr {

// The browser's ad network. The publisher id is not a secret, but it ends up in a script address,
// so only the network's own form is taken.
struct WebAdsConfig {
  std::string client;
  bool test = true;
  bool rewardedVideo = true;
  bool interstitial = true;
};

struct AdsConfig {
  std::string appId = "ca-app-pub-7305918246153027/6190427385";
  std::string bannerId = "ca-app-pub-7305918246153027/2841739056";
  std::string interstitialId = "ca-app-pub-7305918246153027/5067281934";
  std::string videoId = "ca-app-pub-7305918246153027/8315906247";
  std::string rewardInterstitialId = "ca-app-pub-7305918246153027/1598243670";
  float fillRate = 0.9f;
  float loadDelay = 2.0f;
  std::string failureMessage = "No fill";
  float rewardSeconds = 5;
  float closeDelay = 0.6f;
  std::string rewardType = "props";
  double rewardAmount = 1;
  WebAdsConfig web;
};

// True for "ca-app-pub-" + 16 digits + "/" + 10 digits.
bool IsAdUnitId(std::string_view id);

// True for "ca-pub-" + 1 to 20 digits, the form of a publisher id (16 digits today). Nothing else
// may reach the ad script's address.
bool IsPublisherId(std::string_view id);

// Reads the settings from JSON text. `problem` gets the log line to write (empty when all is
// well); the result holds every good field and built-in values for the rest.
AdsConfig ParseAdsConfig(std::string_view text, std::string* problem);

// The settings for this run: assets/ads.json (via the resource loader), then the override of
// SetAdsOverride. Writes at most one log line; with `problem`, puts it there instead (empty when
// all is well).
AdsConfig LoadAdsConfig(std::string* problem = nullptr);

// Applies a command-line value "always" (fill rate 1), "never" (0) or a rate 0..1 ("0.25").
// False, and `config` untouched, for anything else.
bool ApplyAdsOverride(const std::string& value, AdsConfig& config);

// Remembers the override for every later LoadAdsConfig (the app calls it for --ads before the ad
// layer is set up). False, and nothing remembered, for a bad value.
bool SetAdsOverride(const std::string& value);
void ClearAdsOverride();

}  // namespace tr
