/*
 * Turns the JSON manifest into a map from picture name to ArtEntry, which Find then searches. Load
 * empties the map first, so after a failed load Find returns null for every name. Bad content
 * inside a readable manifest is tolerated: an entry that is not an object is skipped, and a glyph,
 * shape, label, length or radial flag of the wrong type keeps its default.
 */
#include "platform/Art.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/UI.h"

namespace tr {

bool ArtManifest::Load(const std::filesystem::path& file) {
  entries_.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error("art manifest " + file.string() + " is missing; pictures draw as placeholders");
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string why;
  nlohmann::json j = ParseJsonText(text.str(), &why);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("art manifest " + file.string() + " " + (j.is_discarded() ? why : std::string("is not a JSON object")) +
               "; pictures draw as placeholders");
    return false;
  }
  // The pictures may sit under a "pictures" key or directly at the top level, so a top-level
  // picture cannot itself be named "pictures".
  const nlohmann::json& pics = j.contains("pictures") ? j["pictures"] : j;
  if (!pics.is_object()) return false;
  for (auto& [name, v] : pics.items()) {
    if (!v.is_object()) continue;
    ArtEntry e;
    if (v.contains("glyph") && v["glyph"].is_string()) e.glyph = v["glyph"].get<std::string>();
    if (v.contains("shape") && v["shape"].is_string()) e.shape = v["shape"].get<std::string>();
    if (v.contains("color")) e.color = ParseColor(v["color"]);
    // The presence of `color2` alone switches the gradient on.
    if (v.contains("color2")) {
      e.color2 = ParseColor(v["color2"]);
      e.gradient = true;
    }
    if (v.contains("border")) e.border = ParseColor(v["border"]);
    // Lengths in canvas units; anything else (negative, 1e300, far past the canvas) keeps 0.
    auto length = [&entry = v](const char* key, float& out) {
      const nlohmann::json& v = entry;
      if (!v.contains(key) || !v[key].is_number()) return;
      const double d = v[key].get<double>();
      if (d >= 0 && d <= kMaxArtLength) out = static_cast<float>(d);
    };
    length("radius", e.radius);
    length("borderWidth", e.borderWidth);
    length("softness", e.softness);
    if (v.contains("radial") && v["radial"].is_boolean()) e.radial = v["radial"].get<bool>();
    if (v.contains("label") && v["label"].is_string()) e.label = v["label"].get<std::string>();
    if (v.contains("fallback")) e.fallback = ParseColor(v["fallback"]);
    // The first element decides: [0.2, 0.4, 1] starts with a number and is one tint, while
    // ["#ff0000", "#0000ff"] gives two.
    if (v.contains("tint")) {
      const auto& t = v["tint"];
      // A list of colours, or one colour (a string, or one [r,g,b] list of numbers).
      if (t.is_array() && !t.empty() && !t[0].is_number()) {
        for (const auto& c : t) e.tints.push_back(ParseColor(c));
      } else {
        e.tints.push_back(ParseColor(t));
      }
    }
    // An entry with only colours still needs something to draw.
    if (e.glyph.empty() && e.shape.empty()) e.shape = "roundrect";
    entries_[name] = std::move(e);
  }
  return true;
}

// The pointer stays good until the next Load, which clears the map.
const ArtEntry* ArtManifest::Find(std::string_view name) const {
  auto it = entries_.find(name);
  return it == entries_.end() ? nullptr : &it->second;
}

}  // namespace tr
