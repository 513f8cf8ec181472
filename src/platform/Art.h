// The picture manifest (assets/art.json): every picture name the game loads maps to a colour
// emoji glyph or to a shape drawn in code. The renderer turns entries into atlas regions.
//
//   "Game/RemoveGame/0": {"glyph": "🐶", "label": "0", "fallback": "#e57373"}
//   "Ui/Tile":           {"shape": "roundrect", "radius": 14, "color": "#fff6e0",
//                         "color2": "#f4dcb0", "border": "#c8955a", "borderWidth": 3}
//
// shape: roundrect | circle | ring | star | heart | diamond. `color2` makes a vertical gradient
// (top `color`, bottom `color2`; with "radial": true, centre `color`, rim `color2`). `softness`
// fades the outer edge over that many units (glows, soft shadows). A roundrect keeps its corners
// (`radius`, `borderWidth`, `softness` in canvas units) unscaled however it is stretched; the
// other shapes are drawn in a 128-unit square and stretched whole (a ring's `borderWidth` is its
// thickness). A glyph entry's `label` and `fallback` colour draw a numbered tile when the emoji
// font is missing; its `tint` (a colour or a list of them) gives the picture's main colours, for
// effects coloured after it.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace tr {

// The longest `radius`, `borderWidth` or `softness` the manifest may give (the canvas is 1280 tall).
constexpr float kMaxArtLength = 2048;

struct ArtEntry {
  std::string glyph;  // empty for shapes
  std::string shape;
  Color color{1, 1, 1, 1};
  Color color2{1, 1, 1, 1};
  bool gradient = false;
  Color border{0, 0, 0, 0};
  float radius = 0;
  float borderWidth = 0;
  float softness = 0;
  bool radial = false;
  std::string label;
  Color fallback{0.6f, 0.6f, 0.6f, 1};
  std::vector<Color> tints;
  bool IsGlyph() const { return !glyph.empty(); }
  // What an effect coloured after this picture uses: the tints, else a shape's colour, else the
  // fallback tile's colour. Never empty.
  std::vector<Color> MainColours() const {
    if (!tints.empty()) return tints;
    return {IsGlyph() ? fallback : color};
  }
};

class ArtManifest {
 public:
  // Reads the manifest; a broken file logs one line and leaves the manifest empty.
  bool Load(const std::filesystem::path& file);
  const ArtEntry* Find(std::string_view name) const;
  const std::map<std::string, ArtEntry, std::less<>>& entries() const { return entries_; }

 private:
  std::map<std::string, ArtEntry, std::less<>> entries_;
};

}  // namespace tr
