#include "ads/StandInAds.h"

#include "ads/RewardedVideoPanel.h"
#include "platform/Engine.h"
#include "platform/Panel.h"
#include "platform/Random.h"
#include "platform/Routine.h"

namespace tr::admob {

namespace {
Routine AfterRoutine(float seconds, std::weak_ptr<char> life, std::function<void()> then) {
  co_await WaitSeconds{seconds};
  // Checked after the wait, right before the call, because `then` may hold a raw pointer to the
  // ad.
  if (life.expired()) co_return;
  then();
}

// Opens the overlay for a rewarded format; null when it cannot be shown now.
RewardedVideoPanel* OpenOverlay(const StandInContext& context, std::function<void()> onEarned,
                                std::function<void()> onClosed) {
  Engine* engine = Engine::TryCurrent();
  // One overlay at a time serves both rewarded formats; a second show gets null.
  if (!engine || engine->panels().Get<RewardedVideoPanel>()) return nullptr;
  auto data = std::make_shared<RewardedVideoPanelData>();
  data->seconds = context.config.rewardSeconds;
  data->closeDelay = context.config.closeDelay;
  data->onEarned = std::move(onEarned);
  data->onClosed = std::move(onClosed);
  return engine->panels().Open<RewardedVideoPanel>(UILevel::Top, data);
}

std::string NotReadyReason(bool shown) { return shown ? "The ad has already been shown." : "The ad is not ready."; }
const char* kBusy = "Another ad is already showing.";
}  // namespace

bool StandInContext::Fill() const {
  float rate = config.fillRate;
  // Written as a negation so that NaN also counts as no fill. Between the extremes, a rate of 0.9
  // fills on a draw of 0.85 and fails on 0.95.
  if (!(rate > 0)) return false;
  if (rate >= 1) return true;
  Engine* engine = Engine::TryCurrent();
  return engine && engine->random().Range(0.f, 1.f) < rate;
}

RoutineHandle StandInAfter(const StandInContext& context, float seconds, std::weak_ptr<char> life,
                           std::function<void()> then) {
  return StartRoutine(context.host.get(), AfterRoutine(seconds, std::move(life), std::move(then)));
}

// A load answers after the configured delay, filled or not as the fill rate says; an ad that is
// destroyed or replaced meanwhile drops its answer (its `life_` is gone).
template <class Ad>
void AnswerLoadLater(Ad* ad) {
  ad->loading_ = true;
  StandInAfter(*ad->context_, ad->context_->config.loadDelay, ad->life_, [ad] {
    // The flags are settled before the event is raised, so a handler of a failed load may ask for
    // the next one at once. Nothing here touches the ad after its handlers have run.
    ad->loading_ = false;
    ad->loaded_ = ad->context_->Fill();
    if (ad->loaded_) ad->OnAdLoaded.Raise();
    else ad->OnAdFailedToLoad.Raise(ad->context_->NoFill());
  });
}

// --- banner

StandInBannerView::StandInBannerView(std::shared_ptr<StandInContext> context, std::string adUnitId)
    : context_(std::move(context)), id_(std::move(adUnitId)) {}

void StandInBannerView::LoadAd(const AdRequest& /*request*/) {
  if (destroyed_ || loading_) return;
  AnswerLoadLater(this);
}

void StandInBannerView::Destroy() {
  destroyed_ = true;
  loaded_ = visible_ = loading_ = false;
  life_.reset();  // a pending answer is dropped
}

// --- interstitial

StandInInterstitialAd::StandInInterstitialAd(std::shared_ptr<StandInContext> context, std::string adUnitId)
    : context_(std::move(context)), id_(std::move(adUnitId)) {}

void StandInInterstitialAd::LoadAd(const AdRequest& /*request*/) {
  if (destroyed_ || loading_) return;
  AnswerLoadLater(this);
}

void StandInInterstitialAd::Show() {
  if (!IsLoaded()) return;
  // Each load pays for one show. The close is scheduled before the opening is raised: a handler
  // that destroys the ad then resets `life_`, and the pending close is dropped.
  loaded_ = false;
  StandInAfter(*context_, context_->config.closeDelay, life_, [this] { OnAdClosed.Raise(); });
  OnAdOpening.Raise();
}

void StandInInterstitialAd::Destroy() {
  destroyed_ = true;
  loaded_ = loading_ = false;
  life_.reset();
}

// --- rewarded video

StandInRewardedAd::StandInRewardedAd(std::shared_ptr<StandInContext> context, std::string adUnitId)
    : context_(std::move(context)), id_(std::move(adUnitId)) {}

void StandInRewardedAd::LoadAd(const AdRequest& /*request*/) {
  // Good for one show: once loaded or shown it ignores further loads, while a failed load leaves
  // the flags clear and may be retried.
  if (loading_ || loaded_ || shown_) return;
  AnswerLoadLater(this);
}

void StandInRewardedAd::Show() {
  if (!loaded_) {
    OnAdFailedToShow.Raise(AdError{NotReadyReason(shown_)});
    return;
  }
  std::weak_ptr<char> life = life_;
  Reward reward{context_->config.rewardType, context_->config.rewardAmount};
  auto* panel = OpenOverlay(
      *context_,
      [life, this, reward] {
        if (!life.expired()) OnUserEarnedReward.Raise(reward);
      },
      [life, this] {
        if (!life.expired()) OnAdClosed.Raise();
      });
  // A refused show leaves the ad loaded, so it can be shown later.
  if (!panel) {
    OnAdFailedToShow.Raise(AdError{kBusy});
    return;
  }
  loaded_ = false;
  shown_ = true;
  OnAdOpening.Raise();
}

// --- rewarded interstitial

StandInRewardedInterstitialAd::StandInRewardedInterstitialAd(std::shared_ptr<StandInContext> context)
    : context_(std::move(context)) {}

void StandInRewardedInterstitialAd::Show(std::function<void(const Reward&)> onUserEarnedReward) {
  // No loaded state to check: the client makes this object only after a fill.
  if (shown_) {
    OnAdFailedToPresentFullScreenContent.Raise(AdError{NotReadyReason(true)});
    return;
  }
  std::weak_ptr<char> life = life_;
  Reward reward{context_->config.rewardType, context_->config.rewardAmount};
  auto* panel = OpenOverlay(
      *context_,
      [life, reward, earned = std::move(onUserEarnedReward)] {
        if (!life.expired() && earned) earned(reward);
      },
      [life, this] {
        if (!life.expired()) OnAdDidDismissFullScreenContent.Raise();
      });
  if (!panel) {
    OnAdFailedToPresentFullScreenContent.Raise(AdError{kBusy});
    return;
  }
  shown_ = true;
  OnAdDidPresentFullScreenContent.Raise();
}

}  // namespace tr::admob
