// The ad objects of the stand-in AdMob client (see StandInAdMobClient.h). No network: a load
// answers after the configured delay, filled with the configured probability (drawn from the
// engine's random source, so seeded runs replay), and every answer arrives through a routine on
// the host node, on the main thread.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ads/AdMobClient.h"
#include "ads/AdsConfig.h"
#include "platform/NodeRef.h"
#include "platform/Routine.h"

namespace tr::admob {

// What all stand-in ads of one client share.
struct StandInContext {
  AdsConfig config;
  NodeRef host;  // where the delays run; the ad manager's node in the game
  bool muted = false;
  float volume = 1;
  // One fill draw. The extremes draw nothing, so "always" and "never" leave the game's random
  // sequence alone.
  bool Fill() const;
  LoadAdError NoFill() const { return LoadAdError{config.failureMessage}; }
};

// Runs `then` after `seconds` on the host unless `life` has expired by then.
RoutineHandle StandInAfter(const StandInContext& context, float seconds, std::weak_ptr<char> life,
                           std::function<void()> then);

class StandInBannerView : public BannerView {
 public:
  explicit StandInBannerView(std::shared_ptr<StandInContext> context, std::string adUnitId);
  void LoadAd(const AdRequest& request) override;
  void Show() override { visible_ = loaded_ && !destroyed_; }
  void Hide() override { visible_ = false; }
  void Destroy() override;
  // The banner is never drawn; these are what a drawn one would show.
  bool visible() const { return visible_; }
  bool loaded() const { return loaded_; }
  const std::string& adUnitId() const { return id_; }

 private:
  template <class Ad>
  friend void AnswerLoadLater(Ad* ad);
  std::shared_ptr<StandInContext> context_;
  std::string id_;
  std::shared_ptr<char> life_ = std::make_shared<char>();
  bool loading_ = false, loaded_ = false, visible_ = false, destroyed_ = false;
};

class StandInInterstitialAd : public InterstitialAd {
 public:
  explicit StandInInterstitialAd(std::shared_ptr<StandInContext> context, std::string adUnitId);
  void LoadAd(const AdRequest& request) override;
  bool IsLoaded() const override { return loaded_ && !destroyed_; }
  // Not drawn: it opens and closes again after the configured close delay.
  void Show() override;
  void Destroy() override;

 private:
  template <class Ad>
  friend void AnswerLoadLater(Ad* ad);
  std::shared_ptr<StandInContext> context_;
  std::string id_;
  std::shared_ptr<char> life_ = std::make_shared<char>();
  bool loading_ = false, loaded_ = false, destroyed_ = false;
};

// Shown as the RewardedVideoPanel overlay.
class StandInRewardedAd : public RewardedAd {
 public:
  explicit StandInRewardedAd(std::shared_ptr<StandInContext> context, std::string adUnitId);
  void LoadAd(const AdRequest& request) override;
  bool IsLoaded() const override { return loaded_; }
  void Show() override;

 private:
  template <class Ad>
  friend void AnswerLoadLater(Ad* ad);
  std::shared_ptr<StandInContext> context_;
  std::string id_;
  std::shared_ptr<char> life_ = std::make_shared<char>();
  bool loading_ = false, loaded_ = false, shown_ = false;
};

// Also shown as the RewardedVideoPanel overlay. Made loaded by the client's load call.
class StandInRewardedInterstitialAd : public RewardedInterstitialAd {
 public:
  explicit StandInRewardedInterstitialAd(std::shared_ptr<StandInContext> context);
  void Show(std::function<void(const Reward&)> onUserEarnedReward) override;

 private:
  std::shared_ptr<StandInContext> context_;
  std::shared_ptr<char> life_ = std::make_shared<char>();
  bool shown_ = false;
};

}  // namespace tr::admob
