/*
 * Converts the settings between the struct and one JSON record in the engine's save store. Load
 * passes a readable record through FromJson, which starts from the defaults and overwrites only
 * the fields it accepts; Save writes what ToJson builds.
 */
#include "data/DesktopSettings.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SaveStore.h"

namespace tr {

namespace {
constexpr const char* kKey = "Settings";
}

// Only a corrupt record is logged; any other status but Ok gives the defaults silently.
DesktopSettings DesktopSettings::Load() {
  auto loaded = Engine::Current().saves().Load(kKey);
  if (loaded.status == SaveStore::Status::Corrupt) Log::Warning("settings file " + loaded.error + "; using the defaults");
  return loaded.status == SaveStore::Status::Ok ? FromJson(loaded.value) : DesktopSettings{};
}

DesktopSettings DesktopSettings::FromJson(const nlohmann::json& j) {
  DesktopSettings s;
  if (!j.is_object()) return s;
  // This limit applies before the clamps below: a width of 5000 becomes 4000, but 200000 is
  // dropped and leaves 450.
  auto integer = [&](const char* key) -> std::optional<int> {
    if (!j.contains(key) || !j[key].is_number_integer()) return std::nullopt;
    // Unsigned above 2^63 reads as negative through long long: take it apart first.
    if (j[key].is_number_unsigned() && j[key].get<uint64_t>() > 100000) return std::nullopt;
    long long v = j[key].get<long long>();
    if (v < -100000 || v > 100000) return std::nullopt;
    return static_cast<int>(v);
  };
  s.x = integer("x");
  s.y = integer("y");
  if (auto w = integer("width")) s.width = std::clamp(*w, 200, 4000);
  if (auto h = integer("height")) s.height = std::clamp(*h, 300, 4000);
  if (auto f = integer("frameLeft")) s.frameLeft = std::clamp(*f, 0, 200);
  if (auto f = integer("frameTop")) s.frameTop = std::clamp(*f, 0, 200);
  auto flag = [&](const char* key, bool& out) {
    if (j.contains(key) && j[key].is_boolean()) out = j[key].get<bool>();
  };
  flag("fullscreen", s.fullscreen);
  flag("hintShown", s.hintShown);
  flag("soundEffects", s.soundEffects);
  return s;
}

nlohmann::json DesktopSettings::ToJson() const {
  nlohmann::json j = {{"width", width},         {"height", height},       {"frameLeft", frameLeft}, {"frameTop", frameTop},
                      {"fullscreen", fullscreen}, {"hintShown", hintShown}, {"soundEffects", soundEffects}};
  // An unset coordinate is left out rather than written as a number, so it loads as unset again.
  if (x) j["x"] = *x;
  if (y) j["y"] = *y;
  return j;
}

bool DesktopSettings::Save() const { return Engine::Current().saves().Save(kKey, ToJson()); }

}  // namespace tr
