#include "ads/GameAdHelper.h"

#include "ads/AdManager.h"
#include "ads/AdMob.h"
#include "ads/AdMobClientFactory.h"
#include "ads/AdPlacement.h"
#include "ads/AdPlacementClientFactory.h"
#include "ads/AdsConfig.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace tr {

namespace {
// The forwarding calls do nothing without an engine (nothing could be shown anyway).
AdManager* Manager() { return Engine::TryCurrent() ? &AdManager::Instance() : nullptr; }
}  // namespace

void GameAdHelper::Setup(bool isAutoShowBanner) {
  Log::SetLevel(LogLevel::Normal);
  AdManager* manager = Manager();
  if (!manager) return;
  manager->servedNetworks = {ServedNetwork()};
  manager->Init(&GameAdHelper::CreateAdItem, isAutoShowBanner);
}

AdType GameAdHelper::ServedNetwork() {
  // Only a build that can reach the browser's network (the web build) has a client for it.
  if (!HasAdPlacementClientFactory()) return AdType::admob;
  // Read quietly: the unit's own reading writes the file's problems (a bad publisher id among
  // them, which leaves the id empty).
  std::string problem;
  if (LoadAdsConfig(&problem).web.client.empty()) {
    Log::Info("No publisher id for the browser's ad network (web.client in assets/ads.json): "
              "no ad script is loaded, and the stand-in network serves the ads");
    return AdType::admob;
  }
  return AdType::adplacement;
}

void GameAdHelper::ShowInterstitialBetweenGames() {
  if (AdManager* manager = Manager()) manager->ShowInterstitialBetweenGames();
}

void GameAdHelper::SetMuted(bool muted) {
  if (AdManager* manager = Manager()) manager->SetMuted(muted);
}

void GameAdHelper::ShowBanner() {
  if (AdManager* manager = Manager()) manager->ShowBanner();
}

void GameAdHelper::HideBanner() {
  if (AdManager* manager = Manager()) manager->HideBanner();
}

void GameAdHelper::ShowInterstitial() {
  if (AdManager* manager = Manager()) manager->ShowInterstitial();
}

void GameAdHelper::ShowRewardInterstitialAd(AdEarnedRewardCallback cb) {
  if (AdManager* manager = Manager()) manager->ShowRewardInterstitialAd(std::move(cb));
}

void GameAdHelper::ShowRewardVideo(AdRewardVideoCallback callBack) {
  if (AdManager* manager = Manager()) manager->ShowRewardVideo(std::move(callBack));
}

bool GameAdHelper::IsRewardVideoReady() {
  AdManager* manager = Manager();
  return manager && manager->IsRewardVideoReady();
}

void GameAdHelper::RenewRewardVideo() {
  if (AdManager* manager = Manager()) manager->RenewRewardVideo();
}

std::unique_ptr<AdItem> GameAdHelper::CreateAdItem(AdType adType) {
  if (adType == AdType::adplacement) {
    if (!HasAdPlacementClientFactory()) return nullptr;
    AdsConfig config = LoadAdsConfig();
    if (!IsPublisherId(config.web.client)) return nullptr;
    return std::make_unique<AdPlacement>(MakeAdPlacementClient(config.web), config.web);
  }
  if (adType != AdType::admob) return nullptr;
  AdsConfig config = LoadAdsConfig();
  return std::make_unique<AdMob>(MakeAdMobClient(config), config);
}

}  // namespace tr
