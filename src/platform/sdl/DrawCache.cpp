#include "platform/sdl/DrawCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tr::sdl {

namespace {

// A 64-bit mix (splitmix64's finaliser): enough to tell apart the items of a frame.
uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebull;
  return h ^ (h >> 31);
}

// One multiply a word, as fast string hashes do: for a given state each step maps the word one
// to one, so items that differ in one word always differ; Mix at the end spreads the state.
uint64_t Step(uint64_t h, uint64_t word) {
  h = (h ^ word) * 0x9e3779b97f4a7c15ull;
  return h ^ (h >> 29);
}

}  // namespace

void DrawList::EndItem(const Texture& texture, size_t firstVertex, size_t firstIndex, uint64_t id) {
  DrawItem item;
  item.id = id;
  item.texture = texture.get();
  item.textureId = texture.id();
  item.firstIndex = static_cast<int>(firstIndex);
  item.indexCount = static_cast<int>(indices.size() - firstIndex);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (size_t i = firstVertex; i < vertices.size(); ++i) {
    const SDL_Vertex& v = vertices[i];
    x0 = std::min(x0, v.position.x);
    y0 = std::min(y0, v.position.y);
    x1 = std::max(x1, v.position.x);
    y1 = std::max(y1, v.position.y);
  }
  // Every vertex's position, colour and texture coordinate: the vertices' bytes (an SDL_Vertex
  // has no padding) eight at a time.
  static_assert(sizeof(SDL_Vertex) == 20);
  uint64_t h = Mix(texture.id(), vertices.size() - firstVertex);
  const auto* bytes = reinterpret_cast<const unsigned char*>(vertices.data() + firstVertex);
  const size_t n = (vertices.size() - firstVertex) * sizeof(SDL_Vertex);
  size_t at = 0;
  for (; at + 8 <= n; at += 8) {
    uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    h = Step(h, word);
  }
  if (at < n) {
    uint32_t rest;  // n is a multiple of 4
    std::memcpy(&rest, bytes + at, sizeof rest);
    h = Step(h, rest);
  }
  // Which cells are drawn (a 9-slice picture may leave out its centre), two indices a word.
  const int base = static_cast<int>(firstVertex);
  size_t i = firstIndex;
  for (; i + 2 <= indices.size(); i += 2)
    h = Step(h, static_cast<uint32_t>(indices[i] - base) | static_cast<uint64_t>(static_cast<uint32_t>(indices[i + 1] - base)) << 32);
  if (i < indices.size()) h = Step(h, static_cast<uint32_t>(indices[i] - base) | 1ull << 63);
  h = Mix(h, indices.size() - firstIndex);
  item.hash = h;
  // Far-off vertices (a node thrown off the screen) must not overflow the pixel bounds.
  auto px = [](float v) { return static_cast<int>(std::clamp(v, -1e6f, 1e6f)); };
  const int bx0 = px(std::floor(x0)) - 1, by0 = px(std::floor(y0)) - 1;
  item.bounds = {bx0, by0, px(std::ceil(x1)) + 1 - bx0, px(std::ceil(y1)) + 1 - by0};
  items.push_back(item);
}

void DrawList::Truncate(size_t n, size_t v, size_t i) {
  items.resize(n);
  vertices.resize(v);
  indices.resize(i);
}

bool DrawCache::Split(const DrawList& list) {
  static_.clear();
  live_.clear();
  liveBounds_.clear();
  SDL_Rect liveUnion{0, 0, 0, 0};
  size_t next = 0;  // of the cached items
  for (size_t i = 0; i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    if (next < held_.size() && item.hash == held_[next]) {
      // The texture holds it, drawn below whatever comes earlier: right only if none of that
      // overlaps it.
      if (liveUnion.w > 0 && Overlap(item.bounds, liveUnion) &&
          std::any_of(liveBounds_.begin(), liveBounds_.end(), [&](const SDL_Rect& r) { return Overlap(item.bounds, r); }))
        return false;
      static_.push_back(i);
      ++next;
      continue;
    }
    live_.push_back(i);
    liveBounds_.push_back(item.bounds);
    liveUnion = Union(liveUnion, item.bounds);
  }
  return next == held_.size();
}

