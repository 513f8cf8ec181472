/*
 * Keeps a single factory that is consulted on each call; a factory may itself return null, so
 * HasAdPlacementClientFactory does not promise a client.
 */
#include "ads/AdPlacementClientFactory.h"

namespace tr {

namespace {
AdPlacementClientFactory gFactory;
}

void SetAdPlacementClientFactory(AdPlacementClientFactory factory) { gFactory = std::move(factory); }

bool HasAdPlacementClientFactory() { return static_cast<bool>(gFactory); }

std::unique_ptr<adplacement::AdPlacementClient> MakeAdPlacementClient(const WebAdsConfig& config) {
  return gFactory ? gFactory(config) : nullptr;
}

}  // namespace tr
