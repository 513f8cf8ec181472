// Where the AdPlacement unit gets its client. Only the web build (and tests) put one in: without
// a factory the browser's network does not exist and the stand-in serves the ads.
#pragma once
#include <functional>
#include <memory>

#include "ads/AdPlacementClient.h"
#include "ads/AdsConfig.h"

namespace tr {

using AdPlacementClientFactory =
    std::function<std::unique_ptr<adplacement::AdPlacementClient>(const WebAdsConfig& config)>;

// Null removes it.
void SetAdPlacementClientFactory(AdPlacementClientFactory factory);
bool HasAdPlacementClientFactory();
// Null without a factory.
std::unique_ptr<adplacement::AdPlacementClient> MakeAdPlacementClient(const WebAdsConfig& config);

}  // namespace tr
