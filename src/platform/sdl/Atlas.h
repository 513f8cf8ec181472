// Every picture of the art manifest, made once at start-up into one texture: emoji glyphs rendered
// with SDL_ttf from the colour emoji font, drawn shapes painted in code.
//
// Each picture is stored at a few sizes (levels, each half the one before), so a small tile is
// not shrunk from a large bitmap at draw time; the renderer picks the level nearest above the
// on-screen size. Rounded rectangles are 9-slice pictures: their corners keep their size in
// canvas units however the picture is stretched.
//
// Without the emoji font (or when it renders nothing) glyph entries become numbered tiles in
// their fallback colour, said once in the log. An unknown name draws a magenta placeholder, said
// once per name.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/Art.h"
#include "platform/sdl/Pixmap.h"
#include "platform/sdl/SdlSystem.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace tr::sdl {

struct AtlasRect {
  float x = 0, y = 0, w = 0, h = 0;
};

struct AtlasLevel {
  float x = 0, y = 0, w = 0, h = 0;  // pixels in the atlas texture
  float pixelsPerUnit = 1;           // atlas pixels per unit of the picture
  // The opaque part in the opaque texture (w = 0: none): the whole picture, or a 9-slice
  // picture's centre cell. `coreOff` is where it starts inside the level.
  AtlasRect core;
  float coreOffX = 0, coreOffY = 0;
};

struct Picture {
  std::array<AtlasLevel, 4> levels{};  // largest first
  int levelCount = 0;
  float width = 1, height = 1;  // the picture in its own units
  bool nineSlice = false;
  float slice = 0;  // corner size in canvas units (9-slice only)
  // The level to sample for `pixelsPerUnit` on screen: the smallest one at least that dense.
  const AtlasLevel& LevelFor(float pixelsPerUnit) const;
};

struct AtlasStats {
  int glyphs = 0;     // glyph entries drawn from the emoji font
  int fallbacks = 0;  // glyph entries drawn as numbered tiles
  int shapes = 0;
  int width = 0, height = 0;
  int coreWidth = 0, coreHeight = 0;
};

class Atlas {
 public:
  Atlas() = default;
  ~Atlas();
  Atlas(const Atlas&) = delete;
  Atlas& operator=(const Atlas&) = delete;

  // Builds the texture for `renderer`. False (and one log line) only when no texture can be made.
  bool Build(SDL_Renderer* renderer, const ArtManifest& manifest, const FontPaths& fonts);
  // The picture for an Image's sprite name: "" is plain white; an unknown name is the placeholder.
  const Picture& Find(std::string_view name);
  SDL_Texture* texture() const { return texture_; }
  // The opaque parts of the pictures again, drawn without blending: a software renderer copies
  // them several times faster. A GPU gains nothing from it.
  SDL_Texture* opaqueTexture() const { return opaque_; }
  const AtlasStats& stats() const { return stats_; }
  int textureWidth() const { return stats_.width; }
  int textureHeight() const { return stats_.height; }
  int opaqueWidth() const { return stats_.coreWidth; }
  int opaqueHeight() const { return stats_.coreHeight; }

  // One picture at `side` pixels square (the window icon), drawn the same way as for the atlas.
  static Pixmap PaintPicture(const ArtEntry& entry, int side, const FontPaths& fonts);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, Picture, Hash, std::equal_to<>> pictures_;
  std::unordered_set<std::string, Hash, std::equal_to<>> reported_;
  Picture white_, placeholder_;
  SDL_Texture* texture_ = nullptr;
  SDL_Texture* opaque_ = nullptr;
  AtlasStats stats_;
};

}  // namespace tr::sdl
