// The frame as a list of draw items, and the cache of what in it stands still.
//
// An item stands still when it was drawn with the same hash (texture, every vertex, colour and
// texture coordinate) in the frames before, no moving item below it overlaps it, and it has not
// been moving now and then of late (see kRestlessFrames). The
// static items, in their order, are composed into one opaque texture; the frame is then that
// texture copied, and the changed items drawn over it in their order. That gives the same
// pixels as drawing every item in order: a static item is moved below a changed one only when
// they do not overlap.
//
// The texture serves as long as every item it holds is drawn again, in the same order, with
// nothing that comes before one of them overlapping it; what else stands still is drawn with
// what moves until it has stood still for a while. It is composed anew once what stands still
// has been the same two frames running, so a screen that changes every frame (a slide, a fade)
// is drawn directly instead of composing a texture a frame.
#pragma once
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/sdl/SdlHandles.h"

namespace tr::sdl {

// Rectangles of pixels: whether two share one, and the least one holding both (an empty `a`
// holds nothing).
inline bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
inline SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
  if (a.w <= 0) return b;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

struct DrawItem {
  SDL_Texture* texture = nullptr;
  uint64_t textureId = 0;
  int firstIndex = 0, indexCount = 0;  // into DrawList::indices (which count from the list's first vertex)
  SDL_Rect bounds{};                   // pixels covered, a pixel wider on each side
  uint64_t hash = 0;
  uint64_t id = 0;  // what draws it (its node and which of its parts), the same frame to frame
};

struct DrawList {
  std::vector<DrawItem> items;
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  void Clear() {
    items.clear();
    vertices.clear();
    indices.clear();
  }
  // Ends an item: makes one of the vertices and indices added since `firstVertex` and `firstIndex`.
  void EndItem(const Texture& texture, size_t firstVertex, size_t firstIndex, uint64_t id = 0);
  void Truncate(size_t items, size_t vertices, size_t indices);
};

struct DrawCacheStats {
  uint64_t hits = 0;      // frames drawn from the cache as it was
  uint64_t composes = 0;  // frames that composed it anew
  uint64_t direct = 0;    // frames drawn item by item
  size_t staticItems = 0, liveItems = 0;  // of the last frame
};

class DrawCache {
 public:
  enum class Mode { Direct, Hit, Compose };
  // Sorts the items of `list` into static and live, and says how to draw this frame.
  Mode Plan(const DrawList& list, int width, int height, const SDL_Rect& clip);
  const std::vector<size_t>& staticItems() const { return static_; }
  const std::vector<size_t>& liveItems() const { return live_; }
  // The texture to compose into, made (or remade) at the output size in the output's pixel
  // format (so the copy to the output converts nothing); null when none can be.
  SDL_Texture* Target(SDL_Renderer* renderer, int width, int height, Uint32 format);
  SDL_Texture* texture() const { return texture_.get(); }
  // The texture could not be composed: it holds nothing.
  void Invalidate() {
    key_ = 0;
    held_.clear();
  }
  const DrawCacheStats& stats() const { return stats_; }

 private:
  // Frames what stands still must stay the same, and how many items more than the texture holds
  // it must be, before a texture that still serves is composed anew.
  static constexpr int kComposeAfter = 8;
  static constexpr size_t kComposeGain = 0;
  // Frames an item must have been drawn the same to count as standing still: a bobbing pet
  // pauses at its turn, a shot before it flies.
  static constexpr int kStillFrames = 3;
  // What moves now and then stays with what moves for this many frames: an item that stood
  // still and then changed (a bobbing pet that pauses at its turn, a hit-point figure), and one
  // that had long stood still when something moving below it reached it (a pet's bar, its
  // badge). Else each would be composed in and thrown out again every few frames, each time
  // composing the whole scene anew.
  static constexpr int kRestlessFrames = 300;
  // Frames an item must have stood still before something reaching it makes it restless (a
  // screen that has just settled is not yet).
  static constexpr int kSettledFrames = 30;
  struct Seen {
    uint64_t id;
    uint64_t hash;
    int still;     // frames drawn the same before
    int restless;  // frames since it last changed after standing still, or was reached
    bool operator<(const Seen& o) const { return id < o.id; }
  };
  // Items that stand still (drawn the same in the last frame, nothing moving below them
  // overlapping them) into still_; returns `key` mixed with their hashes in order.
  uint64_t FindStill(const DrawList& list, uint64_t key);
  // The items into those the texture holds (static_) and the others (live_); false when the
  // texture cannot serve this frame.
  bool Split(const DrawList& list);

  // The last frame's items by id, sorted; the same of this frame.
  std::vector<Seen> previous_, current_;
  std::vector<uint64_t> held_;      // hashes of the items the texture holds, in order
  std::vector<size_t> static_, live_, still_;
  std::vector<SDL_Rect> liveBounds_, movingBounds_;
  uint64_t key_ = 0;       // what stood still when the texture was composed
  uint64_t frameKey_ = 0;  // the output size and clip it was composed for
  uint64_t lastKey_ = 0;   // what stood still in the last frame
  int stableFrames_ = 0;   // frames running it has been the same
  Texture texture_;
  int width_ = 0, height_ = 0;
  DrawCacheStats stats_;
};

}  // namespace tr::sdl
