#include "platform/sdl/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/sdl/PngWriter.h"
#include "platform/sdl/RendererKind.h"

namespace tr::sdl {

namespace {

constexpr float kPressedShade = 0.85f;

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

// No rotation, no mirror: the axes stay the screen's.
bool Upright(const Affine& world) {
  return std::fabs(world.m[0][1]) < 1e-5f && std::fabs(world.m[1][0]) < 1e-5f && world.m[0][0] > 0 && world.m[1][1] > 0;
}

// Bit for bit the same (what a kept item was made from): a NaN is the same as itself, and -0
// differs from 0 as it may in what follows from it.
template <class T>
bool SameBits(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>);
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace

SceneRenderer::SceneRenderer(std::shared_ptr<SdlSystem> system, SDL_Renderer* renderer, const Resources& resources,
                             const FontPaths& fonts)
    : system_(std::move(system)), renderer_(renderer), texts_(renderer, fonts) {
  atlas_.Build(renderer_, resources.art(), fonts);
  software_ = IsSoftwareRenderer(renderer_);
  batching_ = !software_;
  // The cache composes into a texture: a renderer that cannot draw into one draws directly.
  caching_ = SDL_RenderTargetSupported(renderer_) == SDL_TRUE;
  // A window's pixels are often without alpha (X11: RGB888); the offscreen surface is ARGB8888.
  if (SDL_Window* window = SDL_RenderGetWindow(renderer_)) {
    const Uint32 format = SDL_GetWindowPixelFormat(window);
    if (format != SDL_PIXELFORMAT_UNKNOWN) outputFormat_ = format;
  }
  list_.vertices.reserve(4096);
  list_.indices.reserve(6144);
}

SceneRenderer::~SceneRenderer() = default;

SDL_FPoint SceneRenderer::Project(const Affine& world, float x, float y) const {
  const Vec2 p = box_.ToPixel(world.Apply(Vec2{x, y}));
  return {p.x, p.y};
}

namespace {
// How many batches back an item looks for one of its texture.
constexpr size_t kBatchLookBack = 8;
}  // namespace

void SceneRenderer::SubmitBatched(size_t first, size_t last, const std::vector<size_t>* only) {
  batches_.clear();
  batchOf_.clear();
  for (size_t k = first; k < last; ++k) {
    const DrawItem& item = list_.items[only ? (*only)[k] : k];
    // The latest batch of its texture that nothing sent after it overlaps this item (an item's
    // bounds hold every pixel it covers, a pixel wider); else a batch of its own.
    size_t join = batches_.size();
    for (size_t b = batches_.size(); b-- > 0 && b + kBatchLookBack >= batches_.size();) {
      if (batches_[b].texture == item.texture) {
        join = b;
        break;
      }
      if (Overlap(batches_[b].bounds, item.bounds)) break;
    }
    if (join == batches_.size()) batches_.push_back({item.texture, item.bounds, 0});
    else batches_[join].bounds = Union(batches_[join].bounds, item.bounds);
    batchOf_.push_back(static_cast<uint32_t>(join));
  }
  // The items by batch, each batch's in their own order.
  for (Batch& b : batches_) b.start = 0;
  for (uint32_t b : batchOf_) ++batches_[b].start;
  size_t at = 0;
  for (Batch& b : batches_) {
    const size_t n = b.start;
    b.start = at;
    at += n;
  }
  batchOrder_.resize(batchOf_.size());
  for (size_t k = first; k < last; ++k) batchOrder_[batches_[batchOf_[k - first]].start++] = only ? (*only)[k] : k;
  // Each batch as one call, of its items' own vertices only.
  size_t k = 0;
  for (const Batch& b : batches_) {
    submitVertices_.clear();
    submitIndices_.clear();
    for (; k < b.start; ++k) {
      const DrawItem& item = list_.items[batchOrder_[k]];
      const auto from = list_.indices.begin() + item.firstIndex, to = from + item.indexCount;
      if (from == to) continue;
      const auto [lo, hi] = std::minmax_element(from, to);
      const int base = static_cast<int>(submitVertices_.size()) - *lo;
      submitVertices_.insert(submitVertices_.end(), list_.vertices.begin() + *lo, list_.vertices.begin() + *hi + 1);
      for (auto i = from; i != to; ++i) submitIndices_.push_back(*i + base);
    }
    if (submitIndices_.empty()) continue;
    SDL_RenderGeometry(renderer_, b.texture, submitVertices_.data(), static_cast<int>(submitVertices_.size()), submitIndices_.data(),
                       static_cast<int>(submitIndices_.size()));
    ++calls_;
  }
  submitIndices_.clear();
}

void SceneRenderer::Submit(size_t first, size_t last, const std::vector<size_t>* only, Flattening flattening) {
  if (batching_ && !(software_ && flattening_)) {
    SubmitBatched(first, last, only);
    return;
  }
  SDL_Texture* texture = nullptr;
  // A batch hands SDL only the vertices its indices reach: SDL checks every vertex it is given
  // on every call, and a frame's list holds thousands across tens of batches.
  auto send = [&] {
    if (submitIndices_.empty()) return;
    const auto [lo, hi] = std::minmax_element(submitIndices_.begin(), submitIndices_.end());
    const int first = *lo, count = *hi - *lo + 1;
    if (first > 0)
      for (int& i : submitIndices_) i -= first;
    SDL_RenderGeometry(renderer_, texture, list_.vertices.data() + first, count, submitIndices_.data(),
                       static_cast<int>(submitIndices_.size()));
    submitIndices_.clear();
    ++calls_;
  };
  const bool flatten = software_ && flattening_ && flattening != Flattening::None;
  for (size_t k = first; k < last; ++k) {
    DrawItem& item = list_.items[only ? (*only)[k] : k];
    Texture once;
    if (flatten) Flatten(item, flattening == Flattening::Kept ? nullptr : &once);
    if (item.texture != texture) {
      send();
      texture = item.texture;
    }
    submitIndices_.insert(submitIndices_.end(), list_.indices.begin() + item.firstIndex,
                          list_.indices.begin() + item.firstIndex + item.indexCount);
    if (once) {
      send();  // before its copy goes
      texture = nullptr;
    }
  }
  send();
}

SDL_FPoint SceneRenderer::MoveToPixel(const Affine& world, float x, float y, Snap snap) const {
  if (snap != Snap::Move) return {0, 0};
  const SDL_FPoint p = Project(world, x, y);
  return {std::round(p.x) - p.x, std::round(p.y) - p.y};
}

void SceneRenderer::Grid(const Texture& texture, int n, const Affine& world, const float* x, const float* y,
                         const float* u, const float* v, SDL_Color colour, Snap snap, bool skipCentre) {
  FlushRun();
  auto& vertices_ = list_.vertices;
  auto& indices_ = list_.indices;
  const size_t firstIndex = indices_.size();
  const int base = static_cast<int>(vertices_.size());
  const auto [dx, dy] = MoveToPixel(world, x[0], y[0], snap);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      SDL_FPoint p = Project(world, x[i], y[j]);
      if (snap == Snap::Each) p = {std::round(p.x), std::round(p.y)};
      vertices_.push_back({{p.x + dx, p.y + dy}, colour, {u[i], v[j]}});
    }
  // Triangles as (a, b, c) and (a, c, d) of each cell, the pairing the software renderer can
  // turn back into one rectangle copy when the cell is axis aligned.
  for (int j = 0; j + 1 < n; ++j)
    for (int i = 0; i + 1 < n; ++i) {
      if (skipCentre && n == 4 && i == 1 && j == 1) continue;
      const int a = base + j * n + i, b = a + 1, c = a + n + 1, d = a + n;
      indices_.insert(indices_.end(), {a, b, c, a, c, d});
      ++quads_;
    }
  list_.EndItem(texture, static_cast<size_t>(base), firstIndex, NextId());
}

void SceneRenderer::Letters(const TextTexture& line, const Affine& world, float left, float top, float texelsPerUnit,
                            SDL_Color fill, SDL_Color ring, Snap snap) {
  FlushRun();
  auto& vertices_ = list_.vertices;
  auto& indices_ = list_.indices;
  const auto [dx, dy] = MoveToPixel(world, left, top, snap);
  const float unitsPerTexel = 1 / texelsPerUnit;
  // One item for each stretch of letters of one page and colour.
  for (size_t i = 0; i < line.glyphs.size();) {
    const GlyphQuad& first = line.glyphs[i];
    const size_t firstIndex = indices_.size(), base = vertices_.size();
    const float pw = static_cast<float>(texts_.GlyphPageWidth(first.page)), ph = static_cast<float>(texts_.GlyphPageHeight(first.page));
    const SDL_Color colour = first.ring ? ring : fill;
    for (; i < line.glyphs.size() && line.glyphs[i].page == first.page && line.glyphs[i].ring == first.ring; ++i) {
      const GlyphQuad& g = line.glyphs[i];
      const float x0 = left + static_cast<float>(g.x) * unitsPerTexel, x1 = x0 + static_cast<float>(g.src.w) * unitsPerTexel;
      const float y0 = top - static_cast<float>(g.y) * unitsPerTexel, y1 = y0 - static_cast<float>(g.src.h) * unitsPerTexel;
      const float u0 = static_cast<float>(g.src.x) / pw, u1 = static_cast<float>(g.src.x + g.src.w) / pw;
      const float v0 = static_cast<float>(g.src.y) / ph, v1 = static_cast<float>(g.src.y + g.src.h) / ph;
      const int a = static_cast<int>(vertices_.size());
      const std::array<float, 4> corners[] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
      for (const auto& [x, y, u, v] : corners) {
        const SDL_FPoint p = Project(world, x, y);
        vertices_.push_back({{p.x + dx, p.y + dy}, colour, {u, v}});
      }
      indices_.insert(indices_.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
      ++quads_;
    }
    list_.EndItem(texts_.GlyphPage(first.page), base, firstIndex, NextId());
  }
}

void SceneRenderer::Render(Node* root) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  box_ = Letterbox::Fit(w, h, safe_);
  Engine* engine = Engine::TryCurrent();
  frame_ = engine ? engine->frameCount() : 0;
  quads_ = calls_ = 0;
  ++renders_;
  texts_.BeginFrame();
  scratch_.clear();
  // Flattened copies live while they are drawn frame after frame (one still copy keeps its
  // texture, so the render cache can hold it).
  for (auto it = flats_.begin(); it != flats_.end();) it = it->second.lastUsed + 1 < renders_ ? flats_.erase(it) : std::next(it);
  // Nothing spills into the bars (panels slide in from off the canvas).
  clip_ = {static_cast<int>(std::floor(box_.left)), static_cast<int>(std::floor(box_.top)),
           static_cast<int>(std::ceil(box_.width)), static_cast<int>(std::ceil(box_.height))};
  // The last frame's items stay, for the parts kept from them.
  retain_ = retaining_ && !(software_ && (baking_ || flattening_));
  std::swap(list_, last_);
  list_.Clear();
  if (!retain_ || !SameBits(box_, keptBox_)) {
    kept_.clear();
    keptFree_.clear();
    keptTable_.clear();
    keptLive_ = 0;
  } else if (renders_ % 32 == 0) {
    IndexKept(keptTable_.size());
  }
  keptBox_ = box_;
  retained_ = 0;
  bleeds_.clear();
  run_ = {};
  if (root && atlas_.ok()) DrawNode(root, root->WorldMatrix());
  FlushRun();

  SDL_Texture* output = SDL_GetRenderTarget(renderer_);
  auto clear = [&] {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, kBarColour.r, kBarColour.g, kBarColour.b, kBarColour.a);
    SDL_RenderClear(renderer_);
    SDL_RenderSetClipRect(renderer_, &clip_);
  };
  DrawCache::Mode mode = caching_ ? cache_.Plan(list_, w, h, clip_) : DrawCache::Mode::Direct;
  if (mode == DrawCache::Mode::Compose) {
    if (SDL_Texture* target = cache_.Target(renderer_, w, h, outputFormat_); target && SDL_SetRenderTarget(renderer_, target) == 0) {
      clear();
      Submit(0, cache_.staticItems().size(), &cache_.staticItems(), Flattening::Once);
      SDL_SetRenderTarget(renderer_, output);
    } else {
      cache_.Invalidate();
      mode = DrawCache::Mode::Direct;
    }
  }
  if (mode == DrawCache::Mode::Direct) {
    clear();
    Submit(0, list_.items.size(), nullptr, Flattening::Once);
  } else {
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderCopy(renderer_, cache_.texture(), nullptr, nullptr);
    SDL_RenderSetClipRect(renderer_, &clip_);
    Submit(0, cache_.liveItems().size(), &cache_.liveItems(), Flattening::Kept);
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  DrawBleeds(w, h);
  if (renders_ % 32 == 0) EvictBaked();
}

void SceneRenderer::NoteBleed(const Picture& pic, const Affine& world, float x0, float y0, float w, float h,
                              SDL_Color colour) {
  if (preparing_ || (box_.top < 0.5f && box_.left < 0.5f) || !Upright(world) || pic.nineSlice) return;
  const SDL_FPoint p0 = Project(world, x0, y0 + h), p1 = Project(world, x0 + w, y0);
  const float right = box_.left + box_.width, bottom = box_.top + box_.height;
  constexpr float kOn = 0.75f;  // pixels: on the edge
  const bool touches = std::fabs(p0.y - box_.top) < kOn || std::fabs(p1.y - bottom) < kOn ||
                       std::fabs(p0.x - box_.left) < kOn || std::fabs(p1.x - right) < kOn;
  if (!touches) return;
  const float density = std::max(box_.scale * world.m[0][0] * w / pic.width, box_.scale * world.m[1][1] * h / pic.height);
  bleeds_.push_back({&pic, density, {p0.x, p0.y, p1.x - p0.x, p1.y - p0.y}, colour});
}

void SceneRenderer::DrawBleeds(int width, int height) {
  if (bleeds_.empty()) return;
  const float W = static_cast<float>(width), H = static_cast<float>(height);
  const float right = box_.left + box_.width, bottom = box_.top + box_.height;
  constexpr float kOn = 0.75f;
  SDL_Texture* texture = nullptr;
  auto flush = [&] {
    if (!bleedVertices_.empty()) SDL_RenderGeometry(renderer_, texture, bleedVertices_.data(), static_cast<int>(bleedVertices_.size()), nullptr, 0);
    bleedVertices_.clear();
  };
  for (const Bleed& b : bleeds_) {
    const AtlasLevel& lv = atlas_.Level(*b.picture, b.density);
    SDL_Texture* t = atlas_.texture(lv.page).get();
    if (t != texture) {
      flush();
      texture = t;
    }
    const float iw = 1.f / static_cast<float>(atlas_.pageWidth(lv.page)), ih = 1.f / static_cast<float>(atlas_.pageHeight(lv.page));
    // The outermost texels' centres: linear sampling there gives that row or column alone.
    const float u0 = (lv.x + 0.5f) * iw, u1 = (lv.x + lv.w - 0.5f) * iw, v0 = (lv.y + 0.5f) * ih, v1 = (lv.y + lv.h - 0.5f) * ih;
    const float x0 = std::max(0.f, b.rect.x), x1 = std::min(W, b.rect.x + b.rect.w);
    const float y0 = std::max(0.f, b.rect.y), y1 = std::min(H, b.rect.y + b.rect.h);
    // Two triangles over [ax, bx] x [ay, by], texture coordinates per corner.
    auto quad = [&](float ax, float ay, float bx, float by, SDL_FPoint ta, SDL_FPoint tb, SDL_FPoint tc, SDL_FPoint td) {
      if (bx - ax < 0.5f || by - ay < 0.5f) return;
      const SDL_Vertex a{{ax, ay}, b.colour, ta}, bb{{bx, ay}, b.colour, tb}, c{{bx, by}, b.colour, tc}, d{{ax, by}, b.colour, td};
      bleedVertices_.insert(bleedVertices_.end(), {a, bb, c, a, c, d});
    };
    const float uA = u0 + (x0 - b.rect.x) / b.rect.w * (u1 - u0), uB = u0 + (x1 - b.rect.x) / b.rect.w * (u1 - u0);
    const float vA = v0 + (y0 - b.rect.y) / b.rect.h * (v1 - v0), vB = v0 + (y1 - b.rect.y) / b.rect.h * (v1 - v0);
    if (std::fabs(b.rect.y - box_.top) < kOn) quad(x0, 0, x1, box_.top, {uA, v0}, {uB, v0}, {uB, v0}, {uA, v0});
    if (std::fabs(b.rect.y + b.rect.h - bottom) < kOn) quad(x0, bottom, x1, H, {uA, v1}, {uB, v1}, {uB, v1}, {uA, v1});
    if (std::fabs(b.rect.x - box_.left) < kOn) quad(0, y0, box_.left, y1, {u0, vA}, {u0, vA}, {u0, vB}, {u0, vB});
    if (std::fabs(b.rect.x + b.rect.w - right) < kOn) quad(right, y0, W, y1, {u1, vA}, {u1, vA}, {u1, vB}, {u1, vB});
  }
  flush();
}

void SceneRenderer::PreparePicture(std::string_view sprite) {
  if (!atlas_.ok() || sprite.empty()) return;
  const Picture& picture = atlas_.Find(sprite);
  for (int level = 0; level < picture.levelCount; ++level) atlas_.Level(picture, picture.levels[static_cast<size_t>(level)].pixelsPerUnit);
}

void SceneRenderer::Prepare(Node& node) {
  if (!atlas_.ok()) return;
  FlushRun();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  const Letterbox drawn = box_;
  box_ = Letterbox::Fit(w, h, safe_);
  // The items go onto the end of the list and are taken off again: the last frame's stay.
  const size_t items = list_.items.size(), vertices = list_.vertices.size(), indices = list_.indices.size();
  const size_t quads = quads_;
  preparing_ = true;
  const Affine world = node.WorldMatrix();
  const Image* image = node.GetComponent<Image>();
  const Text* text = node.GetComponent<Text>();
  if (image && image->enabled) DrawImage(&node, *image, world, false);
  if (text && text->enabled) DrawText(&node, *text, world);
  preparing_ = false;
  list_.Truncate(items, vertices, indices);
  quads_ = quads;
  box_ = drawn;
}

SceneRenderer::Kind SceneRenderer::KindOf(const Component* component) {
  const std::type_info* type = &typeid(*component);
  // Type records lie a few bytes apart: a multiplicative hash spreads them over the slots.
  auto& slot = kinds_[static_cast<size_t>((static_cast<uint64_t>(reinterpret_cast<uintptr_t>(type)) * 0x9e3779b97f4a7c15ull) >> 58)];
  if (slot.first == type) return slot.second;
  auto* c = const_cast<Component*>(component);
  const Kind kind = Node::ComponentCast<Image>(c)    ? Kind::Image
                    : Node::ComponentCast<Text>(c)   ? Kind::Text
                    : Node::ComponentCast<Button>(c) ? Kind::Button
                                                     : Kind::Other;
  slot = {type, kind};
  return kind;
}

void SceneRenderer::DrawNode(Node* node, const Affine& world) {
  if (!node->activeSelf() || node->culled()) return;
  const Image* image = nullptr;
  const Text* text = nullptr;
  bool pressed = false;
  // The first Image and the first Text; any Button pressed of late.
  for (const auto& c : node->components()) {
    switch (KindOf(c.get())) {
      case Kind::Image:
        if (!image) image = static_cast<const Image*>(c.get());
        break;
      case Kind::Text:
        if (!text) text = static_cast<const Text*>(c.get());
        break;
      case Kind::Button: {
        const auto* b = static_cast<const Button*>(c.get());
        pressed = pressed || (b->pressedFrame > 0 && frame_ >= b->pressedFrame && frame_ - b->pressedFrame <= kPressedFrames);
        break;
      }
      case Kind::Other: break;
    }
  }
  drawId_ = node->serial() << 4;
  part_ = 0;
  const bool drawsImage = image && image->enabled, drawsText = text && text->enabled;
  // Only valid until the children are drawn (they may add records).
  Kept* kept = nullptr;
  bool sameShape = false;
  if (retain_ && (drawsImage || drawsText)) {
    kept = &KeptFor(node->serial());
    // Parts drawn in the last frame lie in last_; parts of earlier frames are gone.
    const bool last = kept->render + 1 == renders_;
    kept->render = renders_;
    if (!last || !drawsImage) kept->image.valid = false;
    if (!last || !drawsText) kept->text.valid = false;
    const Vec2 size = node->Size();
    sameShape = SameBits(kept->world, world) && SameBits(kept->size, size) && SameBits(kept->pivot, node->rect.pivot);
    if (!sameShape) {
      kept->world = world;
      kept->size = size;
      kept->pivot = node->rect.pivot;
    }
  }
  if (drawsImage) DrawImage(node, *image, world, pressed, kept, sameShape);
  if (drawsText) DrawText(node, *text, world, kept, sameShape);
  for (const auto& child : node->children())
    if (child->activeSelf()) DrawNode(child.get(), world * child->LocalMatrix());
}

namespace {
size_t KeptSlot(uint64_t serial, size_t mask) { return static_cast<size_t>((serial * 0x9e3779b97f4a7c15ull) >> 32) & mask; }
}  // namespace

SceneRenderer::Kept& SceneRenderer::KeptFor(uint64_t serial) {
  if (keptTable_.empty()) IndexKept(256);
  const size_t mask = keptTable_.size() - 1;
  size_t i = KeptSlot(serial, mask);
  for (; keptTable_[i]; i = (i + 1) & mask)
    if (Kept& k = kept_[keptTable_[i] - 1]; k.serial == serial) return k;
  if ((keptLive_ + 1) * 2 > keptTable_.size()) {
    IndexKept(keptTable_.size() * 2);
    return KeptFor(serial);
  }
  size_t record;
  if (!keptFree_.empty()) {
    record = keptFree_.back();
    keptFree_.pop_back();
    kept_[record] = Kept{};
  } else {
    record = kept_.size();
    kept_.emplace_back();
  }
  kept_[record].serial = serial;
  keptTable_[i] = static_cast<uint32_t>(record + 1);
  ++keptLive_;
  return kept_[record];
}

void SceneRenderer::IndexKept(size_t size) {
  keptTable_.assign(size, 0);
  keptFree_.clear();
  keptLive_ = 0;
  const size_t mask = size - 1;
  for (size_t r = 0; r < kept_.size(); ++r) {
    Kept& k = kept_[r];
    // Not drawn in the last frame (nor in this one): its node is gone or hidden.
    if (k.serial && k.render + 1 < renders_) k.serial = 0;
    if (!k.serial) {
      keptFree_.push_back(static_cast<uint32_t>(r));
      continue;
    }
    size_t i = KeptSlot(k.serial, mask);
    while (keptTable_[i]) i = (i + 1) & mask;
    keptTable_[i] = static_cast<uint32_t>(r + 1);
    ++keptLive_;
  }
}

void SceneRenderer::Replay(KeptPart& part) {
  // Its ids are this frame's when the node's parts before it are the same as in the last frame.
  const bool sameIds = part.items > 0 && last_.items[part.firstItem].id == drawId_ + static_cast<uint64_t>(part_ & 15);
  const bool joins = part.firstItem == run_.item + run_.items && part.firstVertex == run_.vertex + run_.vertices &&
                     part.firstIndex == run_.index + run_.indices;
  if (!sameIds || !joins) FlushRun();
  const size_t firstItem = list_.items.size() + run_.items, firstVertex = list_.vertices.size() + run_.vertices,
               firstIndex = list_.indices.size() + run_.indices;
  if (sameIds) {
    if (run_.items == 0) run_ = {part.firstItem, part.firstVertex, part.firstIndex, 0, 0, 0};
    run_.items += part.items;
    run_.vertices += part.vertices;
    run_.indices += part.indices;
    part_ += static_cast<int>(part.items);
  } else {
    const int itemShift = AppendKept(part.firstVertex, part.vertices, part.firstIndex, part.indices);
    for (uint32_t i = 0; i < part.items; ++i) {
      DrawItem item = last_.items[part.firstItem + i];
      item.firstIndex += itemShift;
      item.id = NextId();
      list_.items.push_back(item);
    }
  }
  quads_ += part.quads;
  retained_ += part.items;
  part.firstItem = static_cast<uint32_t>(firstItem);
  part.firstVertex = static_cast<uint32_t>(firstVertex);
  part.firstIndex = static_cast<uint32_t>(firstIndex);
}

int SceneRenderer::AppendKept(uint32_t vertex, uint32_t vertices, uint32_t index, uint32_t indices) {
  const size_t firstVertex = list_.vertices.size(), firstIndex = list_.indices.size();
  const auto v = last_.vertices.begin() + vertex;
  list_.vertices.insert(list_.vertices.end(), v, v + vertices);
  // Indices count from the list's first vertex, items' from its first index.
  const int shift = static_cast<int>(firstVertex) - static_cast<int>(vertex);
  list_.indices.resize(firstIndex + indices);
  const int* from = last_.indices.data() + index;
  int* to = list_.indices.data() + firstIndex;
  for (uint32_t i = 0; i < indices; ++i) to[i] = from[i] + shift;
  return static_cast<int>(firstIndex) - static_cast<int>(index);
}

void SceneRenderer::FlushRun() {
  if (run_.items == 0) return;
  const size_t firstItem = list_.items.size();
  const int itemShift = AppendKept(run_.vertex, run_.vertices, run_.index, run_.indices);
  const auto it = last_.items.begin() + run_.item;
  list_.items.insert(list_.items.end(), it, it + run_.items);
  for (size_t i = firstItem; i < list_.items.size(); ++i) list_.items[i].firstIndex += itemShift;
  run_ = {};
}

void SceneRenderer::Keep(KeptPart& part, size_t firstItem, size_t firstVertex, size_t firstIndex, size_t quads) {
  part.firstItem = static_cast<uint32_t>(firstItem);
  part.items = static_cast<uint32_t>(list_.items.size() - firstItem);
  part.firstVertex = static_cast<uint32_t>(firstVertex);
  part.vertices = static_cast<uint32_t>(list_.vertices.size() - firstVertex);
  part.firstIndex = static_cast<uint32_t>(firstIndex);
  part.indices = static_cast<uint32_t>(list_.indices.size() - firstIndex);
  part.quads = static_cast<uint32_t>(quads_ - quads);
  part.valid = true;
}

void SceneRenderer::DrawImage(Node* node, const Image& image, const Affine& world, bool pressed, Kept* kept, bool sameShape) {
  Color c = image.color;
  const Vec2 size = node->Size();
  if (c.a <= 0 || !(size.x > 0) || !(size.y > 0)) {
    if (kept) kept->image.valid = false;
    return;
  }
  if (kept && sameShape && kept->image.valid && kept->pressed == pressed && kept->preserveAspect == image.preserveAspect &&
      SameBits(kept->colour, c) && kept->sprite == image.sprite) {
    NoteBleed(*kept->picture, world, kept->x0, kept->y0, kept->w, kept->h, kept->drawn);
    Replay(kept->image);
    return;
  }
  if (pressed) c = {c.r * kPressedShade, c.g * kPressedShade, c.b * kPressedShade, c.a};
  const SDL_Color colour{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
  // The name looked up once per change of picture, not every frame.
  const Picture& pic = kept && kept->picture && kept->sprite == image.sprite ? *kept->picture : atlas_.Find(image.sprite);

  float x0 = -node->rect.pivot.x * size.x, y0 = -node->rect.pivot.y * size.y;
  float w = size.x, h = size.y;
  if (image.preserveAspect && !pic.nineSlice) {
    const float aspect = pic.width / pic.height;
    const float fw = std::min(w, h * aspect), fh = fw / aspect;
    x0 += (w - fw) / 2;
    y0 += (h - fh) / 2;
    w = fw;
    h = fh;
  }
  NoteBleed(pic, world, x0, y0, w, h, colour);
  FlushRun();
  if (software_ && baking_ && !preparing_ && DrawBaked(pic, world, x0, y0, w, h, colour)) return;
  const size_t firstItem = list_.items.size(), firstVertex = list_.vertices.size(), firstIndex = list_.indices.size();
  const size_t quads = quads_;
  DrawPicture(pic, world, x0, y0, w, h, colour, software_);
  if (!kept) return;
  if (kept->sprite != image.sprite) kept->sprite = image.sprite;
  kept->picture = &pic;
  kept->colour = image.color;
  kept->pressed = pressed;
  kept->preserveAspect = image.preserveAspect;
  kept->x0 = x0, kept->y0 = y0, kept->w = w, kept->h = h;
  kept->drawn = colour;
  Keep(kept->image, firstItem, firstVertex, firstIndex, quads);
}

void SceneRenderer::DrawPicture(const Picture& pic, const Affine& world, float x0, float y0, float w, float h,
                                SDL_Color colour, bool opaqueParts, Vec2 density) {
  // Screen pixels per local unit along each axis.
  const float k = box_.scale;
  const float sx = density.x > 0 ? density.x : k * std::hypot(world.m[0][0], world.m[1][0]);
  const float sy = density.y > 0 ? density.y : k * std::hypot(world.m[0][1], world.m[1][1]);
  opaqueParts = opaqueParts && colour.a == 255;
  // The software renderer cuts an upright cell to whole pixels on its own, each cell apart,
  // which can leave a one-pixel seam between the cells of a 9-slice picture: give it whole
  // pixels to begin with.
  const Snap snap = software_ && Upright(world) ? Snap::Each : Snap::None;

  if (pic.nineSlice) {
    const AtlasLevel& lv = atlas_.Level(pic, std::max(sx, sy));
    const float iw = 1.f / static_cast<float>(atlas_.pageWidth(lv.page)), ih = 1.f / static_cast<float>(atlas_.pageHeight(lv.page));
    const float cx = std::min(pic.slice, w / 2), cy = std::min(pic.slice, h / 2);
    const float sp = pic.slice * lv.pixelsPerUnit;
    const float xs[4] = {x0, x0 + cx, x0 + w - cx, x0 + w};
    const float ys[4] = {y0 + h, y0 + h - cy, y0 + cy, y0};  // top row first
    const float us[4] = {lv.x * iw, (lv.x + sp) * iw, (lv.x + lv.w - sp) * iw, (lv.x + lv.w) * iw};
    const float vs[4] = {lv.y * ih, (lv.y + sp) * ih, (lv.y + lv.h - sp) * ih, (lv.y + lv.h) * ih};
    const bool core = opaqueParts && lv.core.w > 0;
    Grid(atlas_.texture(lv.page), 4, world, xs, ys, us, vs, colour, snap, core);
    if (core) {
      const float ciw = 1.f / static_cast<float>(atlas_.opaqueWidth(lv.corePage));
      const float cih = 1.f / static_cast<float>(atlas_.opaqueHeight(lv.corePage));
      const float cu[2] = {(lv.core.x + sp - lv.coreOffX) * ciw, (lv.core.x + lv.w - sp - lv.coreOffX) * ciw};
      const float cv[2] = {(lv.core.y + sp - lv.coreOffY) * cih, (lv.core.y + lv.h - sp - lv.coreOffY) * cih};
      Grid(atlas_.opaqueTexture(lv.corePage), 2, world, xs + 1, ys + 1, cu, cv, colour, snap);
    }
    return;
  }
  const AtlasLevel& lv = atlas_.Level(pic, std::max(sx * w / pic.width, sy * h / pic.height));
  const float xs[2] = {x0, x0 + w}, ys[2] = {y0 + h, y0};
  if (opaqueParts && lv.core.w > 0) {
    const float ciw = 1.f / static_cast<float>(atlas_.opaqueWidth(lv.corePage));
    const float cih = 1.f / static_cast<float>(atlas_.opaqueHeight(lv.corePage));
    const float us[2] = {lv.core.x * ciw, (lv.core.x + lv.core.w) * ciw};
    const float vs[2] = {lv.core.y * cih, (lv.core.y + lv.core.h) * cih};
    Grid(atlas_.opaqueTexture(lv.corePage), 2, world, xs, ys, us, vs, colour, snap);
    return;
  }
  const float iw = 1.f / static_cast<float>(atlas_.pageWidth(lv.page)), ih = 1.f / static_cast<float>(atlas_.pageHeight(lv.page));
  const float us[2] = {lv.x * iw, (lv.x + lv.w) * iw}, vs[2] = {lv.y * ih, (lv.y + lv.h) * ih};
  Grid(atlas_.texture(lv.page), 2, world, xs, ys, us, vs, colour, snap);
}

bool SceneRenderer::DrawBaked(const Picture& pic, const Affine& world, float x0, float y0, float w, float h,
                              SDL_Color colour) {
  // Unturned pictures, mirrored or not, and pictures turned by a quarter (a shot flying right):
  // the baked copy is blitted as a plain rectangle.
  const bool unturned = std::fabs(world.m[0][1]) < 1e-5f && std::fabs(world.m[1][0]) < 1e-5f && world.m[0][0] != 0 && world.m[1][1] > 0;
  const bool quarter = std::fabs(world.m[0][0]) < 1e-5f && std::fabs(world.m[1][1]) < 1e-5f && world.m[0][1] != 0 && world.m[1][0] != 0;
  if (!unturned && !quarter) return false;
  const bool mirrored = unturned && world.m[0][0] < 0;
  // Turned, the picture's x axis runs up the screen when it points up the canvas, and its rows
  // (downwards in the picture) run to the left when its y axis points right.
  const Turn turn = !quarter ? Turn::None : Turn{static_cast<uint8_t>(1 + (world.m[1][0] > 0) + 2 * (world.m[0][1] > 0))};
  const SDL_FPoint p0 = Project(world, x0, y0 + h), p1 = Project(world, x0 + w, y0);
  // The same whole pixels as the direct draw (see DrawPicture), so both look the same.
  const float left = std::min(p0.x, p1.x), right = std::max(p0.x, p1.x);
  const float top = std::min(p0.y, p1.y), bottom = std::max(p0.y, p1.y);
  const int X = static_cast<int>(std::round(left)), Y = static_cast<int>(std::round(top));
  const int W = static_cast<int>(std::round(right)) - X, H = static_cast<int>(std::round(bottom)) - Y;
  if (W <= 0 || H <= 0 || W > kMaxBakedSide || H > kMaxBakedSide) return false;
  const bool white = colour.r == 255 && colour.g == 255 && colour.b == 255 && colour.a == 255;
  if (!pic.nineSlice && white && !mirrored && turn == Turn::None) {
    // A picture whose level is already this size, or that is opaque, copies fast as it is.
    const AtlasLevel& lv = atlas_.Level(pic, std::max(static_cast<float>(W) / pic.width, static_cast<float>(H) / pic.height));
    if ((lv.w == static_cast<float>(W) && lv.h == static_cast<float>(H)) || lv.core.w > 0) return false;
  }
  // A tint goes into the copy (a tinted blit is several times slower than a plain one), and so
  // does a mirror.
  const uint32_t tint = uint32_t{colour.r} << 24 | uint32_t{colour.g} << 16 | uint32_t{colour.b} << 8 | colour.a;
  // Something drawn so before, lately, is likely to come back to it (a bobbing pet goes through
  // the same few sizes, a hit flash holds its colour): what was seen once is drawn directly.
  const Vec2 density = turn == Turn::None ? Vec2{box_.scale * std::fabs(world.m[0][0]), box_.scale * world.m[1][1]}
                                          : Vec2{box_.scale * std::fabs(world.m[1][0]), box_.scale * std::fabs(world.m[0][1])};
  auto copy = [&](uint32_t keyTint, SDL_Color bakeColour) -> Baked* {
    auto [it, fresh] = baked_.try_emplace(BakeKey{&pic, W, H, keyTint, mirrored, turn});
    Baked& b = it->second;
    const bool seenBefore = !fresh && b.lastUsed + kBakeAgainWithin >= renders_;
    b.lastUsed = renders_;
    if (!b.texture) {
      if (!seenBefore || bakedPixels_ + static_cast<size_t>(W) * static_cast<size_t>(H) > kMaxBakedPixels) return nullptr;
      b.texture = Bake(pic, w, h, W, H, density, bakeColour, mirrored, turn, b.part);
      if (!b.texture) return nullptr;
      b.pixels = static_cast<size_t>(b.part.w) * static_cast<size_t>(b.part.h);
      bakedPixels_ += b.pixels;
    }
    return &b;
  };
  SDL_Color drawn{255, 255, 255, 255};
  Baked* baked = copy(tint, colour);
  if (!baked && !white) {
    // A tint that keeps changing (a flash fading out): the plain copy, tinted as it is blitted.
    baked = copy(0xffffffffu, drawn);
    drawn = colour;
  }
  if (!baked && (mirrored || turn != Turn::None)) {
    // Drawn directly, a mirrored or turned picture goes through SDL's rotation pass, which costs
    // more than laying a copy of it: one is laid for this frame alone.
    Baked& b = scratch_.emplace_back();
    b.texture = Bake(pic, w, h, W, H, density, colour, mirrored, turn, b.part);
    drawn = {255, 255, 255, 255};
    if (b.texture) baked = &b;
  }
  if (!baked) return false;
  Baked& b = *baked;
  const float xs[2] = {static_cast<float>(X + b.part.x), static_cast<float>(X + b.part.x + b.part.w)},
              ys[2] = {static_cast<float>(Y + b.part.y), static_cast<float>(Y + b.part.y + b.part.h)};
  const float us[2] = {0, 1}, vs[2] = {0, 1};
  const SDL_Color plain = drawn;
  const size_t firstIndex = list_.indices.size();
  const int base = static_cast<int>(list_.vertices.size());
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) list_.vertices.push_back({{xs[i], ys[j]}, plain, {us[i], vs[j]}});
  list_.indices.insert(list_.indices.end(), {base, base + 1, base + 3, base, base + 3, base + 2});
  ++quads_;
  list_.EndItem(b.texture, static_cast<size_t>(base), firstIndex, NextId());
  return true;
}

void SceneRenderer::Flatten(DrawItem& item, Texture* once) {
  if (item.indexCount != 6) return;
  // One upright quad, as Grid lays it: top left, top right, bottom left, bottom right.
  SDL_Vertex* v = list_.vertices.data() + list_.indices[static_cast<size_t>(item.firstIndex)];
  const SDL_Color c = v[0].color;
  auto same = [&](const SDL_Color& o) { return o.r == c.r && o.g == c.g && o.b == c.b && o.a == c.a; };
  if (v[0].position.y != v[1].position.y || v[2].position.y != v[3].position.y || v[0].position.x != v[2].position.x ||
      v[1].position.x != v[3].position.x || !(v[1].position.x > v[0].position.x) || !(v[2].position.y > v[0].position.y) ||
      v[0].tex_coord.y != v[1].tex_coord.y || v[2].tex_coord.y != v[3].tex_coord.y || v[0].tex_coord.x != v[2].tex_coord.x ||
      v[1].tex_coord.x != v[3].tex_coord.x || !(v[1].tex_coord.x > v[0].tex_coord.x) || !(v[2].tex_coord.y > v[0].tex_coord.y) ||
      !same(v[1].color) || !same(v[2].color) || !same(v[3].color))
    return;
  int tw = 0, th = 0;
  if (SDL_QueryTexture(item.texture, nullptr, nullptr, &tw, &th) != 0) return;
  // The source pixels and the whole output pixels SDL's own copy of the rectangle takes (it
  // cuts each towards zero).
  SDL_Rect src{static_cast<int>(v[0].tex_coord.x * static_cast<float>(tw)), static_cast<int>(v[0].tex_coord.y * static_cast<float>(th)), 0, 0};
  src.w = static_cast<int>(v[1].tex_coord.x * static_cast<float>(tw) - static_cast<float>(src.x));
  src.h = static_cast<int>(v[2].tex_coord.y * static_cast<float>(th) - static_cast<float>(src.y));
  if (src.w <= 0 || src.h <= 0) return;
  const int X = static_cast<int>(v[0].position.x), Y = static_cast<int>(v[0].position.y);
  const int W = static_cast<int>(v[1].position.x - v[0].position.x), H = static_cast<int>(v[2].position.y - v[0].position.y);
  const bool white = c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
  if ((white && W == src.w && H == src.h) || W <= 0 || H <= 0 || static_cast<size_t>(W) * static_cast<size_t>(H) > kMaxFlatPixels)
    return;
  // Cut by the canvas's edge, the scaled blit would start from another source pixel.
  if (X < clip_.x || Y < clip_.y || X + W > clip_.x + clip_.w || Y + H > clip_.y + clip_.h) return;
  const uint32_t tint = uint32_t{c.r} << 24 | uint32_t{c.g} << 16 | uint32_t{c.b} << 8 | c.a;
  if (once) {
    if (!Flatten(*once, item.texture, src, W, H, c)) return;
    item.texture = once->get();
  } else {
    Flat& f = flats_[FlatKey{item.textureId, src.x, src.y, src.w, src.h, W, H, tint}];
    f.lastUsed = renders_;
    if (!f.texture && !Flatten(f.texture, item.texture, src, W, H, c)) return;
    item.texture = f.texture.get();
  }
  const float xs[2] = {static_cast<float>(X), static_cast<float>(X + W)}, ys[2] = {static_cast<float>(Y), static_cast<float>(Y + H)};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) v[j * 2 + i] = {{xs[i], ys[j]}, {255, 255, 255, 255}, {static_cast<float>(i), static_cast<float>(j)}};
}

