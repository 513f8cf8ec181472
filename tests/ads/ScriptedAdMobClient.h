// A test double of the AdMob client: records every call and lets the test raise the network's
// answers by hand. The ad objects are owned by the adapter; the shared ScriptState keeps the
// record and points at the objects the adapter currently holds (null once deleted).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ads/AdMobClient.h"
#include "platform/Engine.h"

namespace adtest {

namespace am = tr::admob;

// Stands in for the ad network: the adapter calls these classes as it would the real client, and
// the test decides when and how a load or show is answered. ScriptedAdMobClient creates the ad
// objects, hands their ownership to the adapter and leaves a raw pointer to the newest of a kind
// in ScriptState. The test reaches an ad through that pointer and raises its events, which run the
// adapter's handlers inside the call. Rewarded interstitials differ: the client stores a load
// callback, and the test supplies the ad object itself.
class ScriptedBanner;
class ScriptedInterstitial;
class ScriptedRewarded;
class ScriptedRewardedInterstitial;

// Held by shared_ptr from the client and the ads, so the record stays readable after the adapter
// has deleted them. The ad pointers own nothing and must be checked for null, or fetched again,
// after an event that may delete the ad.
struct ScriptState {
  struct Load {
    std::string kind;  // "Banner", "Interstitial", "Rewarded", "RewardedInterstitial"
    double time;
  };
  std::vector<std::string> calls;
  std::vector<Load> loads;
  ScriptedBanner* banner = nullptr;
  ScriptedInterstitial* interstitial = nullptr;
  ScriptedRewarded* rewarded = nullptr;
  ScriptedRewardedInterstitial* rewardedInterstitial = nullptr;
  // Empty when no request waits; a new request overwrites an unanswered one.
  am::RewardedInterstitialLoadCallback pendingRewardedInterstitialLoad;
  std::function<void()> initComplete;
  int initCalls = 0;
  bool muted = false;
  // Stays -1 until SetApplicationVolume is called.
  float volume = -1;

  void Call(std::string what) { calls.push_back(std::move(what)); }
  // Notes a load twice: with the engine's time for measuring waits, and as text such as
  // "Banner.LoadAd" for checking order. Needs a running engine for the time.
  void Loaded(const std::string& kind) {
    loads.push_back({kind, tr::Engine::Current().time()});
    Call(kind + ".LoadAd");
  }
  std::vector<double> LoadTimes(const std::string& kind) const {
    std::vector<double> out;
    for (auto& l : loads)
      if (l.kind == kind) out.push_back(l.time);
    return out;
  }
  // Answers a pending load of `kind` with a failure; true when there was one.
  bool FailPending(const std::string& kind, const std::string& message);
};

class ScriptedBanner : public am::BannerView {
 public:
  explicit ScriptedBanner(std::shared_ptr<ScriptState> s) : s_(std::move(s)) {}
  ~ScriptedBanner() override {
    // The comparison matters when a replacement is created before the old ad is deleted: the
    // pointer then already names the new ad and must not be cleared.
    if (s_->banner == this) s_->banner = nullptr;
  }
  void LoadAd(const am::AdRequest&) override {
    pending = true;
    s_->Loaded("Banner");
  }
  void Show() override {
    shown = true;
    s_->Call("Banner.Show");
  }
  void Hide() override {
    shown = false;
    s_->Call("Banner.Hide");
  }
  void Destroy() override { s_->Call("Banner.Destroy"); }
  // --- the network's answers
  void Load() {
    pending = false;
    OnAdLoaded.Raise();
  }
  void Fail(const std::string& message) {
    // Cleared before the event, because a handler may call LoadAd again at once; clearing
    // afterwards would wipe the mark of that new load.
    pending = false;
    OnAdFailedToLoad.Raise(am::LoadAdError{message});
  }
  bool pending = false;
  bool shown = false;

 private:
  std::shared_ptr<ScriptState> s_;
};

class ScriptedInterstitial : public am::InterstitialAd {
 public:
  explicit ScriptedInterstitial(std::shared_ptr<ScriptState> s) : s_(std::move(s)) {}
  ~ScriptedInterstitial() override {
    if (s_->interstitial == this) s_->interstitial = nullptr;
  }
  void LoadAd(const am::AdRequest&) override {
    pending = true;
    s_->Loaded("Interstitial");
  }
  bool IsLoaded() const override { return reportLoaded; }
  void Show() override { s_->Call("Interstitial.Show"); }
  void Destroy() override { s_->Call("Interstitial.Destroy"); }
  void Load() {
    pending = false;
    // Set ahead of the event, so a handler that asks IsLoaded already gets true.
    reportLoaded = true;
    OnAdLoaded.Raise();
  }
  void Fail(const std::string& message) {
    pending = false;
    OnAdFailedToLoad.Raise(am::LoadAdError{message});
  }
  void Open() { OnAdOpening.Raise(); }
  // Raising the event is the last step, as no member may be touched once the object is gone.
  void Close() { OnAdClosed.Raise(); }  // the adapter deletes this object in here
  bool pending = false;
  bool reportLoaded = false;

