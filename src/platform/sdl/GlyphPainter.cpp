/*
 * Turns text into square pictures with SDL_ttf: Glyph uses the emoji font opened in the
 * constructor, Fallback the bold font, opened when a label first needs it. Both pass what they
 * render through FromSurface, which makes a failed render an empty Pixmap. Glyph returns an empty
 * picture when it has nothing to show, while Fallback still returns its painted tile when the
 * label cannot be drawn.
 */
#include "platform/sdl/GlyphPainter.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "platform/sdl/ShapePainter.h"

namespace tr::sdl {

namespace {

constexpr int kEmojiStrike = 109;  // the only size the colour emoji font has bitmaps for

Pixmap FromSurface(const SurfacePtr& s) {
  Pixmap out;
  if (!s) return out;
  SurfacePtr owned(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
  SDL_Surface* rgba = owned.get();
  if (!rgba) return out;
  out = Pixmap(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  // Copied row by row, because a surface's pitch may be wider than its pixels.
  for (int y = 0; y < rgba->h; ++y)
    std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                out.pitch(), out.data() + static_cast<size_t>(y) * static_cast<size_t>(out.pitch()));
  SDL_UnlockSurface(rgba);
  return out;
}

// First code point of a UTF-8 string (0 when it is not valid UTF-8).
uint32_t FirstCodePoint(const std::string& s) {
  if (s.empty()) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  // The lead byte gives the length, and its low bits start the value. For the bytes C3 A9, C3 >> 5
  // is 6, so the length is 2; C3 & 1F leaves 3, and 3 << 6 | 29 (hex) is 233, U+00E9.
  int len = p[0] < 0x80 ? 1 : (p[0] >> 5) == 6 ? 2 : (p[0] >> 4) == 14 ? 3 : (p[0] >> 3) == 30 ? 4 : 0;
  if (len == 0 || static_cast<size_t>(len) > s.size()) return 0;
  uint32_t cp = len == 1 ? p[0] : p[0] & (0x7f >> len);
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3f);
  }
  return cp;
}

}  // namespace

GlyphPainter::GlyphPainter(const FontPaths& fonts)
    : emoji_(TTF_OpenFont(fonts.emoji.string().c_str(), kEmojiStrike)), boldPath_(fonts.bold.string()) {}

bool GlyphPainter::Provides(const std::string& utf8) const {
  // Only the first code point is looked up, so a sequence of several is judged by its first.
  const uint32_t cp = FirstCodePoint(utf8);
  return emoji_ && cp != 0 && TTF_GlyphIsProvided32(emoji_.get(), cp);
}

Pixmap GlyphPainter::Glyph(const std::string& utf8, int side) {
  if (side <= 0 || !Provides(utf8)) return {};
  Pixmap raw = FromSurface(SurfacePtr(TTF_RenderUTF8_Blended(emoji_.get(), utf8.c_str(), SDL_Color{255, 255, 255, 255})));
  int x, y, w, h;
  raw.OpaqueBounds(&x, &y, &w, &h);
  if (w == 0) return {};
  // A small margin keeps neighbouring pictures apart when a tile is drawn slightly larger.
  const int margin = std::max(1, side / 32);
  // For a side of 128 the margin is 4 and the picture is scaled to 120 x 120; squaring it first
  // keeps its proportions.
  Pixmap content = raw.Crop(x, y, w, h).PaddedToSquare().Resized(side - 2 * margin, side - 2 * margin);
  Pixmap out(side, side);
  out.Paste(content, margin, margin);
  return out;
}

Pixmap GlyphPainter::Fallback(const ArtEntry& entry, int side) {
  Pixmap tile = PaintFallbackTile(entry, side);
  if (entry.label.empty()) return tile;
  const int size = std::max(6, side * 9 / 20);
  // The font stays open between calls and is opened again only when the size changes (a side of
  // 128 gives 57) or the last attempt failed.
  if (!label_ || labelSize_ != size) {
    label_.reset(TTF_OpenFont(boldPath_.c_str(), size));
    labelSize_ = size;
  }
  if (!label_) return tile;
  const Pixmap shadow = FromSurface(SurfacePtr(TTF_RenderUTF8_Blended(label_.get(), entry.label.c_str(), SDL_Color{40, 24, 16, 150})));
  const Pixmap text = FromSurface(SurfacePtr(TTF_RenderUTF8_Blended(label_.get(), entry.label.c_str(), SDL_Color{255, 255, 255, 255})));
  const int off = std::max(1, side / 48);
  const int x = (side - text.width()) / 2, y = (side - text.height()) / 2;
  tile.Blend(shadow, x + off, y + off);
  tile.Blend(text, x, y);
  return tile;
}

}  // namespace tr::sdl
