#include "ads/GameAdHelper.h"

#include "ads/AdManager.h"
#include "ads/AdMob.h"
#include "ads/AdMobClientFactory.h"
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
  if (AdManager* manager = Manager()) manager->Init(&GameAdHelper::CreateAdItem, isAutoShowBanner);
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
  if (adType != AdType::admob) return nullptr;
  AdsConfig config = LoadAdsConfig();
  return std::make_unique<AdMob>(MakeAdMobClient(config), config);
}

}  // namespace tr
