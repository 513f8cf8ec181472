// A CPU picture in straight-alpha RGBA, 8 bits a channel (the byte order of SDL_PIXELFORMAT_RGBA32):
// what the atlas is assembled from before it becomes one texture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tr::sdl {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};

class Pixmap {
 public:
  Pixmap() = default;
  Pixmap(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * static_cast<size_t>(h)) {}

  int width() const { return w_; }
  int height() const { return h_; }
  bool empty() const { return w_ <= 0 || h_ <= 0; }
  Rgba& at(int x, int y) { return px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)]; }
  const Rgba& at(int x, int y) const { return px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)]; }
  uint8_t* data() { return reinterpret_cast<uint8_t*>(px_.data()); }
  const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(px_.data()); }
  int pitch() const { return w_ * 4; }

  // Smallest rectangle holding every pixel with alpha above `threshold`; empty when none.
  void OpaqueBounds(int* x, int* y, int* w, int* h, uint8_t threshold = 8) const;
  Pixmap Crop(int x, int y, int w, int h) const;
  // Area-averaged resize (in premultiplied alpha, so transparent pixels bleed no colour).
  Pixmap Resized(int w, int h) const;
  // Centred on a transparent square canvas of side max(w, h).
  Pixmap PaddedToSquare() const;
  // Copies `src` in at (x, y), replacing what was there.
  void Paste(const Pixmap& src, int x, int y);
  // Draws `src` over this one at (x, y) ("over" compositing, straight alpha).
  void Blend(const Pixmap& src, int x, int y);
  // Gives fully transparent pixels the colour of an opaque neighbour, so linear filtering at a
  // picture's edge does not pull in black.
  void BleedEdges();
  bool HasColour(int minSaturation = 40) const;  // any opaque pixel that is not grey
  bool AnyOpaque() const;

 private:
  int w_ = 0, h_ = 0;
  std::vector<Rgba> px_;
};

}  // namespace tr::sdl