bool SceneRenderer::Flatten(Texture& flat, SDL_Texture* texture, const SDL_Rect& src, int W, int H, SDL_Color colour) {
  flat = Texture(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, W, H));
  if (!flat) return false;
  SDL_Texture* output = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, flat.get()) != 0) {
    flat = {};
    return false;
  }
  SDL_RenderSetClipRect(renderer_, nullptr);
  Uint8 r, g, b, a;
  SDL_BlendMode blend;
  SDL_GetTextureColorMod(texture, &r, &g, &b);
  SDL_GetTextureAlphaMod(texture, &a);
  SDL_GetTextureBlendMode(texture, &blend);
  SDL_SetTextureColorMod(texture, colour.r, colour.g, colour.b);
  SDL_SetTextureAlphaMod(texture, colour.a);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  const SDL_Rect all{0, 0, W, H};
  const bool copied = SDL_RenderCopy(renderer_, texture, &src, &all) == 0;
  SDL_SetTextureColorMod(texture, r, g, b);
  SDL_SetTextureAlphaMod(texture, a);
  SDL_SetTextureBlendMode(texture, blend);
  SDL_SetRenderTarget(renderer_, output);
  if (!copied) {
    flat = {};
    return false;
  }
  SDL_SetTextureBlendMode(flat.get(), SDL_BLENDMODE_BLEND);
  return true;
}

