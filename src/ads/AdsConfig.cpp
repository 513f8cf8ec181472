/*
 * Builds the ad settings by starting from the defaults in AdsConfig and replacing one field at a
 * time with JSON values that pass their check. The Read helpers append rejected fields to a list,
 * which ParseAdsConfig turns into a single problem text, so one bad field leaves the others in
 * force. LoadAdsConfig fetches the text, reports the problem and lastly applies the fill rate kept
 * in gFillOverride. An override must therefore be set before the load it is meant to affect.
 */
#include "ads/AdsConfig.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace tr {

namespace {
// Empty means no override, which differs from a stored 0: that forces the fill rate to 0 on each
// load.
std::optional<float> gFillOverride;

bool Digits(std::string_view s, size_t count) {
  if (s.size() != count) return false;
  // The cast is needed because std::isdigit is undefined for a negative char, which a non-ASCII
  // byte can be.
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Reads one number field within [lo, hi]; a bad value keeps `out` and is noted in `bad`.
template <class T>
void ReadNumber(const nlohmann::json& j, const char* key, double lo, double hi, T& out, std::vector<std::string>& bad) {
  // Operator[] on a const json needs the key to exist, so this test comes first. An absent key
  // keeps the default and is not reported.
  if (!j.contains(key)) return;
  const auto& v = j[key];
  if (v.is_number()) {
    double d = v.get<double>();
    // Both bounds are allowed, and the check runs on the double before the cast: for fillRate 0
    // and 1 pass, 1.5 is rejected rather than clamped.
    if (std::isfinite(d) && d >= lo && d <= hi) {
      out = static_cast<T>(d);
      return;
    }
  }
  bad.emplace_back(key);
}

void ReadText(const nlohmann::json& j, const char* key, std::string& out, std::vector<std::string>& bad) {
  if (!j.contains(key)) return;
  // The limit counts bytes, not characters, and a longer text is rejected whole rather than cut.
  if (j[key].is_string() && j[key].get<std::string>().size() <= 200) {
    out = j[key].get<std::string>();
    return;
  }
  bad.emplace_back(key);
}

// Only a JSON true or false counts; 1 or "true" is reported under label, which carries the full
// path that key lacks.
void ReadFlag(const nlohmann::json& j, const char* key, const std::string& label, bool& out,
              std::vector<std::string>& bad) {
  if (!j.contains(key)) return;
  if (j[key].is_boolean()) {
    out = j[key].get<bool>();
    return;
  }
  bad.push_back(label);
}

void ReadWeb(const nlohmann::json& j, WebAdsConfig& web, std::vector<std::string>& bad) {
  if (!j.is_object()) {
    bad.emplace_back("web");
    return;
  }
  if (j.contains("client")) {
    const auto& v = j["client"];
    // Empty says "no network"; anything else must be a publisher id.
    if (v.is_string() && (v.get<std::string>().empty() || IsPublisherId(v.get<std::string>())))
      web.client = v.get<std::string>();
    else
      bad.emplace_back("web.client (not a publisher id of the form ca-pub-<digits>)");
  }
  ReadFlag(j, "test", "web.test", web.test, bad);
  if (j.contains("formats")) {
    const auto& formats = j["formats"];
    if (formats.is_object()) {
      ReadFlag(formats, "rewardedVideo", "web.formats.rewardedVideo", web.rewardedVideo, bad);
      ReadFlag(formats, "interstitial", "web.formats.interstitial", web.interstitial, bad);
    } else {
      bad.emplace_back("web.formats");
    }
  }
}

void ReadId(const nlohmann::json& j, const char* key, const std::string& label, std::string& out,
            std::vector<std::string>& bad) {
  if (!j.contains(key)) return;
  if (j[key].is_string() && IsAdUnitId(j[key].get<std::string>())) {
    out = j[key].get<std::string>();
    return;
  }
  bad.push_back(label);
}
}  // namespace

bool IsAdUnitId(std::string_view id) {
  constexpr std::string_view kPrefix = "ca-app-pub-";
  if (id.substr(0, kPrefix.size()) != kPrefix) return false;
  id.remove_prefix(kPrefix.size());
  size_t slash = id.find('/');
  if (slash == std::string_view::npos) return false;
  // The first slash splits the rest, so a second one lands in the last part and fails Digits.
  return Digits(id.substr(0, slash), 16) && Digits(id.substr(slash + 1), 10);
}

bool IsPublisherId(std::string_view id) {
  constexpr std::string_view kPrefix = "ca-pub-";
  if (id.substr(0, kPrefix.size()) != kPrefix) return false;
  const std::string_view digits = id.substr(kPrefix.size());
  if (digits.empty() || digits.size() > 20) return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  return true;
}

AdsConfig ParseAdsConfig(std::string_view text, std::string* problem) {
  AdsConfig config;
  if (problem) problem->clear();
  std::string why;
  auto j = ParseJsonText(text, &why);
  // A specific reason from the parser is quoted as it stands; the generic one, and valid JSON such
  // as [], both read "is not a JSON object".
  if (j.is_discarded() || !j.is_object()) {
    if (problem)
      *problem = "ads config assets/ads.json " + (j.is_discarded() && why != "is not valid JSON" ? why : std::string("is not a JSON object")) +
                 "; using the built-in ad settings";
    return config;
  }
  std::vector<std::string> bad;
  ReadId(j, "appId", "appId", config.appId, bad);
  if (j.contains("adUnits")) {
    const auto& units = j["adUnits"];
    if (units.is_object()) {
      ReadId(units, "banner", "adUnits.banner", config.bannerId, bad);
      ReadId(units, "interstitial", "adUnits.interstitial", config.interstitialId, bad);
      ReadId(units, "rewardedVideo", "adUnits.rewardedVideo", config.videoId, bad);
      ReadId(units, "rewardedInterstitial", "adUnits.rewardedInterstitial", config.rewardInterstitialId, bad);
    } else {
      bad.emplace_back("adUnits");
    }
  }
  ReadNumber(j, "fillRate", 0, 1, config.fillRate, bad);
  ReadNumber(j, "loadDelaySeconds", 0, 60, config.loadDelay, bad);
  ReadText(j, "failureMessage", config.failureMessage, bad);
  ReadNumber(j, "rewardSeconds", 1, 60, config.rewardSeconds, bad);
  ReadNumber(j, "closeDelaySeconds", 0, 10, config.closeDelay, bad);
  if (j.contains("reward")) {
    const auto& reward = j["reward"];
    if (reward.is_object()) {
      // Collected apart because the helpers record the bare key: a bad "amount" becomes
      // "reward.amount" before it joins the main list.
      std::vector<std::string> rewardBad;
      ReadText(reward, "type", config.rewardType, rewardBad);
      ReadNumber(reward, "amount", 0, 1e9, config.rewardAmount, rewardBad);
      for (auto& b : rewardBad) bad.push_back("reward." + b);
    } else {
      bad.emplace_back("reward");
    }
  }
  if (j.contains("web")) ReadWeb(j["web"], config.web, bad);
  // With two bad fields the list reads "fillRate, reward.amount". Without a problem pointer the
  // defaults still stand, but nothing is reported.
  if (!bad.empty() && problem) {
    std::string list;
    for (auto& b : bad) list += (list.empty() ? "" : ", ") + b;
    *problem = "ads config assets/ads.json: bad " + list + "; the built-in values stand for them";
  }
  return config;
}

AdsConfig LoadAdsConfig(std::string* problemOut) {
  AdsConfig config;
  std::string problem;
  auto text = ResLoader{}.LoadText("ads");
  if (!text) problem = "ads config assets/ads.json is missing; using the built-in ad settings";
  else config = ParseAdsConfig(*text, &problem);
  // A caller that passes problemOut gets the text, empty when there is no problem, and takes over
  // reporting; the warning is logged only without it.
  if (problemOut) *problemOut = problem;
  else if (!problem.empty()) Log::Warning(problem);
  // Applied last, so it wins over the file's rate and holds even when the file is missing.
  if (gFillOverride) config.fillRate = *gFillOverride;
  return config;
}

// Touches only fillRate, and a rejected value leaves config as it was.
bool ApplyAdsOverride(const std::string& value, AdsConfig& config) {
  if (value == "always") {
    config.fillRate = 1;
    return true;
  }
  if (value == "never") {
    config.fillRate = 0;
    return true;
  }
  float rate = 0;
  const char* end = value.data() + value.size();
  auto [ptr, ec] = std::from_chars(value.data(), end, rate);
  // The ptr test rejects trailing text: "0.5x" parses as 0.5 but stops at the x. The isfinite test
  // is needed since from_chars accepts "nan", which would pass both range comparisons.
  if (value.empty() || ec != std::errc() || ptr != end || !std::isfinite(rate) || rate < 0 || rate > 1) return false;
  config.fillRate = rate;
  return true;
}

bool SetAdsOverride(const std::string& value) {
  // Tried on a throwaway config first, so a bad value leaves an earlier override in place.
  AdsConfig probe;
  if (!ApplyAdsOverride(value, probe)) return false;
  gFillOverride = probe.fillRate;
  return true;
}

void ClearAdsOverride() { gFillOverride.reset(); }

}  // namespace tr
