/*
 * Measures, cuts, resizes and composes straight-alpha pictures in memory. Cropping, resizing and
 * padding return a new picture, while pasting, blending and edge bleeding alter this one in place.
 * Offsets may reach outside a picture: the loops test each position, because pixel access itself
 * checks no bounds. Resizing works from weights computed once per axis and shares its rounding to
 * bytes with blending.
 */
#include "platform/sdl/Pixmap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tr::sdl {

void Pixmap::OpaqueBounds(int* bx, int* by, int* bw, int* bh, uint8_t threshold) const {
  // Starts inside out, so the first pixel found sets all four sides; x1 still at -1 afterwards
  // means none was found.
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

// The rectangle may reach past the picture; what lies outside stays transparent black in the
// result.
Pixmap Pixmap::Crop(int x, int y, int w, int h) const {
  Pixmap out(w, h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (x + i >= 0 && x + i < w_ && y + j >= 0 && y + j < h_) out.at(i, j) = at(x + i, y + j);
  return out;
}

namespace {

// For each target index along one axis: the source indices it covers and how much of each
// (a box filter when shrinking; when growing, each target pixel takes part of one or two).
struct Taps {
  std::vector<int> first, count;
  std::vector<float> weight;  // count[i] weights from offset[i]
  std::vector<int> offset;
};

// Target pixel i covers the source span [a, b), and each weight is the covered part of a source
// pixel divided by the span, so the weights of one target sum to about 1. From 3 to 2 the scale is
// 1.5: target 0 takes pixel 0 by 2/3 and pixel 1 by 1/3, target 1 takes pixel 1 by 1/3 and pixel 2
// by 2/3.
Taps MakeTaps(int from, int to) {
  Taps t;
  const double scale = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double a = i * scale, b = (i + 1) * scale;
    // The min keeps a b rounded up just past the end from adding a tap outside the source.
    const int j0 = static_cast<int>(a), j1 = std::min(from, static_cast<int>(std::ceil(b)));
    t.first.push_back(j0);
    t.count.push_back(j1 - j0);
    t.offset.push_back(static_cast<int>(t.weight.size()));
    for (int j = j0; j < j1; ++j)
      t.weight.push_back(static_cast<float>((std::min(b, j + 1.0) - std::max(a, static_cast<double>(j))) / scale));
  }
  return t;
}

// Clamping comes before the half is added, so 255 becomes 255.5 and truncates to 255 instead of
// wrapping to 0.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 255.f) + 0.5f); }

}  // namespace

Pixmap Pixmap::Resized(int w, int h) const {
  Pixmap out(w, h);
  // An empty source gives a transparent picture of the asked size; a zero target must stop here,
  // as MakeTaps divides by it.
  if (empty() || w <= 0 || h <= 0) return out;
  // Separable, in premultiplied alpha so transparent pixels lend no colour.
  const Taps tx = MakeTaps(w_, w), ty = MakeTaps(h_, h);
  // The first pass narrows each source row to w, so this holds w by h_ pixels of four floats; the
  // second pass then combines whole rows.
  std::vector<float> rows(static_cast<size_t>(w) * static_cast<size_t>(h_) * 4);
  for (int y = 0; y < h_; ++y) {
    const Rgba* src = &at(0, y);
    float* dst = &rows[static_cast<size_t>(y) * static_cast<size_t>(w) * 4];
    for (int x = 0; x < w; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      const float* wt = &tx.weight[static_cast<size_t>(tx.offset[static_cast<size_t>(x)])];
      for (int k = 0; k < tx.count[static_cast<size_t>(x)]; ++k) {
        const Rgba& p = src[tx.first[static_cast<size_t>(x)] + k];
        const float pa = p.a * wt[k];
        r += p.r * pa;
        g += p.g * pa;
        b += p.b * pa;
        a += pa;
      }
      dst[4 * x] = r;
      dst[4 * x + 1] = g;
      dst[4 * x + 2] = b;
      dst[4 * x + 3] = a;
    }
  }
  for (int y = 0; y < h; ++y) {
    const float* wt = &ty.weight[static_cast<size_t>(ty.offset[static_cast<size_t>(y)])];
    for (int x = 0; x < w; ++x) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int k = 0; k < ty.count[static_cast<size_t>(y)]; ++k) {
        const float* p = &rows[(static_cast<size_t>(ty.first[static_cast<size_t>(y)] + k) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
        r += p[0] * wt[k];
        g += p[1] * wt[k];
        b += p[2] * wt[k];
        a += p[3] * wt[k];
      }
      Rgba& o = out.at(x, y);
      o.a = ToByte(a);
      // Dividing by the summed alpha makes the colour straight again. Opaque red averaged evenly
      // with a clear pixel has a = 127.5 and r = 255 * 127.5, which gives red 255 at alpha 128.
      // With a at 0 the pixel keeps its zero colour.
      if (a > 0) o = {ToByte(r / a), ToByte(g / a), ToByte(b / a), o.a};
    }
  }
  return out;
}

void Pixmap::Paste(const Pixmap& src, int ox, int oy) {
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x)
      if (ox + x >= 0 && oy + y >= 0 && ox + x < w_ && oy + y < h_) at(ox + x, oy + y) = src.at(x, y);
}

Pixmap Pixmap::PaddedToSquare() const {
  const int side = std::max(w_, h_);
  Pixmap out(side, side);
  // An odd leftover goes to the right or bottom: a 5 x 2 picture gets one clear row above and two
  // below.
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
      // Besides saving work, this keeps oa above zero for the division in mix.
      if (s.a == 0) continue;
      Rgba& d = at(tx, ty);
      const float sa = s.a / 255.f, da = d.a / 255.f;
      // The destination shows through only where the source leaves room: alpha 128 over alpha 128
      // gives about 0.75, stored as 192.
      const float oa = sa + da * (1 - sa);
      auto mix = [&](uint8_t sc, uint8_t dc) { return ToByte((sc * sa + dc * da * (1 - sa)) / oa); };
      d = {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), ToByte(oa * 255)};
    }
}

void Pixmap::BleedEdges() {
  // Neighbours are read from an untouched copy; read in place, colours just filled in could not be
  // told from the original ones by position, and the result should depend on the original pixels
  // alone.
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
      // The plain average of up to eight neighbours that have any alpha. Alpha stays 0, so the
      // picture looks the same and the colour spreads by one pixel.
      if (n) at(x, y) = {static_cast<uint8_t>(r / n), static_cast<uint8_t>(g / n), static_cast<uint8_t>(b / n), 0};
    }
}

bool Pixmap::HasColour(int minSaturation) const {
  for (const Rgba& p : px_) {
    if (p.a < 128) continue;
    // The spread between the strongest and weakest channel stands for saturation: (200, 170, 150)
    // has 50, any grey has 0.
    const int hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
    if (hi - lo >= minSaturation) return true;
  }
  return false;
}

bool Pixmap::AnyOpaque() const {
  // The same limit as the default threshold of OpaqueBounds, so this is true exactly when those
  // default bounds are not empty.
  return std::any_of(px_.begin(), px_.end(), [](const Rgba& p) { return p.a > 8; });
}

}  // namespace tr::sdl
