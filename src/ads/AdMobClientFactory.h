// Where the AdMob unit gets its client: the stand-in by default; tests put in a scripted one.
#pragma once
#include <functional>
#include <memory>

#include "ads/AdMobClient.h"
#include "ads/AdsConfig.h"

namespace tr {

using AdMobClientFactory = std::function<std::unique_ptr<admob::AdMobClient>(const AdsConfig& config)>;

// Null restores the stand-in.
void SetAdMobClientFactory(AdMobClientFactory factory);
// The client for a new AdMob unit. The stand-in runs its delays on the ad manager's node.
std::unique_ptr<admob::AdMobClient> MakeAdMobClient(const AdsConfig& config);

}  // namespace tr