Texture SceneRenderer::Bake(const Picture& pic, float w, float h, int W, int H, Vec2 density, SDL_Color colour,
                            bool mirrored, Turn turn, SDL_Rect& kept) {
  kept = {0, 0, W, H};
  // A turned picture is drawn upright first (its own width across), then turned pixel by pixel.
  const bool turned = turn != Turn::None;
  const int PW = turned ? H : W, PH = turned ? W : H;
  Texture t(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, PW, PH));
  if (!t) return t;
  // Drawn at once into its own texture, from items added to the end of the list and taken off
  // again.
  const size_t items = list_.items.size(), vertices = list_.vertices.size(), indices = list_.indices.size();
  const Letterbox screen = box_;
  const int part = part_;
  SDL_Texture* output = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, t.get());
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
  SDL_RenderClear(renderer_);
  // Local units straight onto the target: x scaled to PW pixels, y (flipped) to PH.
  Affine fit;
  box_.scale = static_cast<float>(PW) / w;
  fit.m[1][1] = (static_cast<float>(PH) / h) / box_.scale;
  box_.left = -kCanvasWidth / 2 * box_.scale;
  box_.top = (h * fit.m[1][1] - kCanvasHeight / 2) * box_.scale;
  DrawPicture(pic, fit, 0, 0, w, h, colour, false, density);  // the screen's level
  // The picture's own pixels, alpha and all (the cells do not overlap): blending onto the
  // transparent target would darken its soft edges.
  for (size_t i = items; i < list_.items.size(); ++i) SDL_SetTextureBlendMode(list_.items[i].texture, SDL_BLENDMODE_NONE);
  Submit(items, list_.items.size());
  for (size_t i = items; i < list_.items.size(); ++i) SDL_SetTextureBlendMode(list_.items[i].texture, SDL_BLENDMODE_BLEND);
  list_.Truncate(items, vertices, indices);
  std::vector<Uint32> pixels(static_cast<size_t>(W) * static_cast<size_t>(H));
  const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), PW * 4) == 0;
  // Mirrored or turned, the pixels are laid as the screen shows them here: SDL's own flipped
  // and turned copies go through a rotation pass that costs tens of times a plain copy.
  const bool laid = turned || mirrored;
  if (read && turned) Turned(pixels, PW, PH, turn);
  if (read && mirrored)
    for (int y = 0; y < H; ++y) std::reverse(pixels.begin() + y * W, pixels.begin() + (y + 1) * W);
  // A picture's clear margins (an emoji's corners, a shadow's room) are cut off.
  if (read) {
    int x0 = W, y0 = H, x1 = -1, y1 = -1;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (pixels[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)] >> 24) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    const SDL_Rect used{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    // The pixels read back become the copy, cut down to those that show: always when they were
    // laid here, else when the cut saves a tenth or more.
    if (x1 >= 0 && (laid || used.w * used.h * 10 < W * H * 9)) {
      if (Texture copy = FromPixels(pixels, W, used)) {
        t = std::move(copy);
        kept = used;
      } else if (laid) {
        t = {};
      }
    } else if (laid) {
      t = {};  // nothing shows
    }
  } else if (laid) {
    t = {};  // nothing to lay
  }
  SDL_SetRenderTarget(renderer_, output);
  box_ = screen;
  part_ = part;
  if (t) SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
  return t;
}

