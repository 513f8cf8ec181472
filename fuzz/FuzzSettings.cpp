// The desktop settings (Settings.json) as the game reads them: bytes through the JSON reader,
// then DesktopSettings::FromJson. Whatever the bytes, every figure must come out in its range, a
// coordinate must be the one the file holds or none, and the settings written out must read
// back the same.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "data/DesktopSettings.h"
#include "platform/JsonText.h"

namespace {

// The whole number the file holds under `key`, when it is one from -100000 to 100000.
std::optional<int> Held(const nlohmann::json& j, const char* key) {
  if (!j.is_object() || !j.contains(key)) return std::nullopt;
  const auto& v = j[key];
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= 100000 ? std::optional<int>(static_cast<int>(v.get<uint64_t>())) : std::nullopt;
  if (v.is_number_integer() && v.get<int64_t>() >= -100000 && v.get<int64_t>() <= 100000) return static_cast<int>(v.get<int64_t>());
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const nlohmann::json j = tr::ParseJsonText(tr::fuzz::AsText(data, size));
  if (j.is_discarded()) return 0;
  const tr::DesktopSettings s = tr::DesktopSettings::FromJson(j);
  FUZZ_CHECK(s.x == Held(j, "x"));
  FUZZ_CHECK(s.y == Held(j, "y"));
  FUZZ_CHECK(s.width >= 200 && s.width <= 4000);
  FUZZ_CHECK(s.height >= 300 && s.height <= 4000);
  FUZZ_CHECK(s.frameLeft >= 0 && s.frameLeft <= 200);
  FUZZ_CHECK(s.frameTop >= 0 && s.frameTop <= 200);
  const nlohmann::json written = s.ToJson();
  FUZZ_CHECK(tr::DesktopSettings::FromJson(written) == s);
  FUZZ_CHECK(tr::DesktopSettings::FromJson(nlohmann::json::parse(written.dump())) == s);
  return 0;
}
