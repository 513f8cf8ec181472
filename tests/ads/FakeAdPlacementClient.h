// A test double of the Ad Placement API client: records every call and keeps each placement's
// callbacks, so that a test answers as the API would, in its documented order, between frames
// (never inside a call to the client). The record outlives the client (the unit owns that).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "ads/AdPlacementClient.h"

namespace adtest {

namespace ap = tr::adplacement;

struct FakeBreak {
  ap::AdBreakOptions options;
  bool showCalled = false;  // the adapter called the offered showAdFn

  // beforeReward with a showAdFn that only notes it was called.
  void Offer() {
    options.beforeReward([this] { showCalled = true; });
  }
  void Done(const std::string& status) {
    options.adBreakDone({options.type, options.name, options.type == "reward" ? "reward" : "interstitial", status});
  }
  // A whole shown ad in the API's order: beforeAd, adViewed or adDismissed, afterAd, adBreakDone.
  void Watch(bool toTheEnd) {
    options.beforeAd();
    if (options.type == "reward") (toTheEnd ? options.adViewed : options.adDismissed)();
    options.afterAd();
    Done(toTheEnd ? "viewed" : "dismissed");
  }
};

struct PlacementRecord {
  std::vector<ap::ScriptSettings> scripts;
  std::vector<ap::AdConfigOptions> configs;
  std::vector<std::unique_ptr<FakeBreak>> breaks;
  std::vector<std::string> calls;  // "LoadScript", "AdConfig", "AdBreak reward props", ...

  // onReady of the first adConfig call that asked for it.
  void Ready() {
    for (auto& c : configs)
      if (c.onReady) {
        c.onReady();
        return;
      }
  }
  size_t Count(const std::string& type) const {
    size_t n = 0;
    for (auto& b : breaks) n += b->options.type == type;
    return n;
  }
  FakeBreak* Last(const std::string& type) {
    for (auto it = breaks.rbegin(); it != breaks.rend(); ++it)
      if ((*it)->options.type == type) return it->get();
    return nullptr;
  }
};

class FakeAdPlacementClient : public ap::AdPlacementClient {
 public:
  explicit FakeAdPlacementClient(std::shared_ptr<PlacementRecord> r) : r_(std::move(r)) {}
  void LoadScript(const ap::ScriptSettings& settings) override {
    r_->scripts.push_back(settings);
    r_->calls.push_back("LoadScript");
  }
  void AdConfig(ap::AdConfigOptions options) override {
    r_->configs.push_back(std::move(options));
    r_->calls.push_back("AdConfig");
  }
  void AdBreak(ap::AdBreakOptions options) override {
    r_->calls.push_back("AdBreak " + options.type + " " + options.name);
    r_->breaks.push_back(std::make_unique<FakeBreak>(FakeBreak{std::move(options)}));
  }

 private:
  std::shared_ptr<PlacementRecord> r_;
};

}  // namespace adtest
