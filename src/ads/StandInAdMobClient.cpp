#include "ads/StandInAdMobClient.h"

namespace tr::admob {

StandInAdMobClient::StandInAdMobClient(AdsConfig config, Node* host) : context_(std::make_shared<StandInContext>()) {
  context_->config = std::move(config);
  context_->host = host;
}

void StandInAdMobClient::Initialize(std::function<void()> onComplete) {
  StandInAfter(*context_, 0, life_, [done = std::move(onComplete)] {
    if (done) done();
  });
}

std::unique_ptr<BannerView> StandInAdMobClient::CreateBannerView(const std::string& adUnitId, AdSize /*size*/,
                                                                 AdPosition /*position*/) {
  return std::make_unique<StandInBannerView>(context_, adUnitId);
}

std::unique_ptr<InterstitialAd> StandInAdMobClient::CreateInterstitialAd(const std::string& adUnitId) {
  return std::make_unique<StandInInterstitialAd>(context_, adUnitId);
}

std::unique_ptr<RewardedAd> StandInAdMobClient::CreateRewardedAd(const std::string& adUnitId) {
  return std::make_unique<StandInRewardedAd>(context_, adUnitId);
}

void StandInAdMobClient::LoadRewardedInterstitialAd(const std::string& /*adUnitId*/, const AdRequest& /*request*/,
                                                    RewardedInterstitialLoadCallback onLoaded) {
  auto context = context_;
  // The fill is drawn when the delay ends, not at the request. Destroying the client drops a
  // pending answer, and the error lives only for the call.
  StandInAfter(*context_, context_->config.loadDelay, life_, [context, done = std::move(onLoaded)] {
    if (!done) return;
    if (context->Fill()) {
      done(std::make_unique<StandInRewardedInterstitialAd>(context), nullptr);
    } else {
      LoadAdError error = context->NoFill();
      done(nullptr, &error);
    }
  });
}

}  // namespace tr::admob
