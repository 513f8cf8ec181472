// The mapping between the 720 x 1280 canvas (origin at the centre, y up) and output pixels
// (origin top left, y down): the canvas is scaled to fit, keeping its aspect, and centred; what is
// left over are the bars.
#pragma once
#include <algorithm>

#include "platform/Engine.h"
#include "platform/Math.h"

namespace tr::sdl {

struct Letterbox {
  float scale = 1;         // pixels per canvas unit
  float left = 0, top = 0;  // where the canvas starts, in pixels
  float width = kCanvasWidth, height = kCanvasHeight;  // the canvas in pixels

  static Letterbox Fit(int outputWidth, int outputHeight) {
    Letterbox l;
    const float w = static_cast<float>(std::max(1, outputWidth)), h = static_cast<float>(std::max(1, outputHeight));
    l.scale = std::min(w / kCanvasWidth, h / kCanvasHeight);
    l.width = kCanvasWidth * l.scale;
    l.height = kCanvasHeight * l.scale;
    l.left = (w - l.width) / 2;
    l.top = (h - l.height) / 2;
    return l;
  }
  Vec2 ToPixel(Vec2 c) const { return {left + (c.x + kCanvasWidth / 2) * scale, top + (kCanvasHeight / 2 - c.y) * scale}; }
  Vec2 ToCanvas(Vec2 p) const { return {(p.x - left) / scale - kCanvasWidth / 2, kCanvasHeight / 2 - (p.y - top) / scale}; }
  bool Inside(Vec2 p) const { return p.x >= left && p.y >= top && p.x <= left + width && p.y <= top + height; }
};

}  // namespace tr::sdl
