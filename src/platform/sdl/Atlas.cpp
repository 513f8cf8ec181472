/*
 * Turns manifest entries into regions of atlas textures, painting each size on first use. Build
 * makes one slot per entry and places the two built-in pictures; Find lays a slot out and hands
 * back its picture; Level picks a size and has PaintLevel paint and place it if that is still to
 * do. Pixels go to the blended pages, and a fully opaque part goes to the opaque pages as well.
 * Build must come first, since it makes the painter and the pages the others use.
 */
#include "platform/sdl/Atlas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/sdl/ShapePainter.h"

namespace tr::sdl {

namespace {

// Pages of pictures, and of their opaque parts (fewer and mostly small).
constexpr int kPageSide = 1024;
constexpr int kOpaquePageSide = 512;
constexpr size_t kMaxReported = 512;  // unknown names logged; past that they are only drawn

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


// The largest opaque part a renderer may copy without blending: a whole opaque picture, or the
// centre cell of a 9-slice picture. Empty when there is none.
bool OpaqueCore(const Pixmap& p, bool nineSlice, float slicePx, int* x, int* y, int* w, int* h) {
  int x0 = 0, y0 = 0, x1 = p.width(), y1 = p.height();
  if (nineSlice) {
    // Rounded up so that no pixel partly inside a corner counts as centre: a slice of 10.5 pixels
    // gives 11, and a picture 40 wide keeps columns 11 to 28, so w is 18.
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

}  // namespace

// Walks from the smallest level up and stops at the first that is dense enough; level 0 serves
// when none is. With densities 4, 2 and 1, a request for 1.5 gives level 1. The factor 0.999 keeps
// a rounding error in the request from choosing a level twice as large.
int Picture::LevelFor(float pixelsPerUnit) const {
  for (int i = levelCount - 1; i > 0; --i)
    if (levels[static_cast<size_t>(i)].pixelsPerUnit >= pixelsPerUnit * 0.999f) return i;
  return 0;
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

// A second call starts afresh: it empties the slots and replaces the pages, so pictures and levels
// obtained before it must not be used afterwards.
bool Atlas::Build(SDL_Renderer* renderer, const ArtManifest& manifest, const FontPaths& fonts) {
  slots_.clear();
  index_.clear();
  reported_.clear();
  stats_ = {};
  blended_ = std::make_unique<AtlasPages>(renderer, kPageSide, SDL_BLENDMODE_BLEND);
  opaque_ = std::make_unique<AtlasPages>(renderer, kOpaquePageSide, SDL_BLENDMODE_NONE);
  painter_ = std::make_unique<PicturePainter>(fonts);
  slots_.reserve(manifest.entries().size());
  for (const auto& [name, entry] : manifest.entries()) {
    // Taken before the push, so the size is the index the new slot will get. Slots are added only
    // here, which keeps the references Find returns valid until the next Build.
    index_[name] = slots_.size();
    slots_.push_back({name, entry, {}, false, false});
  }
  ReportMissingGlyphs(fonts);
  // The two built-in pictures make the first pages: without them no texture can be made at all.
  bool ok = true;
  for (auto [pic, pixels] : {std::pair{&white_, White()}, std::pair{&placeholder_, Placeholder()}}) {
    *pic = {};
    pic->width = static_cast<float>(pixels.width());
    pic->height = static_cast<float>(pixels.height());
    pic->levelCount = 1;
    // Place stands on the left so that it runs for the second picture even when the first failed.
    ok = Place(pic->levels[0], *pic, pixels) && ok;
  }
  // The opaque count needs its own test because Place succeeds without an opaque copy. Both
  // built-in pictures are opaque throughout, so each asks for room there.
  if (!ok || blended_->count() == 0 || opaque_->count() == 0) {
    Log::Error(std::string("cannot make the picture texture: ") + SDL_GetError());
    return false;
  }
  return true;
}

// Logs at most one line, for the widest case that holds: no font, a font that provides none of the
// glyphs, or one that lacks some. Needs the slots filled and painter_ made. With six missing, the
// line gives the number 6, the first four names in sorted order and then an ellipsis.
void Atlas::ReportMissingGlyphs(const FontPaths& fonts) {
  std::vector<std::string> missing;
  int glyphEntries = 0;
  for (const Slot& slot : slots_) {
    if (!slot.entry.IsGlyph()) continue;
    ++glyphEntries;
    if (!painter_->glyphs().Provides(slot.entry.glyph)) missing.push_back(slot.name);
  }
  if (glyphEntries == 0) return;
  std::sort(missing.begin(), missing.end());
  const std::string font = fonts.emoji.string();
  if (!painter_->glyphs().hasEmojiFont()) {
    Log::Warning("emoji font " + font + " is missing: pictures are drawn as numbered tiles");
  } else if (static_cast<int>(missing.size()) == glyphEntries) {
    Log::Warning("emoji font " + font + " renders no pictures: pictures are drawn as numbered tiles");
  } else if (!missing.empty()) {
    std::string names;
    for (size_t i = 0; i < missing.size() && i < 4; ++i) names += (i ? ", " : "") + missing[i];
    if (missing.size() > 4) names += ", ...";
    Log::Warning("emoji font has no picture for " + std::to_string(missing.size()) + " entries (" + names +
                 "): drawn as numbered tiles");
  }
}

void Atlas::LayOut(Picture& pic, const PictureLayout& layout) {
  pic.width = layout.width;
  pic.height = layout.height;
  pic.nineSlice = layout.nineSlice;
  pic.slice = layout.slice;
  // Densities beyond the fixed size of the levels array are dropped, so levelCount is never more
  // than 4.
  pic.levelCount = static_cast<int>(std::min(layout.pixelsPerUnit.size(), pic.levels.size()));
  for (size_t i = 0; i < static_cast<size_t>(pic.levelCount); ++i) pic.levels[i].pixelsPerUnit = layout.pixelsPerUnit[i];
}

// The picture must be laid out first: nineSlice, slice and the level's pixelsPerUnit decide where
// the opaque core lies.
bool Atlas::Place(AtlasLevel& lv, const Picture& pic, const Pixmap& pixels) {
  const PagePlace at = blended_->Add(pixels);
  if (at.page < 0) return false;
  lv.placed = true;
  lv.page = at.page;
  lv.x = static_cast<float>(at.x);
  lv.y = static_cast<float>(at.y);
  lv.w = static_cast<float>(pixels.width());
  lv.h = static_cast<float>(pixels.height());
  int cx, cy, cw, ch;
  if (OpaqueCore(pixels, pic.nineSlice, pic.slice * lv.pixelsPerUnit, &cx, &cy, &cw, &ch)) {
    const PagePlace core = opaque_->Add(pixels.Crop(cx, cy, cw, ch));
    // The core is an extra. If it finds no page, core.w stays 0, which means none, and the level
    // is still drawn from the blended page.
    if (core.page >= 0) {
      lv.corePage = core.page;
      lv.core = {static_cast<float>(core.x), static_cast<float>(core.y), static_cast<float>(cw), static_cast<float>(ch)};
      lv.coreOffX = static_cast<float>(cx);
      lv.coreOffY = static_cast<float>(cy);
    }
  }
  return true;
}

void Atlas::PaintLevel(Slot& slot, size_t level) {
  const PaintedLevel painted = painter_->Paint(slot.entry, level);
  ++stats_.levels;
  // Glyphs, shapes and fallbacks count pictures, not sizes, so only the first level painted for a
  // slot adds to them; this also limits the warning below to one per picture.
  if (!slot.counted) {
    slot.counted = true;
    if (painted.glyph) ++stats_.glyphs;
    if (!slot.entry.IsGlyph()) ++stats_.shapes;
    if (painted.fallback) {
      ++stats_.fallbacks;
      // A glyph the font claims to have but draws nothing for (said at Build when it lacks it).
      if (painter_->glyphs().Provides(slot.entry.glyph))
        Log::Warning("emoji font draws nothing for '" + slot.name + "': drawn as a numbered tile");
    }
  }
  AtlasLevel& lv = slot.picture.levels[level];
  if (!Place(lv, slot.picture, painted.pixels)) {
    // No room and no new texture: drawn as the placeholder (said by Build if nothing fits at all).
    const float ppu = lv.pixelsPerUnit;
    // The copy brings placed = true with it, so this level is not painted again on every draw. Its
    // own density is put back because LevelFor compares the densities of all levels.
    lv = placeholder_.levels[0];
    lv.pixelsPerUnit = ppu;
  }
}

const Picture& Atlas::Find(std::string_view name) {
  if (name.empty()) return white_;
  if (auto it = index_.find(name); it != index_.end()) {
    Slot& slot = slots_[it->second];
    if (!slot.laidOut) {
      // Layout happens once, on the first lookup, and paints nothing. The slot number stored with
      // it is how Level gets from the picture back to its entry.
      slot.laidOut = true;
      LayOut(slot.picture, PicturePainter::Layout(slot.entry));
      slot.picture.slot = static_cast<int>(it->second);
    }
    return slot.picture;
  }
  // The size is tested first: once 512 names are held, a new one is neither stored nor logged,
  // which bounds the set.
  if (reported_.size() < kMaxReported && reported_.insert(std::string(name)).second)
    Log::Warning("unknown picture '" + std::string(name) + "': drawn as a placeholder");
  return placeholder_;
}

// Pass the reference Find returned, not a copy: painting changes the slot's own picture, and a
// copy would still show the level as unplaced. Built-in pictures have slot -1 and skip the
// painting.
const AtlasLevel& Atlas::Level(const Picture& picture, float pixelsPerUnit) {
  const size_t level = static_cast<size_t>(picture.LevelFor(pixelsPerUnit));
  if (!picture.levels[level].placed && picture.slot >= 0 && static_cast<size_t>(picture.slot) < slots_.size())
    PaintLevel(slots_[static_cast<size_t>(picture.slot)], level);
  return picture.levels[level];
}

// Page and pixel totals are read from the pages on each call, the other counts are kept by
// PaintLevel. Before Build there are no pages and both totals are 0.
const AtlasStats& Atlas::stats() {
  stats_.pages = (blended_ ? blended_->count() : 0) + (opaque_ ? opaque_->count() : 0);
  stats_.pixels = (blended_ ? blended_->pixels() : 0) + (opaque_ ? opaque_->pixels() : 0);
  return stats_;
}

}  // namespace tr::sdl
