#include "platform/sdl/Atlas.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "platform/Log.h"
#include "platform/sdl/GlyphPainter.h"
#include "platform/sdl/ShapePainter.h"

namespace tr::sdl {

namespace {

constexpr int kGlyphSide = 128;  // level 0 of a glyph; the font's bitmaps are about 136 x 128
constexpr int kAtlasWidth = 2048;
constexpr size_t kMaxReported = 512;  // unknown names logged; past that they are only drawn

// One pixel of each edge repeated around the picture, so filtering at the edge samples the
// picture itself, never a neighbour.
Pixmap Extruded(const Pixmap& p) {
  Pixmap out(p.width() + 2, p.height() + 2);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x)
      out.at(x, y) = p.at(std::clamp(x - 1, 0, p.width() - 1), std::clamp(y - 1, 0, p.height() - 1));
  return out;
}

Pixmap Placeholder() {
  Pixmap p(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      p.at(x, y) = ((x / 8 + y / 8) % 2) ? Rgba{236, 64, 200, 255} : Rgba{120, 20, 110, 255};
  return p;
}

Pixmap White() {
  Pixmap p(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) p.at(x, y) = {255, 255, 255, 255};
  return p;
}

struct Pending {
  Picture* picture;
  int level;
  Pixmap pixels;  // extruded
  bool core;      // the opaque core (second sheet) rather than the picture itself
  int offX = 0, offY = 0;
};

// The largest opaque part a renderer may copy without blending: a whole opaque picture, or the
// centre cell of a 9-slice picture. Empty when there is none.
bool OpaqueCore(const Pixmap& p, bool nineSlice, float slicePx, int* x, int* y, int* w, int* h) {
  int x0 = 0, y0 = 0, x1 = p.width(), y1 = p.height();
  if (nineSlice) {
    x0 = y0 = static_cast<int>(std::ceil(slicePx));
    x1 = p.width() - x0;
    y1 = p.height() - y0;
  }
  if (x1 - x0 < 1 || y1 - y0 < 1) return false;
  for (int j = y0; j < y1; ++j)
    for (int i = x0; i < x1; ++i)
      if (p.at(i, j).a != 255) return false;
  *x = x0;
  *y = y0;
  *w = x1 - x0;
  *h = y1 - y0;
  return true;
}

// Shelf packing, tallest first, into a sheet `width` wide; sets each item's place. False when
// the sheet would be taller than `maxHeight`.
bool Pack(std::vector<Pending*>& items, int width, int maxHeight, Pixmap* sheet) {
  std::stable_sort(items.begin(), items.end(), [](Pending* a, Pending* b) { return a->pixels.height() > b->pixels.height(); });
  std::vector<std::pair<int, int>> at(items.size());
  int x = 0, y = 0, rowH = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    const Pixmap& p = items[i]->pixels;
    if (x + p.width() > width) {
      x = 0;
      y += rowH;
      rowH = 0;
    }
    at[i] = {x, y};
    x += p.width();
    rowH = std::max(rowH, p.height());
  }
  const int height = std::max(4, (y + rowH + 3) / 4 * 4);
  if (height > maxHeight) return false;
  *sheet = Pixmap(width, height);
  for (size_t i = 0; i < items.size(); ++i) {
    Pending& item = *items[i];
    sheet->Paste(item.pixels, at[i].first, at[i].second);
    AtlasLevel& lv = item.picture->levels[static_cast<size_t>(item.level)];
    const float px = static_cast<float>(at[i].first + 1), py = static_cast<float>(at[i].second + 1);
    const float w = static_cast<float>(item.pixels.width() - 2), h = static_cast<float>(item.pixels.height() - 2);
    if (item.core) {
      lv.core = {px, py, w, h};
      lv.coreOffX = static_cast<float>(item.offX);
      lv.coreOffY = static_cast<float>(item.offY);
    } else {
      lv.x = px;
      lv.y = py;
      lv.w = w;
      lv.h = h;
    }
  }
  return true;
}

// Linear filtering where a GPU does it for free; SDL's software renderer filters stretched copies
// several times slower than nearest, and the levels keep the stretch small anyway.
SDL_ScaleMode ScaleModeFor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  const bool software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  return software ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
}

// ARGB8888 is what the software renderer blits fastest and every GPU back end takes.
SDL_Texture* Upload(SDL_Renderer* renderer, const Pixmap& sheet, SDL_BlendMode blend) {
  std::vector<uint8_t> argb(static_cast<size_t>(sheet.pitch()) * static_cast<size_t>(sheet.height()));
  SDL_ConvertPixels(sheet.width(), sheet.height(), SDL_PIXELFORMAT_RGBA32, sheet.data(), sheet.pitch(),
                    SDL_PIXELFORMAT_ARGB8888, argb.data(), sheet.pitch());
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, sheet.width(), sheet.height());
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, argb.data(), sheet.pitch());
  SDL_SetTextureBlendMode(t, blend);
  SDL_SetTextureScaleMode(t, ScaleModeFor(renderer));
  return t;
}

}  // namespace

const AtlasLevel& Picture::LevelFor(float pixelsPerUnit) const {
  for (int i = levelCount - 1; i > 0; --i)
    if (levels[static_cast<size_t>(i)].pixelsPerUnit >= pixelsPerUnit * 0.999f) return levels[static_cast<size_t>(i)];
  return levels[0];
}

Atlas::~Atlas() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (opaque_) SDL_DestroyTexture(opaque_);
}

