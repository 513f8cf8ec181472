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


}  // namespace

AtlasPages::AtlasPages(SDL_Renderer* renderer, int pageSide, SDL_BlendMode blend)
    : renderer_(renderer), side_(pageSide), blend_(blend), scale_(ScaleModeFor(renderer)) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0)
    side_ = std::min({side_, info.max_texture_width, info.max_texture_height > 0 ? info.max_texture_height : side_});
  if (IsSoftwareRenderer(renderer)) side_ = std::max(64, side_ / 2);
}

size_t AtlasPages::pixels() const {
  size_t n = 0;
  for (const Page& p : pages_) n += static_cast<size_t>(p.w) * static_cast<size_t>(p.h);
  return n;
}

bool AtlasPages::Fit(Page& page, int w, int h, int* x, int* y) {
  if (w > page.w || h > page.h) return false;
  auto& sky = page.skyline;
  // The place whose bottom is highest up (then leftmost): for each span as the left edge, the
  // picture rests on the lowest of the spans it covers.
  size_t best = SIZE_MAX;
  int bestX = 0, bestY = 0;
  for (size_t i = 0; i < sky.size(); ++i) {
    const int left = sky[i].x;
    if (left + w > page.w) break;
    int top = 0;
    for (size_t j = i; j < sky.size() && sky[j].x < left + w; ++j) top = std::max(top, sky[j].y);
    if (top + h > page.h) continue;
    if (best == SIZE_MAX || top + h < bestY + h || (top == bestY && left < bestX)) {
      best = i;
      bestX = left;
      bestY = top;
    }
  }
  if (best == SIZE_MAX) return false;
  // The spans under the picture give way to one at its bottom; a span cut in two keeps its rest.
  std::vector<Span> next;
  next.reserve(sky.size() + 2);
  for (const Span& s : sky) {
    const int end = s.x + s.w;
    if (end <= bestX || s.x >= bestX + w) {
      if (s.x >= bestX + w && (next.empty() || next.back().x + next.back().w <= bestX)) next.push_back({bestX, bestY + h, w});
      next.push_back(s);
      continue;
    }
    if (s.x < bestX) next.push_back({s.x, s.y, bestX - s.x});
    if (next.empty() || next.back().x + next.back().w <= bestX) next.push_back({bestX, bestY + h, w});
    if (end > bestX + w) next.push_back({bestX + w, s.y, end - bestX - w});
  }
  // Neighbours at one height are one span.
  sky.clear();
  for (const Span& s : next)
    if (!sky.empty() && sky.back().y == s.y) sky.back().w += s.w;
    else sky.push_back(s);
  *x = bestX;
  *y = bestY;
  return true;
}

bool AtlasPages::NewPage(int w, int h) {
  // ARGB8888 is what the software renderer blits fastest and every GPU back end takes.
  Texture t(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h));
  if (!t) return false;
  SDL_SetTextureBlendMode(t.get(), blend_);
  SDL_SetTextureScaleMode(t.get(), scale_);
  pages_.push_back({std::move(t), w, h, {{0, 0, w}}});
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
