// Renders emoji glyphs (the colour emoji font is a bitmap font with a single 109-point strike:
// it is opened at that size and the glyphs are scaled down) and the numbered fallback tiles.
// Needs SDL_ttf started (SdlSystem).
#pragma once
#include <string>

#include "platform/Art.h"
#include "platform/sdl/Pixmap.h"
#include "platform/sdl/SdlSystem.h"

typedef struct _TTF_Font TTF_Font;

namespace tr::sdl {

class GlyphPainter {
 public:
  explicit GlyphPainter(const FontPaths& fonts);
  ~GlyphPainter();
  GlyphPainter(const GlyphPainter&) = delete;
  GlyphPainter& operator=(const GlyphPainter&) = delete;

  bool hasEmojiFont() const { return emoji_ != nullptr; }
  // The glyph trimmed and centred in a transparent square of `side` pixels; empty when the font
  // has no picture for it.
  Pixmap Glyph(const std::string& utf8, int side);
  // A rounded tile in the entry's fallback colour with its label on it.
  Pixmap Fallback(const ArtEntry& entry, int side);

 private:
  TTF_Font* emoji_ = nullptr;
  TTF_Font* label_ = nullptr;
  int labelSize_ = 0;
  std::string boldPath_;
};

}  // namespace tr::sdl
