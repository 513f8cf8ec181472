#include "platform/sdl/Pixmap.h"

#include <algorithm>
#include <cmath>

namespace tr::sdl {

void Pixmap::OpaqueBounds(int* bx, int* by, int* bw, int* bh, uint8_t threshold) const {
  int x0 = w_, y0 = h_, x1 = -1, y1 = -1;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x)
      if (at(x, y).a > threshold) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  if (x1 < 0) {
    *bx = *by = *bw = *bh = 0;
    return;
  }
  *bx = x0;
  *by = y0;
  *bw = x1 - x0 + 1;
  *bh = y1 - y0 + 1;
}

Pixmap Pixmap::Crop(int x, int y, int w, int h) const {
  Pixmap out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (x + i >= 0 && x + i < w_ && y + j >= 0 && y + j < h_) out.at(i, j) = at(x + i, y + j);
  return out;
}

Pixmap Pixmap::Resized(int w, int h) const {
  Pixmap out(w, h);
  if (empty() || w <= 0 || h <= 0) return out;
  const double sx = static_cast<double>(w_) / w, sy = static_cast<double>(h_) / h;
  for (int y = 0; y < h; ++y) {
    const double fy0 = y * sy, fy1 = (y + 1) * sy;
    for (int x = 0; x < w; ++x) {
      const double fx0 = x * sx, fx1 = (x + 1) * sx;
      double r = 0, g = 0, b = 0, a = 0, area = 0;
      // Every source pixel the target pixel covers, weighted by the covered part (a box filter
      // when shrinking, a nearest-like lookup when growing).
      for (int j = static_cast<int>(fy0); j < std::min(h_, static_cast<int>(std::ceil(fy1))); ++j) {
        const double wy = std::min(fy1, j + 1.0) - std::max(fy0, static_cast<double>(j));
        for (int i = static_cast<int>(fx0); i < std::min(w_, static_cast<int>(std::ceil(fx1))); ++i) {
          const double wx = std::min(fx1, i + 1.0) - std::max(fx0, static_cast<double>(i));
          const double k = wx * wy;
          const Rgba& p = at(i, j);
          const double pa = p.a / 255.0;
          r += k * p.r * pa;
          g += k * p.g * pa;
          b += k * p.b * pa;
          a += k * pa;
          area += k;
        }
      }
      if (area <= 0) continue;
      Rgba& o = out.at(x, y);
      const double alpha = a / area;
      o.a = static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
      if (a > 0) {
        o.r = static_cast<uint8_t>(std::lround(std::clamp(r / a, 0.0, 255.0)));
        o.g = static_cast<uint8_t>(std::lround(std::clamp(g / a, 0.0, 255.0)));
        o.b = static_cast<uint8_t>(std::lround(std::clamp(b / a, 0.0, 255.0)));
      }
    }
  }
  return out;
}

Pixmap Pixmap::PaddedToSquare() const {
  const int side = std::max(w_, h_);
  Pixmap out(side, side);
  const int ox = (side - w_) / 2, oy = (side - h_) / 2;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) out.at(ox + x, oy + y) = at(x, y);
  return out;
}

void Pixmap::Blend(const Pixmap& src, int ox, int oy) {
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      const int tx = ox + x, ty = oy + y;
      if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
      const Rgba& s = src.at(x, y);
      if (s.a == 0) continue;
      Rgba& d = at(tx, ty);
      const float sa = s.a / 255.f, da = d.a / 255.f;
      const float oa = sa + da * (1 - sa);
      auto mix = [&](uint8_t sc, uint8_t dc) {
        return static_cast<uint8_t>(std::lround((sc * sa + dc * da * (1 - sa)) / oa));
      };
      d = {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), static_cast<uint8_t>(std::lround(oa * 255))};
    }
}

void Pixmap::BleedEdges() {
  Pixmap src = *this;
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      if (src.at(x, y).a != 0) continue;
      int r = 0, g = 0, b = 0, n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
          const Rgba& p = src.at(nx, ny);
          if (p.a == 0) continue;
          r += p.r;
          g += p.g;
          b += p.b;
          ++n;
        }
      if (n) at(x, y) = {static_cast<uint8_t>(r / n), static_cast<uint8_t>(g / n), static_cast<uint8_t>(b / n), 0};
    }
}

bool Pixmap::HasColour(int minSaturation) const {
  for (const Rgba& p : px_) {
    if (p.a < 128) continue;
    const int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
    if (hi - lo >= minSaturation) return true;
  }
  return false;
}

bool Pixmap::AnyOpaque() const {
  return std::any_of(px_.begin(), px_.end(), [](const Rgba& p) { return p.a > 8; });
}

}  // namespace tr::sdl
