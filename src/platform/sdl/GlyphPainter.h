// Renders emoji glyphs (the colour emoji font is a bitmap font with a single 109-point strike:
// it is opened at that size and the glyphs are scaled down) and the numbered fallback tiles.
// Needs SDL_ttf started (SdlSystem).
#pragma once
#include <string>

#include "platform/Art.h"
#include "platform/sdl/Pixmap.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/SdlSystem.h"

namespace tr::sdl {

class GlyphPainter {
 public:
  explicit GlyphPainter(const FontPaths& fonts);
  GlyphPainter(const GlyphPainter&) = delete;
  GlyphPainter& operator=(const GlyphPainter&) = delete;

  bool hasEmojiFont() const { return emoji_ != nullptr; }
  // Whether the font has a picture for the glyph (a table look-up, nothing drawn).
  bool Provides(const std::string& utf8) const;
  // The glyph trimmed and centred in a transparent square of `side` pixels; empty when the font
  // has no picture for it.
  Pixmap Glyph(const std::string& utf8, int side);
  // A rounded tile in the entry's fallback colour with its label on it.
  Pixmap Fallback(const ArtEntry& entry, int side);

 private:
  FontPtr emoji_;
  FontPtr label_;
  int labelSize_ = 0;
  std::string boldPath_;
};

}  // namespace tr::sdl
