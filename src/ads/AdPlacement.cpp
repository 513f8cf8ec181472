#include "ads/AdPlacement.h"

#include "platform/Engine.h"
#include "platform/Log.h"

namespace tr {

namespace {
const char* TypeOf(bool reward) { return reward ? "reward" : "next"; }

// An interstitial load answers on the next frame, never inside the request.
Routine AfterAFrame(std::weak_ptr<char> life, std::function<void()> then) {
  co_await NextFrame{};
  if (life.expired()) co_return;
  then();
}
}  // namespace

AdPlacement::AdPlacement(std::unique_ptr<adplacement::AdPlacementClient> client, const WebAdsConfig& config)
    : client_(std::move(client)), config_(config) {
  if (!client_) Log::Warning("Ad Placement unit has no client; its ads never load");
}

AdPlacement::~AdPlacement() {
  ReleaseGame();
  client_.reset();  // drops every callback still to come
}

void AdPlacement::SayOnce(bool& said, const std::string& line) {
  if (said) return;
  said = true;
  Log::Info(line);
}

// --- set-up

void AdPlacement::OnInit() {
  // The API counts preloadAdBreaks on its first call only, and the script is asked for once.
  if (initialised_ || !client_) return;
  initialised_ = true;
  client_->LoadScript({config_.client, config_.test});
  adplacement::AdConfigOptions options;
  options.preloadAdBreaks = true;
  options.sound = soundOn_;
  options.onReady = [this, life = std::weak_ptr<char>(life_)] {
    if (!life.expired()) OnApiReady();
  };
  client_->AdConfig(std::move(options));
}

void AdPlacement::OnApiReady() {
  if (ready_) return;
  ready_ = true;
  Log::Info("Ad Placement API Init Complete");
  if (interstitialWanted_) AnswerInterstitialLater();
}

// --- formats the API does not have

void AdPlacement::OnRequestBanner() {
  SayOnce(saidBanner_, "The Ad Placement API has no banner: the banner stays not loaded");
  isRequestBanner = false;  // nothing is on its way
}

void AdPlacement::OnRequestRewardInterstitial() {
  SayOnce(saidRewardInterstitial_, "The Ad Placement API has no rewarded interstitial: it stays not loaded");
}

void AdPlacement::OnRewardInterstitial(AdEarnedRewardCallback) {}

// --- sound: the API is told when the game's sound goes on or off; it has no volume

void AdPlacement::SetMuted(bool muted) {
  if (!client_ || soundOn_ == !muted) return;  // told only when it changes
  soundOn_ = !muted;
  if (!initialised_) return;  // the first adConfig (with the preload) will carry it
  adplacement::AdConfigOptions options;
  options.sound = !muted;
  client_->AdConfig(std::move(options));
}

void AdPlacement::SetVolume(float) {}

// --- placements

AdPlacement::Placement* AdPlacement::Current(Kind kind, int id) {
  auto& slot = kind == Kind::Reward ? reward_ : next_;
  return slot && slot->id == id ? &*slot : nullptr;
}

void AdPlacement::Place(Kind kind) {
  const bool reward = kind == Kind::Reward;
  const int id = ++nextId_;
  auto& slot = reward ? reward_ : next_;
  slot.emplace();
  slot->id = id;
  std::weak_ptr<char> life = life_;
  // Every callback finds its placement by id: one that has ended (or a unit that is gone) hears nothing.
  auto bind = [this, life, kind, id](void (AdPlacement::*handler)(Kind, int)) {
    return [this, life, kind, id, handler] {
      if (!life.expired()) (this->*handler)(kind, id);
    };
  };
  adplacement::AdBreakOptions options;
  options.type = TypeOf(reward);
  options.name = reward ? kRewardName : kNextName;
  options.beforeAd = bind(&AdPlacement::OnBeforeAd);
  options.afterAd = bind(&AdPlacement::OnAfterAd);
  options.adBreakDone = [this, life, kind, id](const adplacement::PlacementInfo& info) {
    if (!life.expired()) OnAdBreakDone(kind, id, info);
  };
  if (reward) {
    options.beforeReward = [this, life, id](std::function<void()> showAdFn) {
      if (!life.expired()) OnBeforeReward(id, std::move(showAdFn));
    };
    options.adViewed = [this, life, id] {
      if (!life.expired()) OnAdViewed(id);
    };
    options.adDismissed = [this, life, id] {
      if (!life.expired()) OnAdDismissed(id);
    };
  }
  client_->AdBreak(std::move(options));
}

void AdPlacement::PlaceWaiting() {
  if (!videoWaiting_ || next_ || reward_ || !client_) return;
  videoWaiting_ = false;
  Place(Kind::Reward);
}

// --- rewarded video

void AdPlacement::OnRequestVideo() {
  if (!config_.rewardedVideo) {
    SayOnce(saidNoVideo_, "The Ad Placement API serves no rewarded video here (web.formats in assets/ads.json)");
    return;
  }
  if (!client_ || reward_) return;  // a reward placement is already on its way
  if (next_) {
    videoWaiting_ = true;
    return;
  }
  Place(Kind::Reward);
}

bool AdPlacement::IsVideoLoaded() {
  // An interstitial placement under way supersedes the offer (it will come back ignored).
  return videoLoaded && reward_ && reward_->offered && !reward_->showRequested && !next_;
}

void AdPlacement::OnRewardVideo() {
  if (!IsVideoLoaded()) return;
  reward_->showRequested = true;
  auto show = reward_->showAdFn;
  if (show) show();
}

void AdPlacement::OnBeforeReward(int id, std::function<void()> showAdFn) {
  Placement* p = Current(Kind::Reward, id);
  if (!p || p->offered) return;
  p->offered = true;
  p->showAdFn = std::move(showAdFn);
  EventVideoLoaded();
}

void AdPlacement::OnAdViewed(int id) {
  Placement* p = Current(Kind::Reward, id);
  if (!p || !p->shown) return;  // a reward only for an ad that was up
  EventVideoCompleted();
}

void AdPlacement::OnAdDismissed(int id) {
  if (Current(Kind::Reward, id)) Log::Info("adDismissed : reward " + std::string(kRewardName) + ", no reward");
}

// --- interstitial

void AdPlacement::OnRequestInterstitial() {
  if (!config_.interstitial) {
    SayOnce(saidNoInterstitial_, "The Ad Placement API serves no interstitial here (web.formats in assets/ads.json)");
    return;
  }
  if (!client_) return;
  interstitialWanted_ = true;
  if (ready_) AnswerInterstitialLater();
}

void AdPlacement::AnswerInterstitialLater() {
  StartOnManager(AfterAFrame(life_, [this] {
    if (!interstitialWanted_ || interstitialLoaded) return;
    interstitialWanted_ = false;
    EventInterstitialLoaded();
  }));
}

bool AdPlacement::IsInterstitalLoaded() { return interstitialLoaded && ready_ && !next_ && !holding_; }

void AdPlacement::OnInterstitial() {
  if (!IsInterstitalLoaded() || !client_) return;
  Place(Kind::Next);
}

// --- both kinds

void AdPlacement::OnBeforeAd(Kind kind, int id) {
  Placement* p = Current(kind, id);
  if (!p || p->shown) return;
  p->shown = true;
  HoldGame();
  if (kind == Kind::Reward) EventVideoOpen();
  else EventInterstitialOpen();
}

void AdPlacement::OnAfterAd(Kind kind, int id) {
  Placement* p = Current(kind, id);
  if (p && p->shown) ReleaseGame();
}

void AdPlacement::OnAdBreakDone(Kind kind, int id, const adplacement::PlacementInfo& info) {
  Placement* current = Current(kind, id);
  if (!current) return;
  const Placement p = std::move(*current);
  (kind == Kind::Reward ? reward_ : next_).reset();
  const std::string& status = info.breakStatus;
  Log::Info("adBreakDone : " + std::string(TypeOf(kind == Kind::Reward)) + " " +
            (kind == Kind::Reward ? kRewardName : kNextName) + " " + status);
  if (p.shown) ReleaseGame();  // afterAd should have come; the game never stays held
  if (kind == Kind::Next) {
    if (p.shown) EventInterstitialClosed();
    else EventInterstitialFailed(status);
  } else if (p.shown) {
    EventVideoClosed();
  } else if (p.showRequested) {
    EventVideoOpenFail(status);
  } else if (p.offered) {
    // The offer lapsed before the player took it: a fresh one, with no failure counted.
    videoLoaded = false;
    RequestRewardVideo();
  } else {
    EventVideoFailed(status);
  }
  PlaceWaiting();
}

// --- the game beneath

void AdPlacement::HoldGame() {
  Engine* engine = Engine::TryCurrent();
  Node* awake = parentGameObj.get();
  if (!engine || !awake || holding_) return;
  holding_ = true;
  engine->HoldAllBut(awake);
}

void AdPlacement::ReleaseGame() {
  if (!holding_) return;
  holding_ = false;
  if (Engine* engine = Engine::TryCurrent(); engine && engine->holding()) engine->HoldAllBut(nullptr);
}

}  // namespace tr
