#include "data/DesktopSettings.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Log.h"

namespace tr {

namespace {
constexpr const char* kKey = "Settings";
}

DesktopSettings DesktopSettings::Load() {
  DesktopSettings s;
  auto loaded = Engine::Current().saves().Load(kKey);
  if (loaded.status != SaveStore::Status::Ok || !loaded.value.is_object()) {
    if (loaded.status == SaveStore::Status::Corrupt) Log::Warning("settings file " + loaded.error + "; using the defaults");
    return s;
  }
  const auto& j = loaded.value;
  auto integer = [&](const char* key) -> std::optional<int> {
    if (!j.contains(key) || !j[key].is_number_integer()) return std::nullopt;
    long long v = j[key].get<long long>();
    if (v < -100000 || v > 100000) return std::nullopt;
    return static_cast<int>(v);
  };
  s.x = integer("x");
  s.y = integer("y");
  if (auto w = integer("width")) s.width = std::clamp(*w, 200, 4000);
  if (auto h = integer("height")) s.height = std::clamp(*h, 300, 4000);
  if (j.contains("fullscreen") && j["fullscreen"].is_boolean()) s.fullscreen = j["fullscreen"].get<bool>();
  if (j.contains("hintShown") && j["hintShown"].is_boolean()) s.hintShown = j["hintShown"].get<bool>();
  return s;
}

void DesktopSettings::Save() const {
  nlohmann::json j = {{"width", width}, {"height", height}, {"fullscreen", fullscreen}, {"hintShown", hintShown}};
  if (x) j["x"] = *x;
  if (y) j["y"] = *y;
  Engine::Current().saves().Save(kKey, j);
}

}  // namespace tr
