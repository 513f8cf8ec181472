#include "platform/sdl/ShapePainter.h"

#include <algorithm>
#include <cmath>

namespace tr::sdl {

namespace {

struct P {
  float x, y;
};

float Length(P p) { return std::sqrt(p.x * p.x + p.y * p.y); }
float Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
float Sign(float v) { return v < 0 ? -1.f : 1.f; }

// Signed distances (negative inside), y up, in the units of p.
float RoundBox(P p, P half, float r) {
  const float qx = std::fabs(p.x) - (half.x - r), qy = std::fabs(p.y) - (half.y - r);
  return Length({std::max(qx, 0.f), std::max(qy, 0.f)}) + std::min(std::max(qx, qy), 0.f) - r;
}

float Star5(P p, float r, float inner) {
  const P k1{0.809016994375f, -0.587785252292f};
  const P k2{-k1.x, k1.y};
  p.x = std::fabs(p.x);
  float d1 = 2 * std::max(Dot(k1, p), 0.f);
  p = {p.x - d1 * k1.x, p.y - d1 * k1.y};
  float d2 = 2 * std::max(Dot(k2, p), 0.f);
  p = {p.x - d2 * k2.x, p.y - d2 * k2.y};
  p.x = std::fabs(p.x);
  p.y -= r;
  const P ba{inner * -k1.y - 0, inner * k1.x - 1};
  const float h = std::clamp(Dot(p, ba) / Dot(ba, ba), 0.f, r);
  return Length({p.x - ba.x * h, p.y - ba.y * h}) * Sign(p.y * ba.x - p.x * ba.y);
}

// A heart with its tip at the origin, about 1.2 wide and 1.1 high.
float Heart(P p) {
  p.x = std::fabs(p.x);
  if (p.y + p.x > 1) return Length({p.x - 0.25f, p.y - 0.75f}) - std::sqrt(2.f) / 4;
  const float m = 0.5f * std::max(p.x + p.y, 0.f);
  const float a = Dot({p.x, p.y - 1}, {p.x, p.y - 1});
  const float b = Dot({p.x - m, p.y - m}, {p.x - m, p.y - m});
  return std::sqrt(std::min(a, b)) * Sign(p.x - p.y);
}

float Rhombus(P p, P b) {
  p = {std::fabs(p.x), std::fabs(p.y)};
  const float h = std::clamp(((b.x - 2 * p.x) * b.x - (b.y - 2 * p.y) * b.y) / Dot(b, b), -1.f, 1.f);
  const float d = Length({p.x - 0.5f * b.x * (1 - h), p.y - 0.5f * b.y * (1 + h)});
  return d * Sign(p.x * b.y + p.y * b.x - b.x * b.y);
}

Color Mix(Color a, Color b, float t) { return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)}; }

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255 + 0.5f); }

enum class Kind { Box, Circle, Ring, Star, Heart, Diamond, Square };

Kind KindOf(const ArtEntry& e, const ShapeLayout& l) {
  if (l.nineSlice) return Kind::Box;
  if (e.shape == "circle") return Kind::Circle;
  if (e.shape == "ring") return Kind::Ring;
  if (e.shape == "star") return Kind::Star;
  if (e.shape == "heart") return Kind::Heart;
  if (e.shape == "diamond") return Kind::Diamond;
  return Kind::Square;  // an unknown shape: a plain square, not a crash
}

// Fill colour (gradient or not) at `v` 0..1, blended with the border by `t` in premultiplied
// alpha, cut by the outer coverage. Fully covered-out pixels keep the colour (for edge bleeding).
Rgba Shade(const ArtEntry& e, float v, float borderT, float coverage) {
  Color fill = e.gradient ? Mix(e.color, e.color2, std::clamp(v, 0.f, 1.f)) : e.color;
  Color c = fill;
  if (borderT > 0) {
    const Color b = e.border;
    const float a = Lerp(fill.a, b.a, borderT);
    if (a > 0) {
      c = {(fill.r * fill.a * (1 - borderT) + b.r * b.a * borderT) / a,
           (fill.g * fill.a * (1 - borderT) + b.g * b.a * borderT) / a,
           (fill.b * fill.a * (1 - borderT) + b.b * b.a * borderT) / a, a};
    } else {
      c.a = 0;
    }
  }
  return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a * coverage)};
}

