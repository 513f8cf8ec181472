// Paints the drawn shapes of the art manifest (rounded rectangles, circles, rings, stars, hearts,
// diamonds) with anti-aliased edges, borders, gradients and soft edges. CPU only.
#pragma once
#include "platform/Art.h"
#include "platform/sdl/Pixmap.h"

namespace tr::sdl {

// How a shape sits in the atlas, in canvas units at one pixel per unit.
struct ShapeLayout {
  bool nineSlice = false;  // corners of `slice` units stay unscaled when the picture stretches
  float slice = 0;
  float width = 0, height = 0;  // the painted source
};

// The 128-unit square the non-rectangular shapes are painted in.
constexpr float kShapeCell = 128;

ShapeLayout LayoutShape(const ArtEntry& entry);
// The shape at `pixelsPerUnit` (the source is layout.width x layout.height units).
Pixmap PaintShape(const ArtEntry& entry, const ShapeLayout& layout, float pixelsPerUnit);
// A numbered tile for a glyph whose picture cannot be drawn: a rounded square in the entry's
// fallback colour; the label is drawn over it by the caller (it needs a font).
Pixmap PaintFallbackTile(const ArtEntry& entry, int side);

}  // namespace tr::sdl
