// The ad settings (assets/ads.json). Whatever the bytes, the reader must not crash, and what it
// returns must be settings the stand-in can run with: every figure in its documented range and
// every ad unit identifier of the documented form (a bad field keeps the built-in value and is
// named in the one problem line).
#include <cmath>

#include "FuzzSupport.h"
#include "ads/AdsConfig.h"

namespace {
bool In(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem;
  const tr::AdsConfig c = tr::ParseAdsConfig(tr::fuzz::AsText(data, size), &problem);
  FUZZ_CHECK(In(c.fillRate, 0, 1));
  FUZZ_CHECK(In(c.loadDelay, 0, 60));
  FUZZ_CHECK(In(c.rewardSeconds, 1, 60));
  FUZZ_CHECK(In(c.closeDelay, 0, 10));
  FUZZ_CHECK(std::isfinite(c.rewardAmount));
  for (const std::string* id : {&c.appId, &c.bannerId, &c.interstitialId, &c.videoId, &c.rewardInterstitialId})
    FUZZ_CHECK(tr::IsAdUnitId(*id));
  // The same text reads the same way every time.
  std::string again;
  const tr::AdsConfig d = tr::ParseAdsConfig(tr::fuzz::AsText(data, size), &again);
  FUZZ_CHECK(again == problem && d.fillRate == c.fillRate && d.appId == c.appId);
  return 0;
}