void SceneRenderer::Turned(std::vector<Uint32>& pixels, int PW, int PH, Turn turn) {
  // Picture pixel (u, v) goes to screen pixel (x, y) of the PH x PW rectangle: its x axis runs
  // along the screen's y (down, or up when `up`), its rows along the screen's x (to the right,
  // or to the left when `leftward`).
  const int code = static_cast<int>(turn) - 1;
  const bool up = code & 1, leftward = code & 2;
  const int W = PH, H = PW;
  std::vector<Uint32> out(pixels.size());
  for (int v = 0; v < PH; ++v)
    for (int u = 0; u < PW; ++u) {
      const int x = leftward ? W - 1 - v : v, y = up ? H - 1 - u : u;
      out[static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)] =
          pixels[static_cast<size_t>(v) * static_cast<size_t>(PW) + static_cast<size_t>(u)];
    }
  pixels.swap(out);
}

Texture SceneRenderer::FromPixels(const std::vector<Uint32>& pixels, int width, const SDL_Rect& part) {
  Texture t(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, part.w, part.h));
  if (!t) return t;
  const Uint32* first = pixels.data() + static_cast<size_t>(part.y) * static_cast<size_t>(width) + static_cast<size_t>(part.x);
  if (SDL_UpdateTexture(t.get(), nullptr, first, width * 4) != 0) return {};
  return t;
}