Pixmap Atlas::PaintPicture(const ArtEntry& entry, int side, const FontPaths& fonts) {
  if (entry.IsGlyph()) {
    GlyphPainter glyphs(fonts);
    Pixmap p = glyphs.Glyph(entry.glyph, side);
    return p.empty() ? glyphs.Fallback(entry, side) : p;
  }
  // An icon is square: the whole shape in one cell, a roundrect with its corners as they are.
  ShapeLayout l;
  l.width = l.height = kShapeCell;
  l.nineSlice = entry.shape == "roundrect" || entry.shape.empty();
  return PaintShape(entry, l, static_cast<float>(side) / kShapeCell);
}

bool Atlas::Build(SDL_Renderer* renderer, const ArtManifest& manifest, const FontPaths& fonts) {
  pictures_.clear();
  reported_.clear();
  stats_ = {};
  if (texture_) SDL_DestroyTexture(texture_);
  if (opaque_) SDL_DestroyTexture(opaque_);
  texture_ = opaque_ = nullptr;

  std::vector<Pending> pending;
  auto add = [&](Picture& pic, std::vector<Pixmap> levels, std::vector<float> ppu) {
    pic.levelCount = static_cast<int>(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
      pic.levels[i].pixelsPerUnit = ppu[i];
      int cx, cy, cw, ch;
      if (OpaqueCore(levels[i], pic.nineSlice, pic.slice * ppu[i], &cx, &cy, &cw, &ch))
        pending.push_back({&pic, static_cast<int>(i), Extruded(levels[i].Crop(cx, cy, cw, ch)), true, cx, cy});
      pending.push_back({&pic, static_cast<int>(i), Extruded(levels[i]), false});
    }
  };

  GlyphPainter glyphs(fonts);
  std::vector<std::string> failed;
  int glyphEntries = 0;
  pictures_.reserve(manifest.entries().size());
  for (const auto& [name, entry] : manifest.entries()) {
    Picture& pic = pictures_[name];
    if (entry.IsGlyph()) {
      ++glyphEntries;
      Pixmap base = glyphs.Glyph(entry.glyph, kGlyphSide);
      if (base.empty()) {
        failed.push_back(name);
        base = glyphs.Fallback(entry, kGlyphSide);
        ++stats_.fallbacks;
      } else {
        ++stats_.glyphs;
      }
      base.BleedEdges();
      Pixmap half = base.Resized(kGlyphSide / 2, kGlyphSide / 2);
      Pixmap quarter = half.Resized(kGlyphSide / 4, kGlyphSide / 4);
      half.BleedEdges();
      quarter.BleedEdges();
      pic.width = pic.height = static_cast<float>(kGlyphSide);
      add(pic, {std::move(base), std::move(half), std::move(quarter)}, {1.f, 0.5f, 0.25f});
      continue;
    }
    ++stats_.shapes;
    const ShapeLayout layout = LayoutShape(entry);
    pic.width = layout.width;
    pic.height = layout.height;
    pic.nineSlice = layout.nineSlice;
    pic.slice = layout.slice;
    // Two pixels a unit covers a window twice the canvas size; a stretched shape is often
    // large, so it gets one more level at the small end.
    std::vector<float> ppu = layout.width == kShapeCell ? std::vector<float>{2, 1, 0.5f, 0.25f} : std::vector<float>{2, 1, 0.5f};
    std::vector<Pixmap> levels;
    for (float s : ppu) levels.push_back(PaintShape(entry, layout, s));
    add(pic, std::move(levels), ppu);
  }
  white_ = {};
  white_.width = white_.height = 4;
  add(white_, {White()}, {1.f});
  placeholder_ = {};
  placeholder_.width = placeholder_.height = 32;
  add(placeholder_, {Placeholder()}, {1.f});

  if (glyphEntries > 0) {
    const std::string font = fonts.emoji.string();
    if (!glyphs.hasEmojiFont()) {
      Log::Warning("emoji font " + font + " is missing: pictures are drawn as numbered tiles");
    } else if (static_cast<int>(failed.size()) == glyphEntries) {
      Log::Warning("emoji font " + font + " renders no pictures: pictures are drawn as numbered tiles");
    } else if (!failed.empty()) {
      std::string names;
      for (size_t i = 0; i < failed.size() && i < 4; ++i) names += (i ? ", " : "") + failed[i];
      if (failed.size() > 4) names += ", ...";
      Log::Warning("emoji font has no picture for " + std::to_string(failed.size()) + " entries (" + names +
                   "): drawn as numbered tiles");
    }
  }

  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  const int maxW = info.max_texture_width > 0 ? info.max_texture_width : 16384;
  const int maxH = info.max_texture_height > 0 ? info.max_texture_height : 16384;
  std::vector<Pending*> pictures, cores;
  for (Pending& p : pending) (p.core ? cores : pictures).push_back(&p);
  Pixmap sheet, coreSheet;
  if (!Pack(pictures, std::min(kAtlasWidth, maxW), maxH, &sheet) || !Pack(cores, std::min(512, maxW), maxH, &coreSheet)) {
    Log::Error("the pictures do not fit into one texture");
    return false;
  }
  texture_ = Upload(renderer, sheet, SDL_BLENDMODE_BLEND);
  opaque_ = Upload(renderer, coreSheet, SDL_BLENDMODE_NONE);
  if (!texture_ || !opaque_) {
    Log::Error(std::string("cannot make the picture texture: ") + SDL_GetError());
    return false;
  }
  stats_.width = sheet.width();
  stats_.height = sheet.height();
  stats_.coreWidth = coreSheet.width();
  stats_.coreHeight = coreSheet.height();
  return true;
}

const Picture& Atlas::Find(std::string_view name) {
  if (name.empty()) return white_;
  if (auto it = pictures_.find(name); it != pictures_.end()) return it->second;
  if (reported_.size() < kMaxReported && reported_.insert(std::string(name)).second)
    Log::Warning("unknown picture '" + std::string(name) + "': drawn as a placeholder");
  return placeholder_;
}

}  // namespace tr::sdl
