// The mapping between the 720 x 1280 canvas (origin at the centre, y up) and output pixels
// (origin top left, y down): the canvas is scaled to fit, keeping its aspect, and centred; what is
// left over are the bars. The canvas fits inside the output's safe area (what a phone's notch,
// rounded corners and home bar leave clear), which is the whole output unless told otherwise.
#pragma once
#include <algorithm>
#include <cmath>

#include "platform/Engine.h"
#include "platform/Math.h"

namespace tr::sdl {

// Pixels at each side of the output that the canvas keeps clear of.
struct Insets {
  float top = 0, right = 0, bottom = 0, left = 0;
};

struct Letterbox {
  float scale = 1;         // pixels per canvas unit
  float left = 0, top = 0;  // where the canvas starts, in pixels
  float width = kCanvasWidth, height = kCanvasHeight;  // the canvas in pixels

  static Letterbox Fit(int outputWidth, int outputHeight, Insets safe = {}) {
    Letterbox l;
    float w = static_cast<float>(std::max(1, outputWidth)), h = static_cast<float>(std::max(1, outputHeight));
    // Insets that leave less than half the output are not believed.
    const auto clear = [](float v) { return std::isfinite(v) ? std::max(0.f, v) : 0.f; };
    safe = {clear(safe.top), clear(safe.right), clear(safe.bottom), clear(safe.left)};
    if (safe.left + safe.right > w / 2 || safe.top + safe.bottom > h / 2) safe = {};
    w -= safe.left + safe.right;
    h -= safe.top + safe.bottom;
    l.scale = std::min(w / kCanvasWidth, h / kCanvasHeight);
    l.width = kCanvasWidth * l.scale;
    l.height = kCanvasHeight * l.scale;
    l.left = safe.left + (w - l.width) / 2;
    l.top = safe.top + (h - l.height) / 2;
    return l;
  }
  Vec2 ToPixel(Vec2 c) const { return {left + (c.x + kCanvasWidth / 2) * scale, top + (kCanvasHeight / 2 - c.y) * scale}; }
  Vec2 ToCanvas(Vec2 p) const { return {(p.x - left) / scale - kCanvasWidth / 2, kCanvasHeight / 2 - (p.y - top) / scale}; }
  bool Inside(Vec2 p) const { return p.x >= left && p.y >= top && p.x <= left + width && p.y <= top + height; }
};

}  // namespace tr::sdl
