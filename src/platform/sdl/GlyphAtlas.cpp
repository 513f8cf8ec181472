#include "platform/sdl/GlyphAtlas.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace tr::sdl {

namespace {
// What an image is of: the letter, or its ring of a width and opacity.
uint64_t KeyOf(uint64_t fontKey, uint32_t codepoint, int ow = 0, uint8_t opacity = 0, bool ring = false) {
  return (fontKey << 48) | (uint64_t{ring} << 47) | (static_cast<uint64_t>(std::clamp(ow, 0, 255)) << 39) |
         (uint64_t{opacity} << 31) | (codepoint & 0x1fffff);
}
}  // namespace

GlyphAtlas::GlyphAtlas(SDL_Renderer* renderer) : renderer_(renderer) { Clear(); }

void GlyphAtlas::Clear() {
  images_.clear();
  coverageKey_ = 0;
  pages_ = std::make_unique<AtlasPages>(renderer_, kPageSide, SDL_BLENDMODE_BLEND);
}

bool GlyphAtlas::Render(TTF_Font* font, uint32_t codepoint, Coverage& out) {
  out = {};
  int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
  if (TTF_GlyphMetrics32(font, codepoint, &minx, &maxx, &miny, &maxy, &advance) != 0) return false;
  SurfacePtr s(TTF_RenderGlyph32_Blended(font, codepoint, SDL_Color{255, 255, 255, 255}));
  if (!s) return maxx <= minx || maxy <= miny;  // nothing inked (a space) renders as nothing
  SurfacePtr argb(s->format->format == SDL_PIXELFORMAT_ARGB8888 ? nullptr : SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
  SDL_Surface* m = argb ? argb.get() : s.get();
  if (SDL_LockSurface(m) != 0) return false;
  const auto row = [m](int y) { return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(m->pixels) + static_cast<ptrdiff_t>(y) * m->pitch); };
  int x0 = m->w, y0 = m->h, x1 = -1, y1 = -1;
  for (int y = 0; y < m->h; ++y) {
    const Uint32* r = row(y);
    int first = 0, last = m->w - 1;
    while (first <= last && (r[first] >> 24) == 0) ++first;
    if (first > last) continue;
    while ((r[last] >> 24) == 0) --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    y0 = std::min(y0, y);
    y1 = y;
  }
  if (x1 >= x0) {
    out.w = x1 - x0 + 1;
    out.h = y1 - y0 + 1;
    out.alpha.resize(static_cast<size_t>(out.w) * static_cast<size_t>(out.h));
    for (int y = 0; y < out.h; ++y) {
      const Uint32* r = row(y0 + y) + x0;
      uint8_t* a = &out.alpha[static_cast<size_t>(y) * static_cast<size_t>(out.w)];
      for (int x = 0; x < out.w; ++x) a[x] = static_cast<uint8_t>(r[x] >> 24);
    }
  }
  SDL_UnlockSurface(m);
  // A letter alone is rendered as a line of one: its pen position lies right of a left bearing
  // that runs left of it, and the line's top above any ink that rises over the ascent.
  const int penX = std::max(0, -minx), lineTop = std::max(0, maxy - TTF_FontAscent(font));
  out.left = x0 - penX;
  out.top = y0 - lineTop;
  return true;
}

const GlyphAtlas::Coverage* GlyphAtlas::CoverageOf(TTF_Font* font, uint64_t fontKey, uint32_t codepoint) {
  const uint64_t key = KeyOf(fontKey, codepoint);
  if (coverageKey_ != key) {
    coverageKey_ = 0;
    if (!Render(font, codepoint, coverage_)) return nullptr;
    coverageKey_ = key;
  }
  return &coverage_;
}

const GlyphImage* GlyphAtlas::Put(uint64_t key, const Pixmap& image, int left, int top) {
  GlyphImage g;
  if (!image.empty()) {
    const PagePlace at = pages_->Add(image);
    if (at.page < 0) return nullptr;
    g = {at.page, at.x, at.y, image.width(), image.height(), left, top};
  }
  return &(images_[key] = g);
}

bool GlyphAtlas::Has(uint64_t fontKey, uint32_t codepoint, int ow, uint8_t opacity) const {
  return images_.count(ow > 0 ? KeyOf(fontKey, codepoint, ow, opacity, true) : KeyOf(fontKey, codepoint)) > 0;
}

const GlyphImage* GlyphAtlas::Fill(TTF_Font* font, uint64_t fontKey, uint32_t codepoint) {
  const uint64_t key = KeyOf(fontKey, codepoint);
  if (auto it = images_.find(key); it != images_.end()) return &it->second;
  const Coverage* got = CoverageOf(font, fontKey, codepoint);
  if (!got) return nullptr;
  const Coverage& c = *got;
  if (c.w == 0) return Put(key, Pixmap(), 0, 0);
  // A clear pixel all round: a quad's edge samples nothing of the letter's outermost ink twice.
  Pixmap image(c.w + 2, c.h + 2);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const bool inside = x > 0 && y > 0 && x <= c.w && y <= c.h;
      image.at(x, y) = {255, 255, 255, inside ? c.alpha[static_cast<size_t>((y - 1) * c.w + x - 1)] : uint8_t{0}};
    }
  return Put(key, image, c.left - 1, c.top - 1);
}

const GlyphImage* GlyphAtlas::Ring(TTF_Font* font, uint64_t fontKey, uint32_t codepoint, int ow, uint8_t opacity) {
  const uint64_t key = KeyOf(fontKey, codepoint, ow, opacity, true);
  if (auto it = images_.find(key); it != images_.end()) return &it->second;
  const Coverage* got = CoverageOf(font, fontKey, codepoint);
  if (!got) return nullptr;
  const Coverage& c = *got;
  if (c.w == 0) return Put(key, Pixmap(), 0, 0);
  // What each coverage value lets through of what lies under the ring.
  float through[256];
  for (int a = 0; a < 256; ++a) through[a] = 1 - static_cast<float>(opacity) / 255 * static_cast<float>(a) / 255;
  // The coverage with a clear margin wide enough that every neighbour read below is inside it.
  const int Q = 2 * ow + 1, CW = c.w + 2 * Q;
  std::vector<uint8_t> cov(static_cast<size_t>(CW) * static_cast<size_t>(c.h + 2 * Q), 0);
  for (int y = 0; y < c.h; ++y)
    std::copy_n(&c.alpha[static_cast<size_t>(y) * static_cast<size_t>(c.w)], c.w, &cov[static_cast<size_t>(y + Q) * static_cast<size_t>(CW) + static_cast<size_t>(Q)]);
  ptrdiff_t around[8];
  int n = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy) around[n++] = static_cast<ptrdiff_t>(dy) * ow * CW + dx * ow;
  // Ring pixel (x, y) lies over coverage pixel (x - ow - 1, y - ow - 1): its reach, and a clear
  // pixel all round.
  Pixmap image(c.w + 2 * ow + 2, c.h + 2 * ow + 2);
  for (int y = 0; y < image.height(); ++y) {
    const uint8_t* at = &cov[static_cast<size_t>(y + ow) * static_cast<size_t>(CW) + static_cast<size_t>(ow)];
    for (int x = 0; x < image.width(); ++x, ++at) {
      float clear = 1;  // how much of the ring lets through
      for (ptrdiff_t d : around) clear *= through[at[d]];
      image.at(x, y) = {255, 255, 255, static_cast<uint8_t>((1 - clear) * 255 + 0.5f)};
    }
  }
  return Put(key, image, c.left - ow - 1, c.top - ow - 1);
}

}  // namespace tr::sdl