void SceneRenderer::EvictBaked() {
  for (auto it = baked_.begin(); it != baked_.end();) {
    if (it->second.lastUsed + kBakedLifetime < renders_) {
      if (it->second.texture) bakedPixels_ -= it->second.pixels;
      it = baked_.erase(it);
    } else {
      ++it;
    }
  }
}

void SceneRenderer::DrawText(Node* node, const Text& text, const Affine& world, Kept* kept, bool sameShape) {
  const bool wasKept = kept && sameShape && kept->text.valid;
  if (kept) kept->text.valid = false;  // until drawn below
  if (text.text.empty() || text.color.a <= 0 || !(text.fontSize > 0)) return;
  const float k = box_.scale;
  const float sx = k * std::hypot(world.m[0][0], world.m[1][0]);
  const float sy = k * std::hypot(world.m[0][1], world.m[1][1]);
  const float su = std::max(sx, sy);
  // A text drawn at another scale than its own (a growing label, a scaled arena) comes from a
  // texture a step of a third of an octave at or above its size, so one that grows or shrinks
  // every frame makes a handful of textures, not one a frame.
  // Such a text is drawn from one made up to twice its size when there is one (a label that
  // pops in large and settles, a dialog's texts as it shrinks away): none is made for the moment.
  // Not by the software renderer, which scales text by its nearest pixel: there a text smaller
  // than its texture by more than a step would lose strokes.
  const float onScreen = text.fontSize * su;
  float wanted = onScreen;
  const bool inMotion = std::fabs(su / k - 1) > 0.02f && wanted > 1;
  if (inMotion) wanted = std::exp2(std::ceil(3 * std::log2(wanted) - 1e-3f) / 3);
  const int asked = TextCache::QuantiseSize(wanted);
  if (asked < 2) return;
  const Vec2 size = node->Size();
  TextRequest req;
  req.text = &text.text;
  req.pixelSize = asked;
  req.bold = text.bold;
  req.align = text.align;
  req.wrapWidth = size.x > 0 ? static_cast<int>(size.x * static_cast<float>(asked) / text.fontSize) : 0;
  req.fill = text.color;
  req.outline = text.outline;
  // Any texture at or above its size on the screen will do (the one made for its rest, when it
  // grows or shrinks into place).
  const TextTexture* t = inMotion && !software_ ? texts_.FindLarger(req, 2, onScreen / static_cast<float>(asked)) : nullptr;
  // What is made ahead is made whole; a frame's texts keep within its budget.
  if (!t) t = texts_.Get(req, preparing_ ? TextCache::Need::Now : inMotion ? TextCache::Need::OrLater : TextCache::Need::StandIn);
  if (!t) return;
  // Asked for every frame (the cache keeps what a frame asked for): the same texture, placed as
  // before, gives the same item.
  const uint64_t textureId = t->id;
  if (wasKept && kept->textTexture == textureId && SameBits(kept->fontSize, text.fontSize) && kept->align == text.align &&
      SameBits(kept->textColour, text.color)) {
    kept->text.valid = true;
    Replay(kept->text);
    return;
  }
  FlushRun();
  const size_t firstItem = list_.items.size(), firstVertex = list_.vertices.size(), firstIndex = list_.indices.size();
  const size_t quads = quads_;
  const int px = t->pixelSize;
  const float texelsPerUnit = static_cast<float>(px) / text.fontSize;  // texture pixels per local unit

  const float lw = static_cast<float>(t->width) / texelsPerUnit, lh = static_cast<float>(t->height) / texelsPerUnit;
  const float x0 = -node->rect.pivot.x * size.x, y0 = -node->rect.pivot.y * size.y;
  float left = x0 + (size.x - lw) / 2;
  if (text.align == TextAlign::Left) left = x0;
  if (text.align == TextAlign::Right) left = x0 + size.x - lw;
  const float top = y0 + size.y / 2 + lh / 2;
  const Color c = t->tinted ? text.color : Color{1, 1, 1, text.color.a};
  const SDL_Color colour{Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
  const float xs[2] = {left, left + lw}, ys[2] = {top, top - lh};
  const float us[2] = {0, 1}, vs[2] = {0, 1};
  // Upright text at its own size is snapped to whole pixels, so it stays sharp.
  const bool upright = std::fabs(world.m[0][1]) < 1e-4f && std::fabs(world.m[1][0]) < 1e-4f && world.m[0][0] > 0 &&
                       world.m[1][1] > 0 && std::fabs(text.fontSize * su - static_cast<float>(px)) < 0.5f;
  if (t->letters) {
    const SDL_Color ring{Byte(text.outline.r), Byte(text.outline.g), Byte(text.outline.b), Byte(text.color.a)};
    Letters(*t, world, left, top, texelsPerUnit, colour, ring, upright ? Snap::Move : Snap::None);
  } else {
    Grid(t->texture, 2, world, xs, ys, us, vs, colour, upright ? Snap::Move : Snap::None);
  }
  if (!kept) return;
  kept->textTexture = textureId;
  kept->fontSize = text.fontSize;
  kept->align = text.align;
  kept->textColour = text.color;
  Keep(kept->text, firstItem, firstVertex, firstIndex, quads);
}

bool SceneRenderer::SavePng(const std::filesystem::path& file) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
    Log::Error("cannot save " + file.string() + ": " + SDL_GetError());
    return false;
  }
  // Read back a strip at a time: the whole picture is never held a second time.
  constexpr int kStrip = 32;
  std::vector<uint8_t> strip(static_cast<size_t>(w) * 3 * kStrip);
  int stripTop = -kStrip;
  std::string readError;
  auto row = [&](int y) -> const uint8_t* {
    if (y >= stripTop + kStrip) {
      stripTop = y;
      const SDL_Rect rect{0, y, w, std::min(kStrip, h - y)};
      if (SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGB24, strip.data(), w * 3) != 0) {
        readError = SDL_GetError();
        return nullptr;
      }
    }
    return strip.data() + static_cast<size_t>(y - stripTop) * static_cast<size_t>(w) * 3;
  };
  std::string error;
  if (!WritePngRows(file, w, h, row, &error)) {
    Log::Error("cannot save " + file.string() + ": " + (readError.empty() ? error : readError));
    return false;
  }
  return true;
}

}  // namespace tr::sdl
