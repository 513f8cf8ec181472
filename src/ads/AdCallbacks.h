// Callback types of the ad layer.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ads/AdEvent.h"
#include "ads/AdType.h"

namespace tr {

class AdItem;

// The owner's event sink: called with the reporting unit and the event.
using AdEventCallback = std::function<void(AdItem& adItem, AdEvent adEvent)>;
// The game's reward action for one rewarded-video show.
using AdRewardVideoCallback = std::function<void()>;

// What a network grants for a watched rewarded interstitial.
struct AdReward {
  std::string Type;
  double Amount = 0;
};
// Earned-reward callback of a rewarded interstitial; the unit only passes it on to the adapter.
using AdEarnedRewardCallback = std::function<void(const AdReward& reward)>;

// Creates the unit for one network, or none.
using AdItemCreateCallback = std::function<std::unique_ptr<AdItem>(AdType adType)>;
using AdWillShowIntiCallback = std::function<void(bool showAdBreak)>;
using AdDidShowIntiCallback = std::function<void()>;
using AdCanShowInti = std::function<bool()>;

}  // namespace tr
