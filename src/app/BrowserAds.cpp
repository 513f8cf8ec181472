// The browser's Ad Placement API client (see BrowserAds.h). Only the WebAssembly build compiles it.
#if defined(__EMSCRIPTEN__)
#include "app/BrowserAds.h"

#include <emscripten.h>

#include <deque>
#include <map>
#include <optional>
#include <string>

#include "ads/AdPlacementClient.h"
#include "ads/AdPlacementClientFactory.h"
#include "ads/AdsConfig.h"
#include "platform/Log.h"

// What the page is asked to do (web/ads.js defines window.tileAds). A sound or preload of -1 is
// not given; an id of 0 asks for no onReady.
EM_JS(void, tile_ads_load, (const char* client, int test), {
  if (window.tileAds) window.tileAds.load(UTF8ToString(client), !!test);
});
EM_JS(void, tile_ads_config, (int id, int sound, int preload), {
  if (window.tileAds) window.tileAds.config(id, sound, preload);
});
EM_JS(void, tile_ads_break, (int id, const char* type, const char* name), {
  if (window.tileAds) window.tileAds.place(id, UTF8ToString(type), UTF8ToString(name));
});
EM_JS(void, tile_ads_show, (int id), {
  if (window.tileAds) window.tileAds.show(id);
});

namespace tr {

namespace {
namespace ap = adplacement;

// The page's callbacks, numbered as web/ads.js numbers them.
enum class Kind : int {
  Ready = 0,
  BeforeAd = 1,
  AfterAd = 2,
  BeforeReward = 3,
  AdDismissed = 4,
  AdViewed = 5,
  AdBreakDone = 6,
  ScriptFailed = 7,
};

struct PageEvent {
  int id;
  Kind kind;
  std::string status;
};

class BrowserAdPlacementClient;
BrowserAdPlacementClient* gClient = nullptr;
std::deque<PageEvent> gEvents;
std::optional<ap::ScriptSettings> gScript;  // asked for, not yet handed to the page
bool gFirstFrame = false;

void LoadScriptNow() {
  if (!gScript) return;
  tile_ads_load(gScript->client.c_str(), gScript->test ? 1 : 0);
  gScript.reset();
}

// A status comes from the network's script: only its letters are kept, and not many of them.
std::string StatusText(const char* status) {
  std::string out;
  for (const char* p = status ? status : ""; *p && out.size() < 32; ++p)
    if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) out += *p;
  return out;
}

class BrowserAdPlacementClient : public ap::AdPlacementClient {
 public:
  BrowserAdPlacementClient() { gClient = this; }
  ~BrowserAdPlacementClient() override {
    if (gClient == this) gClient = nullptr;
  }

  void LoadScript(const ap::ScriptSettings& settings) override {
    // Checked before it reaches the page's script address, whoever calls.
    if (!IsPublisherId(settings.client)) {
      Log::Warning("the ad network's script is not loaded: '" + StatusText(settings.client.c_str()) +
                   "' is not a publisher id");
      return;
    }
    gScript = settings;
    if (gFirstFrame) LoadScriptNow();
  }

  void AdConfig(ap::AdConfigOptions options) override {
    int id = 0;
    if (options.onReady) {
      id = ++nextId_;
      ready_[id] = std::move(options.onReady);
    }
    auto flag = [](const std::optional<bool>& v) { return v ? (*v ? 1 : 0) : -1; };
    tile_ads_config(id, flag(options.sound), flag(options.preloadAdBreaks));
  }

  void AdBreak(ap::AdBreakOptions options) override {
    const int id = ++nextId_;
    const std::string type = options.type, name = options.name;
    breaks_[id] = std::move(options);
    tile_ads_break(id, type.c_str(), name.c_str());
  }

  // One callback of the page. The callback may call the client again: what it runs is a copy.
  void Deliver(const PageEvent& e) {
    if (e.kind == Kind::Ready) {
      auto it = ready_.find(e.id);
      if (it == ready_.end()) return;
      auto ready = std::move(it->second);
      ready_.erase(it);
      if (ready) ready();
      return;
    }
    auto it = breaks_.find(e.id);
    if (it == breaks_.end()) return;
    ap::AdBreakOptions& b = it->second;
    std::function<void()> call;
    switch (e.kind) {
      case Kind::BeforeAd: call = b.beforeAd; break;
      case Kind::AfterAd: call = b.afterAd; break;
      case Kind::AdDismissed: call = b.adDismissed; break;
      case Kind::AdViewed: call = b.adViewed; break;
      case Kind::BeforeReward:
        if (auto offer = b.beforeReward) {
          const int id = e.id;
          offer([id] {
            if (gClient) tile_ads_show(id);
          });
        }
        return;
      case Kind::AdBreakDone: {
        ap::AdBreakOptions done = std::move(b);
        breaks_.erase(it);
        ap::PlacementInfo info{done.type, done.name, done.type == "reward" ? "reward" : "interstitial", e.status};
        if (done.adBreakDone) done.adBreakDone(info);
        return;
      }
      default: return;
    }
    if (call) call();
  }

 private:
  int nextId_ = 0;
  std::map<int, std::function<void()>> ready_;
  std::map<int, ap::AdBreakOptions> breaks_;
};
}  // namespace

void InstallBrowserAds() {
  SetAdPlacementClientFactory([](const WebAdsConfig&) { return std::make_unique<BrowserAdPlacementClient>(); });
}

void DeliverBrowserAdEvents() {
  // Only what had come before this pass: a callback that makes the page answer at once waits
  // for the next one.
  std::deque<PageEvent> events;
  events.swap(gEvents);
  for (const auto& e : events) {
    if (e.kind == Kind::ScriptFailed) {
      Log::Info("The ad network's script could not be loaded (offline or blocked): no ad will be ready");
      continue;
    }
    if (gClient) gClient->Deliver(e);
  }
}

void BrowserAdsFirstFrame() {
  gFirstFrame = true;
  LoadScriptNow();
}

}  // namespace tr

extern "C" {

// web/ads.js: one callback of the Ad Placement API (see Kind above), kept for the next pass.
EMSCRIPTEN_KEEPALIVE void tile_web_ad_event(int id, int kind, const char* status) {
  if (kind < 0 || kind > static_cast<int>(tr::Kind::ScriptFailed)) return;
  if (tr::gEvents.size() >= 256) return;  // a page that floods us is not an ad network
  tr::gEvents.push_back({id, static_cast<tr::Kind>(kind), tr::StatusText(status)});
}

}  // extern "C"

#endif