 private:
  std::shared_ptr<ScriptState> s_;
};

class ScriptedRewarded : public am::RewardedAd {
 public:
  explicit ScriptedRewarded(std::shared_ptr<ScriptState> s) : s_(std::move(s)) {}
  ~ScriptedRewarded() override {
    if (s_->rewarded == this) s_->rewarded = nullptr;
  }
  void LoadAd(const am::AdRequest&) override {
    pending = true;
    s_->Loaded("Rewarded");
  }
  bool IsLoaded() const override { return reportLoaded; }
  void Show() override { s_->Call("Rewarded.Show"); }
  void Load() {
    pending = false;
    reportLoaded = true;
    OnAdLoaded.Raise();
  }
  void Fail(const std::string& message) {
    pending = false;
    OnAdFailedToLoad.Raise(am::LoadAdError{message});
  }
  void Open() {
    // An opened video counts as spent, so IsLoaded is already false when the opening handler runs.
    reportLoaded = false;
    OnAdOpening.Raise();
  }
  void Earn(const std::string& type, double amount) { OnUserEarnedReward.Raise(am::Reward{type, amount}); }
  void Close() { OnAdClosed.Raise(); }                                            // deletes this object
  void FailShow(const std::string& message) { OnAdFailedToShow.Raise(am::AdError{message}); }  // deletes it too
  bool pending = false;
  bool reportLoaded = false;

 private:
  std::shared_ptr<ScriptState> s_;
};

class ScriptedRewardedInterstitial : public am::RewardedInterstitialAd {
 public:
  explicit ScriptedRewardedInterstitial(std::shared_ptr<ScriptState> s) : s_(std::move(s)) {}
  ~ScriptedRewardedInterstitial() override {
    if (s_->rewardedInterstitial == this) s_->rewardedInterstitial = nullptr;
  }
  void Show(std::function<void(const am::Reward&)> onEarned) override {
    s_->Call("RewardedInterstitial.Show");
    // Kept rather than called: showing alone earns nothing until the test invokes earned with a
    // reward.
    earned = std::move(onEarned);
  }
  void Present() { OnAdDidPresentFullScreenContent.Raise(); }
  void Dismiss() { OnAdDidDismissFullScreenContent.Raise(); }
  void Paid() { OnPaidEvent.Raise(am::AdValue{1000, "EUR"}); }
  void FailPresent() { OnAdFailedToPresentFullScreenContent.Raise(am::AdError{"gone"}); }
  // Empty until Show is called; invoking it earlier throws std::bad_function_call.
  std::function<void(const am::Reward&)> earned;

 private:
  std::shared_ptr<ScriptState> s_;
};

class ScriptedAdMobClient : public am::AdMobClient {
 public:
  explicit ScriptedAdMobClient(std::shared_ptr<ScriptState> s) : s_(std::move(s)) {}
  void Initialize(std::function<void()> onComplete) override {
    ++s_->initCalls;
    // Initialization does not finish by itself; the test completes it by calling initComplete.
    s_->initComplete = std::move(onComplete);
    s_->Call("Initialize");
  }
  std::unique_ptr<am::BannerView> CreateBannerView(const std::string& id, am::AdSize size, am::AdPosition) override {
    s_->Call("CreateBannerView " + id + " " + std::to_string(size.width) + "x" + std::to_string(size.height));
    auto b = std::make_unique<ScriptedBanner>(s_);
    // Taken before the return gives ownership away; the banner's destructor resets it.
    s_->banner = b.get();
    return b;
  }
  std::unique_ptr<am::InterstitialAd> CreateInterstitialAd(const std::string& id) override {
    s_->Call("CreateInterstitialAd " + id);
    auto i = std::make_unique<ScriptedInterstitial>(s_);
    s_->interstitial = i.get();
    return i;
  }
  std::unique_ptr<am::RewardedAd> CreateRewardedAd(const std::string& id) override {
    s_->Call("CreateRewardedAd " + id);
    auto r = std::make_unique<ScriptedRewarded>(s_);
    s_->rewarded = r.get();
    return r;
  }
  void LoadRewardedInterstitialAd(const std::string& id, const am::AdRequest&,
                                  am::RewardedInterstitialLoadCallback onLoaded) override {
    // Written directly instead of through Loaded, since the call text here carries the ad unit id.
    // No ad object exists yet; it arrives through the callback.
    s_->loads.push_back({"RewardedInterstitial", tr::Engine::Current().time()});
    s_->Call("LoadRewardedInterstitialAd " + id);
    s_->pendingRewardedInterstitialLoad = std::move(onLoaded);
  }
  // Mute and volume keep just the latest value and add nothing to calls.
  void SetApplicationMuted(bool muted) override { s_->muted = muted; }
  void SetApplicationVolume(float volume) override { s_->volume = volume; }

 private:
  std::shared_ptr<ScriptState> s_;
};

// Defined down here because it needs the complete ad classes, and inline because it sits in a
// header. It can be called after every frame: once a load is answered its pending mark is gone, so
// further calls return false until the adapter requests again.
inline bool ScriptState::FailPending(const std::string& kind, const std::string& message) {
  // The comma runs Fail first and then returns true. Nothing reads the banner afterwards, as the
  // handler may have replaced it.
  if (kind == "Banner" && banner && banner->pending) return banner->Fail(message), true;
  if (kind == "Interstitial" && interstitial && interstitial->pending) return interstitial->Fail(message), true;
  if (kind == "Rewarded" && rewarded && rewarded->pending) return rewarded->Fail(message), true;
  if (kind == "RewardedInterstitial" && pendingRewardedInterstitialLoad) {
    // Moved out before the call, so that a new request made inside the callback lands in an empty
    // slot and is not erased afterwards.
    auto load = std::move(pendingRewardedInterstitialLoad);
    // A moved-from std::function is left in an unspecified state, so the slot is emptied
    // explicitly.
    pendingRewardedInterstitialLoad = nullptr;
    am::LoadAdError error{message};
    // A failure is a null ad plus an error. The error lives on this stack frame, so the pointer is
    // valid only during the call.
    load(nullptr, &error);
    return true;
  }
  // Reached for an unknown kind, an ad that is gone, or one with no load waiting.
  return false;
}

}  // namespace adtest
