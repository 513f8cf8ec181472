/*
 * Builds the ad units and stands between them and the game. Init stores the unit-creating
 * callback, builds the list with it and starts a request pass; until then the list is empty and
 * the show operations do nothing. Units report back through the callback set on them, which leads
 * to OnAdEvent: the event is logged at once and handled a frame later in FireEvent, where only a
 * loaded banner causes any action. Shows test the first unit's loaded state before they reach it.
 */
#include "ads/AdManager.h"

#include "ads/AdText.h"
#include "platform/Engine.h"
#include "platform/Log.h"

namespace tr {

namespace {
// The manager lives on a node of the current engine; a new engine (a new test) reads the old
// handle as gone and gets a manager of its own.
NodeRef gManagerNode;
// Valid only while gManagerNode is: TryInstance tests the node first, so a pointer left over from
// an earlier engine is never handed out.
AdManager* gManager = nullptr;
}  // namespace

AdManager* AdManager::TryInstance() { return gManagerNode ? gManager : nullptr; }

AdManager& AdManager::Instance() {
  if (AdManager* m = TryInstance()) return *m;
  Node* n = Engine::Current().persistent()->CreateChild("AdManager");
  // The network's timers (loads, retries, back-off) do not stop for the game: a video that
  // holds the game beneath leaves them running.
  Engine::Current().KeepAwake(n);
  gManager = n->AddComponent<AdManager>();
  gManagerNode = n;
  return *gManager;
}

void AdManager::Init(AdItemCreateCallback adItemCreate, bool autoShowBanner) {
  isAutoShowBanner = autoShowBanner;
  adItemCreateCallback = std::move(adItemCreate);
  // The callback has to be stored before this, because the list is built from it. isReady then
  // means that set-up has run, not that an ad has loaded.
  SetNextAdItemList();
  isReady = true;
  Log::Info(" Init " + AdFlagText(isReady));
}

void AdManager::SetNextAdItemList() {
  // The new units are built and initialised before the assignment deletes the old ones. A rebuild
  // for the same networks finds their child nodes again by name.
  adItems = CreateAdItemList(servedNetworks, "ads");
  StartRoutine(node(), DoAdRequest(false, 0));
}

void AdManager::SetupAdDisplay() { SetNextAdItemList(); }

std::vector<std::unique_ptr<AdItem>> AdManager::CreateAdItemList(const std::vector<AdType>& adTypes,
                                                                 const std::string& adName) {
  std::vector<std::unique_ptr<AdItem>> list;
  for (AdType type : adTypes) {
    Node* go = CreateEmptyAdGameObj(type, adName);  // first: the node exists even without a unit
    if (!adItemCreateCallback) continue;
    std::unique_ptr<AdItem> unit = adItemCreateCallback(type);
    if (!unit) continue;
    // Parent, type and event sink are set before OnInit, so an event raised during initialisation
    // already has somewhere to go.
    unit->parentGameObj = go;
    unit->itemType = type;
    unit->callback = [this](AdItem& ad, AdEvent e) { OnAdEvent(ad, e); };
    unit->OnInit();
    list.push_back(std::move(unit));
  }
  return list;
}

Node* AdManager::CreateEmptyAdGameObj(AdType type, const std::string& adName) {
  std::string name = AdTypeName(type) + "-" + adName;
  Log::Info("CreateEmptyAdGameObj tag : " + name);
  // A direct child only, matched by its whole name (Find would read a "/" as a path).
  for (const auto& child : node()->children())
    if (child->name == name) return child.get();
  return node()->CreateChild(name);
}

void AdManager::RequestAd() { RequestAd(false, 0); }
void AdManager::RequestAd(int delay) { RequestAd(false, delay); }
void AdManager::RequestAd(bool /*forceReqBanner*/, int delay) { StartRoutine(node(), DoAdRequest(false, delay)); }

Routine AdManager::DoAdRequest(bool /*forceReqBanner*/, int delay) {
  // The list is read only after the wait, so a pass that was started before a rebuild asks the new
  // units.
  co_await WaitSeconds{static_cast<float>(delay)};
  // By index: a request may report events whose handling must not invalidate this walk.
  for (size_t i = 0; i < adItems.size(); ++i) {
    AdItem* unit = adItems[i].get();
    unit->RequestBanner();
    unit->RequestRewardVideo();
    unit->RequestInterstitial();
  }
}

void AdManager::OnAdEvent(AdItem& ad, AdEvent adEvent) {
  Log::Info(AdTypeName(ad.itemType) + " event :" + AdEventName(adEvent));
  StartRoutine(node(), FireEvent(&ad, adEvent));
}

Routine AdManager::FireEvent(AdItem* ad, AdEvent adEvent) {
  co_await NextFrame{};
  auto value = static_cast<int32_t>(adEvent);
  // Relies on the banner events lying together in AdEvent from banner_req to banner_dispose; a
  // banner event numbered outside that range would only be logged.
  if (value >= static_cast<int32_t>(AdEvent::banner_req) && value <= static_cast<int32_t>(AdEvent::banner_dispose))
    HandleBannerEvent(ad, adEvent);
}

void AdManager::HandleBannerEvent(AdItem* /*adItem*/, AdEvent adEvent) {
  // The banner shown is the first unit's, whichever unit reported the load; ShowBanner checks
  // again that it is still loaded.
  if (adEvent == AdEvent::banner_loaded && isAutoShowBanner) ShowBanner();
}

void AdManager::ShowBanner() {
  if (AdItem* unit = First(); unit && unit->IsBannerLoaded()) unit->ShowBanner();
}

void AdManager::HideBanner() {
  if (AdItem* unit = First()) unit->HideBanner();
}

void AdManager::ShowInterstitial() {
  if (AdItem* unit = First(); unit && unit->IsInterstitalLoaded()) unit->OnInterstitial();
}

void AdManager::ShowInterstitialBetweenGames() {
  if (AdItem* unit = First(); unit && unit->ShowsInterstitialBetweenGames()) ShowInterstitial();
}

void AdManager::ShowRewardVideo(AdRewardVideoCallback callback) {
  if (AdItem* unit = First(); unit && unit->IsVideoLoaded()) unit->ShowRewardVideo(std::move(callback));
}

bool AdManager::IsRewardVideoReady() const {
  AdItem* unit = First();
  return unit && unit->IsVideoLoaded();
}

void AdManager::RenewRewardVideo() {
  if (AdItem* unit = First()) unit->RenewRewardVideo();
}

void AdManager::ShowRewardInterstitialAd(AdEarnedRewardCallback cb) {
  // Both tests must pass: an adapter that overrides IsRewardInterstitialLoaded can add a condition
  // but cannot replace the base flag.
  if (AdItem* unit = First(); unit && unit->IsRewardInterstitialLoaded() && unit->rewardInterstitialLoaded)
    unit->OnRewardInterstitial(std::move(cb));
}

void AdManager::ShowInterstitialAfterAlert(AdWillShowIntiCallback willShow, AdDidShowIntiCallback didShow) {
  StartRoutine(node(), DoShowInterstitialAfterAlert(First(), std::move(willShow), std::move(didShow)));
}

Routine AdManager::DoShowInterstitialAfterAlert(AdItem* item, AdWillShowIntiCallback willShow,
                                                AdDidShowIntiCallback didShow) {
  // Without a unit neither callback runs, so a caller must not rely on didShow to continue.
  if (!item) co_return;
  bool showAdBreak = ShowAdBreak(item->itemType);
  if (willShow) willShow(showAdBreak);
  co_await WaitSeconds{0};
  // The first unit is looked up again because the list may have been rebuilt during the wait; item
  // is not used from here on.
  if (AdItem* unit = First(); unit && unit->IsInterstitalLoaded()) unit->OnInterstitial();
  if (showAdBreak) co_await WaitSeconds{0.1f};
  // Runs whether or not an interstitial was loaded, so it marks the end of the step rather than a
  // successful show.
  if (didShow) didShow();
}

void AdManager::SetMuted(bool value) {
  // Kept even when there is no unit, so GetMuted still answers with the last value set.
  muted = value;
  if (AdItem* unit = First()) unit->SetMuted(value);
}

void AdManager::SetVolume(float value) {
  volume = value;
  if (AdItem* unit = First()) unit->SetVolume(value);
}

}  // namespace tr
