#include "platform/sdl/PicturePainter.h"

#include "platform/sdl/ShapePainter.h"

namespace tr::sdl {

namespace {
constexpr int kGlyphSide = 128;  // level 0 of a glyph; the font's bitmaps are about 136 x 128
}

PictureLayout PicturePainter::Layout(const ArtEntry& entry) {
  PictureLayout out;
  if (entry.IsGlyph()) {
    out.width = out.height = static_cast<float>(kGlyphSide);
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
  return out;
}

PaintedLevel PicturePainter::Paint(const ArtEntry& entry, size_t level) {
  PaintedLevel out;
  if (entry.IsGlyph()) {
    // Each level is shrunk from the one above it, so a small one is made through the large ones.
    Pixmap base = glyphs_.Glyph(entry.glyph, kGlyphSide);
    out.glyph = !base.empty();
    out.fallback = base.empty();
    if (base.empty()) base = glyphs_.Fallback(entry, kGlyphSide);
    base.BleedEdges();
    if (level == 0) {
      out.pixels = std::move(base);
      return out;
    }
    Pixmap half = base.Resized(kGlyphSide / 2, kGlyphSide / 2);
    if (level == 1) {
      half.BleedEdges();
      out.pixels = std::move(half);
      return out;
    }
    out.pixels = half.Resized(kGlyphSide / 4, kGlyphSide / 4);
    out.pixels.BleedEdges();
    return out;
  }
  const PictureLayout layout = Layout(entry);
  ShapeLayout shape;
  shape.width = layout.width;
  shape.height = layout.height;
  shape.nineSlice = layout.nineSlice;
  shape.slice = layout.slice;
  out.pixels = PaintShape(entry, shape, layout.pixelsPerUnit[std::min(level, layout.pixelsPerUnit.size() - 1)]);
  return out;
}

}  // namespace tr::sdl
