// Paints one entry of the art manifest at one of its sizes: an emoji glyph (or its numbered tile
// when the font has no picture for it) at 128, 64 and 32 pixels; a shape at 2, 1 and 0.5 pixels
// a unit, and a quarter too when it is one square cell.
#pragma once
#include <vector>

#include "platform/Art.h"
#include "platform/sdl/GlyphPainter.h"
#include "platform/sdl/Pixmap.h"

namespace tr::sdl {

// How an entry is laid out in its levels, known without painting anything.
struct PictureLayout {
  std::vector<float> pixelsPerUnit;  // of each level, largest first
  float width = 1, height = 1;       // the picture in its own units
  bool nineSlice = false;
  float slice = 0;
};

struct PaintedLevel {
  Pixmap pixels;
  bool glyph = false;     // drawn from the emoji font
  bool fallback = false;  // a glyph entry drawn as a numbered tile
};

class PicturePainter {
 public:
  explicit PicturePainter(const FontPaths& fonts) : glyphs_(fonts) {}
  static PictureLayout Layout(const ArtEntry& entry);
  // One level of the entry (a level is painted only when something is drawn at its size).
  PaintedLevel Paint(const ArtEntry& entry, size_t level);
  GlyphPainter& glyphs() { return glyphs_; }

 private:
  GlyphPainter glyphs_;
};

}  // namespace tr::sdl
