// Every picture of the art manifest as atlas regions: emoji glyphs rendered with SDL_ttf from the
// colour emoji font, drawn shapes painted in code.
//
// A picture is painted the first time it is drawn, at the size it is drawn at, and added to the
// atlas pages then: a screen pays only for the pictures it shows at the sizes it shows them (the
// main screen uses a fraction of the manifest; a 720 x 1280 output never samples the sizes kept
// for a window twice as large), and nothing is painted at start-up that no screen draws.
//
// Each picture is stored at a few sizes (levels, each half the one before), so a small tile is
// not shrunk from a large bitmap at draw time; the renderer picks the level nearest above the
// on-screen size. Rounded rectangles are 9-slice pictures: their corners keep their size in
// canvas units however the picture is stretched.
//
// Without the emoji font (or when it has no picture for an entry) glyph entries become numbered
// tiles in their fallback colour, said once in the log. An unknown name draws a magenta
// placeholder, said once per name.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/Art.h"
#include "platform/sdl/AtlasPages.h"
#include "platform/sdl/PicturePainter.h"
#include "platform/sdl/SdlSystem.h"

namespace tr::sdl {

struct AtlasRect {
  float x = 0, y = 0, w = 0, h = 0;
};

struct AtlasLevel {
  bool placed = false;               // painted and in a page (Atlas::Level does it)
  int page = 0;                      // of the atlas's blended pages
  float x = 0, y = 0, w = 0, h = 0;  // pixels in that page
  float pixelsPerUnit = 1;           // atlas pixels per unit of the picture
  // The opaque part in an opaque page (w = 0: none): the whole picture, or a 9-slice picture's
  // centre cell. `coreOff` is where it starts inside the level.
  int corePage = 0;
  AtlasRect core;
  float coreOffX = 0, coreOffY = 0;
};

struct Picture {
  std::array<AtlasLevel, 4> levels{};  // largest first
  int levelCount = 0;
  float width = 1, height = 1;  // the picture in its own units
  bool nineSlice = false;
  float slice = 0;
  int slot = -1;  // the atlas's own record of it (-1: a built-in picture, placed at once)
  // The level to sample for `pixelsPerUnit` on screen: the smallest one at least that dense.
  int LevelFor(float pixelsPerUnit) const;
};

// Counts of the pictures painted so far.
struct AtlasStats {
  int glyphs = 0;     // glyph entries drawn from the emoji font
  int fallbacks = 0;  // glyph entries drawn as numbered tiles
  int shapes = 0;
  int levels = 0;     // sizes painted, of all of them
  int pages = 0;      // textures, blended and opaque
  size_t pixels = 0;  // texture pixels held
};

class Atlas {
 public:
  Atlas() = default;
  Atlas(const Atlas&) = delete;
  Atlas& operator=(const Atlas&) = delete;

  // Makes ready to paint the manifest's pictures for `renderer` (opens the emoji font and says
  // which glyphs it lacks). False (and one log line) only when no texture can be made.
  bool Build(SDL_Renderer* renderer, const ArtManifest& manifest, const FontPaths& fonts);
  // The picture for an Image's sprite name: "" is plain white; an unknown name is the
  // placeholder.
  const Picture& Find(std::string_view name);
  // Its level to sample for `pixelsPerUnit` on screen, painted and placed now if it was not yet.
  const AtlasLevel& Level(const Picture& picture, float pixelsPerUnit);
  // False when Build failed or never ran: nothing can be drawn from it.
  bool ok() const { return blended_ && blended_->count() > 0 && opaque_ && opaque_->count() > 0; }
  const Texture& texture(int page) const { return blended_->texture(page); }
  // The opaque parts of the pictures again, drawn without blending: a software renderer copies
  // them several times faster. A GPU gains nothing from it.
  const Texture& opaqueTexture(int page) const { return opaque_->texture(page); }
  int pageWidth(int page) const { return blended_->width(page); }
  int pageHeight(int page) const { return blended_->height(page); }
  int opaqueWidth(int page) const { return opaque_->width(page); }
  int opaqueHeight(int page) const { return opaque_->height(page); }
  const AtlasStats& stats();

  // One picture at `side` pixels square (the window icon), drawn the same way as for the atlas.
  static Pixmap PaintPicture(const ArtEntry& entry, int side, const FontPaths& fonts);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  struct Slot {
    std::string name;
    ArtEntry entry;
    Picture picture;
    bool laidOut = false;
    bool counted = false;  // in the stats
  };
  void ReportMissingGlyphs(const FontPaths& fonts);
  static void LayOut(Picture& pic, const PictureLayout& layout);
  // False when no page has room and none can be made.
  bool Place(AtlasLevel& lv, const Picture& pic, const Pixmap& pixels);
  void PaintLevel(Slot& slot, size_t level);

  std::vector<Slot> slots_;
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> index_;
  std::unordered_set<std::string, Hash, std::equal_to<>> reported_;
  std::unique_ptr<PicturePainter> painter_;
  std::unique_ptr<AtlasPages> blended_, opaque_;
  Picture white_, placeholder_;
  AtlasStats stats_;
};

}  // namespace tr::sdl
