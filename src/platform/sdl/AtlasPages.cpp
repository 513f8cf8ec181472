#include "platform/sdl/AtlasPages.h"

#include <algorithm>

#include "platform/sdl/RendererKind.h"

namespace tr::sdl {

namespace {

// Linear filtering where a GPU does it for free; SDL's software renderer filters stretched copies
// several times slower than nearest, and the levels keep the stretch small anyway.
SDL_ScaleMode ScaleModeFor(SDL_Renderer* renderer) {
  return IsSoftwareRenderer(renderer) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
}

// Shelves are kept to heights in steps of this many pixels, so similar pictures share one.
constexpr int kShelfStep = 8;

}  // namespace

AtlasPages::AtlasPages(SDL_Renderer* renderer, int pageSide, SDL_BlendMode blend)
    : renderer_(renderer), side_(pageSide), blend_(blend), scale_(ScaleModeFor(renderer)) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0)
    side_ = std::min({side_, info.max_texture_width, info.max_texture_height > 0 ? info.max_texture_height : side_});
}

size_t AtlasPages::pixels() const {
  size_t n = 0;
  for (const Page& p : pages_) n += static_cast<size_t>(p.w) * static_cast<size_t>(p.h);
  return n;
}

bool AtlasPages::Fit(Page& page, int w, int h, int* x, int* y) {
  for (Shelf& s : page.shelves)
    if (s.height >= h && s.height < h + 2 * kShelfStep && s.x + w <= page.w) {
      *x = s.x;
      *y = s.y;
      s.x += w;
      return true;
    }
  const int height = std::min(page.h, (h + kShelfStep - 1) / kShelfStep * kShelfStep);
  if (page.used + height > page.h || w > page.w) return false;
  page.shelves.push_back({page.used, height, w});
  *x = 0;
  *y = page.used;
  page.used += height;
  return true;
}

bool AtlasPages::NewPage(int w, int h) {
  // ARGB8888 is what the software renderer blits fastest and every GPU back end takes.
  Texture t(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h));
  if (!t) return false;
  SDL_SetTextureBlendMode(t.get(), blend_);
  SDL_SetTextureScaleMode(t.get(), scale_);
  pages_.push_back({std::move(t), w, h, {}, 0});
  return true;
}

PagePlace AtlasPages::Add(const Pixmap& p) {
  PagePlace out;
  const int w = p.width() + 2, h = p.height() + 2;
  int x = 0, y = 0, page = -1;
  for (size_t i = 0; i < pages_.size() && page < 0; ++i)
    if (Fit(pages_[i], w, h, &x, &y)) page = static_cast<int>(i);
  if (page < 0) {
    // A picture larger than a page gets a page of its own size.
    if (!NewPage(std::max(side_, w), std::max(side_, h))) return out;
    page = count() - 1;
    if (!Fit(pages_.back(), w, h, &x, &y)) return out;
  }
  upload_.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      const Rgba& c = p.at(std::clamp(i - 1, 0, p.width() - 1), std::clamp(j - 1, 0, p.height() - 1));
      upload_[static_cast<size_t>(j) * static_cast<size_t>(w) + static_cast<size_t>(i)] =
          (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
    }
  const SDL_Rect at{x, y, w, h};
  if (SDL_UpdateTexture(pages_[static_cast<size_t>(page)].texture.get(), &at, upload_.data(), w * 4) != 0) return out;
  out.page = page;
  out.x = x + 1;
  out.y = y + 1;
  return out;
}

}  // namespace tr::sdl
