// The AdMob client as the adapter sees it: exactly the operations and events the ad layer relies
// on, and nothing else. The game ships a stand-in (StandInAdMobClient); tests script their own.
//
// Contract for implementations: every event and callback is delivered on the main thread, from
// the frame loop. Loads always answer later, never inside the load call; a show may raise its
// opening or show-failure event before it returns. An ad object raises nothing once it is
// deleted. A handler may delete the ad object whose event it is handling (a closed ad requests
// its successor); ClientEvent allows that.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tr::admob {

// An ad request; the game sets no options (no keywords, test devices or extras).
struct AdRequest {};

struct LoadAdError {
  std::string message;
  const std::string& GetMessage() const { return message; }
};

struct AdError {
  std::string message;
  const std::string& GetMessage() const { return message; }
};

struct Reward {
  std::string Type;
  double Amount = 0;
};

struct AdValue {
  long long valueMicros = 0;
  std::string currencyCode;
};

struct AdSize {
  int width = 320;
  int height = 50;
  static constexpr AdSize Banner() { return {320, 50}; }
};

enum class AdPosition { Bottom };

// A client event with any number of subscribers, raised in subscription order.
template <class... Args>
class ClientEvent {
 public:
  using Handler = std::function<void(Args...)>;
  ClientEvent() : state_(std::make_shared<State>()) {}
  ~ClientEvent() { state_->gone = true; }
  ClientEvent(const ClientEvent&) = delete;
  ClientEvent& operator=(const ClientEvent&) = delete;

  void Subscribe(Handler handler) { state_->handlers.push_back(std::move(handler)); }
  size_t HandlerCount() const { return state_->handlers.size(); }
  // A handler may delete the owner of this event; the handlers after it are then skipped.
  void Raise(Args... args) const {
    auto state = state_;
    auto handlers = state->handlers;
    for (auto& h : handlers) {
      if (state->gone) return;
      h(args...);
    }
  }

 private:
  struct State {
    std::vector<Handler> handlers;
    bool gone = false;
  };
  std::shared_ptr<State> state_;
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  ClientEvent<> OnAdLoaded;
  ClientEvent<const LoadAdError&> OnAdFailedToLoad;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  ClientEvent<> OnAdLoaded;
  ClientEvent<const LoadAdError&> OnAdFailedToLoad;
  ClientEvent<> OnAdOpening;
  ClientEvent<> OnAdClosed;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
};

class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  ClientEvent<> OnAdLoaded;
  ClientEvent<const LoadAdError&> OnAdFailedToLoad;
  ClientEvent<> OnAdOpening;
  ClientEvent<> OnAdClosed;
  ClientEvent<const AdError&> OnAdFailedToShow;
  ClientEvent<const Reward&> OnUserEarnedReward;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
};

class RewardedInterstitialAd {
 public:
  virtual ~RewardedInterstitialAd() = default;
  ClientEvent<const AdError&> OnAdFailedToPresentFullScreenContent;
  ClientEvent<> OnAdDidPresentFullScreenContent;
  ClientEvent<> OnAdDidDismissFullScreenContent;
  ClientEvent<const AdValue&> OnPaidEvent;
  virtual void Show(std::function<void(const Reward&)> onUserEarnedReward) = 0;
};

// Called once per load: with the ad and no error on success, with no ad and the error on failure.
using RewardedInterstitialLoadCallback =
    std::function<void(std::unique_ptr<RewardedInterstitialAd> ad, const LoadAdError* error)>;

class AdMobClient {
 public:
  virtual ~AdMobClient() = default;
  // Calls onComplete once initialisation has completed.
  virtual void Initialize(std::function<void()> onComplete) = 0;
  virtual std::unique_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
  virtual std::unique_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) = 0;
  virtual std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;
  virtual void LoadRewardedInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                                          RewardedInterstitialLoadCallback onLoaded) = 0;
  virtual void SetApplicationMuted(bool muted) = 0;
  virtual void SetApplicationVolume(float volume) = 0;
};

}  // namespace tr::admob