uint64_t DrawCache::FindStill(const DrawList& list, uint64_t key) {
  still_.clear();
  liveBounds_.clear();
  movingBounds_.clear();
  current_.clear();
  SDL_Rect liveUnion{0, 0, 0, 0}, movingUnion{0, 0, 0, 0};
  auto hits = [](const SDL_Rect& b, const SDL_Rect& all, const std::vector<SDL_Rect>& each) {
    return all.w > 0 && Overlap(b, all) && std::any_of(each.begin(), each.end(), [&](const SDL_Rect& r) { return Overlap(b, r); });
  };
  for (size_t i = 0; i < list.items.size(); ++i) {
    const DrawItem& item = list.items[i];
    // Items without an id (or two of one id) are told apart by their hash.
    const uint64_t id = item.id ? item.id : item.hash | 1ull << 63;
    auto seen = std::lower_bound(previous_.begin(), previous_.end(), Seen{id, 0, 0, 0});
    const bool known = seen != previous_.end() && seen->id == id;
    Seen now{id, item.hash, 0, kRestlessFrames};
    if (known) {
      now.still = seen->hash == item.hash ? seen->still + 1 : 0;
      now.restless = std::min(seen->restless + 1, kRestlessFrames);
      if (seen->hash != item.hash && seen->still >= kStillFrames) now.restless = 0;  // moved again after a rest
    }
    // Moving: changed of late, or over something moving.
    const bool changing = now.still < kStillFrames;
    const bool reached = hits(item.bounds, movingUnion, movingBounds_);
    if (reached && !changing && known && seen->still >= kSettledFrames) now.restless = 0;
    current_.push_back(now);
    // Drawn with what moves: moving or restless, and whatever lies over anything drawn so.
    const bool live = changing || reached || now.restless < kRestlessFrames || hits(item.bounds, liveUnion, liveBounds_);
    if (changing || reached) {
      movingBounds_.push_back(item.bounds);
      movingUnion = Union(movingUnion, item.bounds);
    }
    if (live) {
      liveBounds_.push_back(item.bounds);
      liveUnion = Union(liveUnion, item.bounds);
    } else {
      still_.push_back(i);
      key = Mix(key, item.hash);
    }
  }
  return key;
}

DrawCache::Mode DrawCache::Plan(const DrawList& list, int width, int height, const SDL_Rect& clip) {
  const uint64_t frameKey = Mix(Mix(static_cast<uint64_t>(width), static_cast<uint64_t>(height)),
                                Mix(static_cast<uint64_t>(clip.x) << 32 | static_cast<uint32_t>(clip.y),
                                    static_cast<uint64_t>(clip.w) << 32 | static_cast<uint32_t>(clip.h)));
  // What stood still since the last frame, and for how many frames it has been the same.
  const uint64_t key = FindStill(list, frameKey);
  stableFrames_ = key == lastKey_ ? stableFrames_ + 1 : 0;
  lastKey_ = key;
  std::sort(current_.begin(), current_.end());
  // Two items of one id this frame: only the first is remembered.
  current_.erase(std::unique(current_.begin(), current_.end(), [](const Seen& a, const Seen& b) { return a.id == b.id; }), current_.end());
  previous_.swap(current_);

  // The texture serves while everything it holds is still drawn the same, in the same order, and
  // nothing drawn before an item of it overlaps that item. It is composed anew from what stands
  // still when it cannot serve (and that has held two frames), or when more has stood still
  // for a while than it holds.
  const bool usable = texture_ && frameKey == frameKey_ && !held_.empty() && Split(list);
  const bool better = key != key_ && still_.size() > held_.size() + kComposeGain && stableFrames_ >= kComposeAfter;
  Mode mode = Mode::Direct;
  if (usable && !better) mode = Mode::Hit;
  else if (!still_.empty()) mode = Mode::Compose;
  if (mode == Mode::Compose) {
    key_ = key;
    frameKey_ = frameKey;
    held_.clear();
    for (size_t i : still_) held_.push_back(list.items[i].hash);
    static_.swap(still_);
    live_.clear();
    size_t k = 0;
    for (size_t i = 0; i < list.items.size(); ++i)
      if (k < static_.size() && static_[k] == i) ++k;
      else live_.push_back(i);
  }
  if (mode == Mode::Direct) {
    static_.clear();
    live_.clear();
  }
  stats_.staticItems = static_.size();
  stats_.liveItems = mode == Mode::Direct ? list.items.size() : live_.size();
  if (mode == Mode::Hit) ++stats_.hits;
  else if (mode == Mode::Compose) ++stats_.composes;
  else ++stats_.direct;
  return mode;
}

SDL_Texture* DrawCache::Target(SDL_Renderer* renderer, int width, int height, Uint32 format) {
  if (!texture_ || width != width_ || height != height_) {
    texture_ = Texture(SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, width, height));
    if (!texture_ && format != SDL_PIXELFORMAT_ARGB8888)
      texture_ = Texture(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
    width_ = width;
    height_ = height;
    if (texture_) {
      SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
      SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
    }
  }
  return texture_.get();
}

}  // namespace tr::sdl