// Outer coverage from a signed distance in pixels: a one-pixel ramp, or a smooth fade over the
// soft width.
float Coverage(float dPx, float softPx) {
  if (softPx > 1) {
    const float t = std::clamp(-dPx / softPx, 0.f, 1.f);
    return t * t * (3 - 2 * t);
  }
  return std::clamp(0.5f - dPx, 0.f, 1.f);
}

}  // namespace

ShapeLayout LayoutShape(const ArtEntry& e) {
  ShapeLayout l;
  if (e.shape == "roundrect" || e.shape.empty()) {
    const float radius = std::max(0.f, e.radius), border = std::max(0.f, e.borderWidth), soft = std::max(0.f, e.softness);
    const float corner = std::max({radius, border, soft});
    if (corner <= 0) {
      // A plain rectangle stretches whole; the height is only there for the gradient.
      l.width = 8;
      l.height = e.gradient ? 128 : 8;
      return l;
    }
    l.nineSlice = true;
    l.slice = std::ceil(corner + 1);
    // A tall middle keeps a stretched gradient close to linear (the corner rows hold their share
    // of it at a fixed size).
    l.width = 2 * l.slice + 8;
    l.height = 2 * l.slice + (e.gradient ? std::max(8.f, 6 * l.slice) : 8);
    return l;
  }
  l.width = l.height = kShapeCell;
  return l;
}

Pixmap PaintShape(const ArtEntry& e, const ShapeLayout& l, float ppu) {
  const int w = std::max(1, static_cast<int>(std::lround(l.width * ppu)));
  const int h = std::max(1, static_cast<int>(std::lround(l.height * ppu)));
  Pixmap out(w, h);
  const bool plainRect = !l.nineSlice && l.width != kShapeCell;
  if (plainRect) {
    for (int y = 0; y < h; ++y) {
      const Rgba c = Shade(e, (y + 0.5f) / h, 0, 1);
      for (int x = 0; x < w; ++x) out.at(x, y) = c;
    }
    return out;
  }
  const Kind kind = KindOf(e, l);
  const float borderPx = kind == Kind::Ring ? 0 : std::max(0.f, e.borderWidth) * ppu;
  const float softPx = std::max(0.f, e.softness) * ppu;
  const float cx = w / 2.f, cy = h / 2.f;
  const float R = kShapeCell / 2 - 2;
  const float boxRadius = std::min(std::max(0.f, e.radius), std::min(l.width, l.height) / 2);
  const float ringWidth = e.borderWidth > 0 ? e.borderWidth : 14;
  const float heartScale = (kShapeCell - 6) / 1.21f;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const P p{(x + 0.5f - cx) / ppu, (cy - (y + 0.5f)) / ppu};  // units, y up, centre origin
      float d = 0;  // signed distance in units
      switch (kind) {
        case Kind::Box: d = RoundBox(p, {l.width / 2, l.height / 2}, boxRadius); break;
        case Kind::Circle: d = Length(p) - R; break;
        case Kind::Ring: d = std::fabs(Length(p) - R + ringWidth / 2) - ringWidth / 2; break;
        case Kind::Star: d = Star5({p.x, p.y + 0.095f * R}, R, 0.5f); break;  // the star's box centred
        case Kind::Heart: d = Heart({p.x / heartScale, p.y / heartScale + 0.552f}) * heartScale; break;
        case Kind::Diamond: d = Rhombus(p, {R * 0.8f, R}); break;
        case Kind::Square: d = RoundBox(p, {R, R}, 0); break;
      }
      const float v = e.radial ? Length(p) / R : (y + 0.5f) / h;
      const float dPx = d * ppu;
      const float borderT = borderPx > 0 ? std::clamp(dPx + borderPx + 0.5f, 0.f, 1.f) : 0;
      out.at(x, y) = Shade(e, v, borderT, Coverage(dPx, softPx));
    }
  }
  return out;
}

Pixmap PaintFallbackTile(const ArtEntry& entry, int side) {
  ArtEntry tile;
  tile.shape = "roundrect";
  tile.color = entry.fallback;
  tile.color2 = {entry.fallback.r * 0.8f, entry.fallback.g * 0.8f, entry.fallback.b * 0.8f, entry.fallback.a};
  tile.gradient = true;
  tile.border = {1, 1, 1, 0.85f};
  tile.radius = 22;
  tile.borderWidth = 6;
  ShapeLayout l;
  l.nineSlice = true;
  l.width = l.height = kShapeCell;
  return PaintShape(tile, l, side / kShapeCell);
}

}  // namespace tr::sdl
