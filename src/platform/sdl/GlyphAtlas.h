// Single letters of the text fonts, each rendered once per font size (and outline) onto shared
// texture pages, so that a line of text is drawn as a quad per letter. A figure that changes
// every moment (a health bar's "31 / 36", a hit's "-2") then costs a few quads instead of a
// texture rendered, outlined and uploaded per value, and every text of a frame samples the same
// pages (one draw call for many texts on a GPU).
//
// Letters are white with their coverage as alpha, tinted when drawn; an outline is its own image
// (the letter's ring: its shape stamped at the eight neighbours `ow` pixels away, the same ring
// the text cache draws around a whole text), drawn in the outline colour under the letters.
#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/sdl/AtlasPages.h"
#include "platform/sdl/SdlHandles.h"

namespace tr::sdl {

struct GlyphImage {
  int page = -1;  // -1: nothing to draw (a space)
  int x = 0, y = 0, w = 0, h = 0;  // in its page
  // Where its top left lies from the letter's pen position on the line's top, in pixels.
  int left = 0, top = 0;
};

class GlyphAtlas {
 public:
  // Pages are this square; past kMaxPages at the start of a frame the atlas is emptied (every
  // letter is made again as it is asked for).
  static constexpr int kPageSide = 1024;
  static constexpr int kMaxPages = 4;
  explicit GlyphAtlas(SDL_Renderer* renderer);

  // `font` is open at the size `fontKey` names (with its weight): the key stands for the font,
  // which may be set to other sizes in between. Null when the letter cannot be rendered.
  const GlyphImage* Fill(TTF_Font* font, uint64_t fontKey, uint32_t codepoint);
  // The letter's outline ring, `ow` pixels wide, its alpha times `opacity`.
  const GlyphImage* Ring(TTF_Font* font, uint64_t fontKey, uint32_t codepoint, int ow, uint8_t opacity);

  // Whether the letter (ow 0) or its ring (ow > 0) is made already.
  bool Has(uint64_t fontKey, uint32_t codepoint, int ow = 0, uint8_t opacity = 0) const;

  const Texture& page(int i) const { return pages_->texture(i); }
  int pageWidth(int i) const { return pages_->width(i); }
  int pageHeight(int i) const { return pages_->height(i); }
  bool overFull() const { return pages_->count() > kMaxPages; }
  void Clear();
  size_t letters() const { return images_.size(); }

 private:
  // The letter's coverage cropped to its inked pixels, and where that lies from its pen position
  // on the line's top; false when it cannot be rendered.
  struct Coverage {
    std::vector<uint8_t> alpha;
    int w = 0, h = 0, left = 0, top = 0;
  };
  static bool Render(TTF_Font* font, uint32_t codepoint, Coverage& out);
  // The letter's coverage, rendered once for its fill and its ring both; null when it cannot be.
  const Coverage* CoverageOf(TTF_Font* font, uint64_t fontKey, uint32_t codepoint);
  uint64_t coverageKey_ = 0;
  Coverage coverage_;
  const GlyphImage* Put(uint64_t key, const Pixmap& image, int left, int top);
  SDL_Renderer* renderer_;
  std::unique_ptr<AtlasPages> pages_;
  std::unordered_map<uint64_t, GlyphImage> images_;
};

}  // namespace tr::sdl
