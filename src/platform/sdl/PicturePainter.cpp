#include "platform/sdl/PicturePainter.h"

#include "platform/sdl/ShapePainter.h"

namespace tr::sdl {

namespace {
constexpr int kGlyphSide = 128;  // level 0 of a glyph; the font's bitmaps are about 136 x 128
}

PaintedPicture PicturePainter::Paint(const ArtEntry& entry) {
  PaintedPicture out;
  if (entry.IsGlyph()) {
    Pixmap base = glyphs_.Glyph(entry.glyph, kGlyphSide);
    out.glyph = !base.empty();
    out.fallback = base.empty();
    if (base.empty()) base = glyphs_.Fallback(entry, kGlyphSide);
    base.BleedEdges();
    Pixmap half = base.Resized(kGlyphSide / 2, kGlyphSide / 2);
    Pixmap quarter = half.Resized(kGlyphSide / 4, kGlyphSide / 4);
    half.BleedEdges();
    quarter.BleedEdges();
    out.width = out.height = static_cast<float>(kGlyphSide);
    out.levels.push_back(std::move(base));
    out.levels.push_back(std::move(half));
    out.levels.push_back(std::move(quarter));
    out.pixelsPerUnit = {1.f, 0.5f, 0.25f};
    return out;
  }
  const ShapeLayout layout = LayoutShape(entry);
  out.width = layout.width;
  out.height = layout.height;
  out.nineSlice = layout.nineSlice;
  out.slice = layout.slice;
  // Two pixels a unit covers a window twice the canvas size; a stretched shape is often large,
  // so it gets one more level at the small end.
  out.pixelsPerUnit = layout.width == kShapeCell ? std::vector<float>{2, 1, 0.5f, 0.25f} : std::vector<float>{2, 1, 0.5f};
  for (float s : out.pixelsPerUnit) out.levels.push_back(PaintShape(entry, layout, s));
  return out;
}

}  // namespace tr::sdl
