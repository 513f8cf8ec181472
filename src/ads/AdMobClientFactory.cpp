/*
 * Keeps one factory for the whole program and consults it on each call, so a swap affects only
 * clients made afterwards.
 */
#include "ads/AdMobClientFactory.h"

#include "ads/AdManager.h"
#include "ads/StandInAdMobClient.h"

namespace tr {

namespace {
AdMobClientFactory gFactory;
}

void SetAdMobClientFactory(AdMobClientFactory factory) { gFactory = std::move(factory); }

std::unique_ptr<admob::AdMobClient> MakeAdMobClient(const AdsConfig& config) {
  if (gFactory) return gFactory(config);
  return std::make_unique<admob::StandInAdMobClient>(config, AdManager::Instance().node());
}

}  // namespace tr
