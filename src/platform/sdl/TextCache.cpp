#include "platform/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Log.h"
#include "platform/sdl/RendererKind.h"

namespace tr::sdl {

namespace {
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255)); }

int WrapAlign(TextAlign a) {
  switch (a) {
    case TextAlign::Left: return TTF_WRAPPED_ALIGN_LEFT;
    case TextAlign::Right: return TTF_WRAPPED_ALIGN_RIGHT;
    default: return TTF_WRAPPED_ALIGN_CENTER;
  }
}

// A font open at a size and weight, as the open fonts and the glyph atlas know it.
uint64_t FontKey(int size, bool bold) { return (static_cast<uint64_t>(size) << 1) | (bold ? 1 : 0); }

int OutlineWidth(int pixelSize) { return std::max(1, static_cast<int>(std::lround(pixelSize / 14.0))); }
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, FontPaths fonts, size_t maxEntries)
    : renderer_(renderer), fonts_(std::move(fonts)), maxEntries_(std::max<size_t>(1, maxEntries)), glyphs_(renderer) {
  software_ = IsSoftwareRenderer(renderer_);
  if (!software_) budgetMs_ = kMakeBudgetMs;
  letters_ = !software_;
}

void TextCache::BeginFrame() {
  ++frame_;
  spentMs_ = 0;
  if (!glyphs_.overFull()) return;
  // The lines drawn from the pages go with them, and are made again as they are asked for.
  for (auto it = lru_.begin(); it != lru_.end();) it = it->tex.letters ? (Forget(it++), it) : std::next(it);
  glyphs_.Clear();
  ahead_.clear();
  aheadNoted_.clear();
}

TextCache::~TextCache() = default;

void TextCache::Clear() {
  lru_.clear();
  index_.clear();
  byLook_.clear();
}

namespace {
// The text and everything of its look but its size and wrap width.
std::string LookKey(const TextRequest& r) {
  std::string key = *r.text;
  key += '\x1f';
  key += (r.bold ? "b" : "r") + std::to_string(static_cast<int>(r.align));
  if (r.outline.a > 0) {
    for (float c : {r.fill.r, r.fill.g, r.fill.b, r.outline.r, r.outline.g, r.outline.b, r.outline.a})
      key += static_cast<char>(Byte(c));
  }
  return key;
}
}  // namespace

void TextCache::Forget(std::list<Entry>::iterator it) {
  index_.erase(it->key);
  auto [first, last] = byLook_.equal_range(it->look);
  for (auto m = first; m != last; ++m)
    if (m->second == it) {
      byLook_.erase(m);
      break;
    }
  lru_.erase(it);
}

std::list<TextCache::Entry>::iterator TextCache::Nearest(const TextRequest& r, const std::string& look, float below, float above) {
  auto [first, last] = byLook_.equal_range(look);
  std::list<Entry>::iterator best = lru_.end();
  float bestOff = 0;
  // The same line breaks: the wrap width in proportion to the size (a box that scales with it).
  const float size = static_cast<float>(r.pixelSize);
  const float wrapPerPixel = static_cast<float>(r.wrapWidth) / size;
  for (auto m = first; m != last; ++m) {
    const Entry& e = *m->second;
    const float px = static_cast<float>(e.tex.pixelSize);
    if (!e.tex.drawable() || px < below * size || px > above * size) continue;
    const float theirs = static_cast<float>(e.wrapWidth) / px;
    if (std::fabs(theirs - wrapPerPixel) > 0.02f * std::max(theirs, wrapPerPixel)) continue;
    // Nearest by ratio; of two as near, the larger (a texture drawn smaller stays sharp).
    const float off = std::fabs(std::log(px / size)) - (px >= size ? 1e-4f : 0.f);
    if (best == lru_.end() || off < bestOff) {
      best = m->second;
      bestOff = off;
    }
  }
  return best;
}

const TextTexture* TextCache::FindLarger(const TextRequest& r, float maxRatio, float minRatio) {
  if (!r.text || r.text->empty() || r.pixelSize <= 0) return nullptr;
  auto best = Nearest(r, LookKey(r), std::min(1.f, minRatio), maxRatio);
  if (best == lru_.end()) return nullptr;
  lru_.splice(lru_.begin(), lru_, best);
  best->frame = frame_;
  return &best->tex;
}

int TextCache::QuantiseSize(float pixels) {
  if (!(pixels > 0)) return 0;
  int p = static_cast<int>(std::lround(pixels));
  if (p > 96) return std::min(400, (p + 2) / 4 * 4);
  if (p > 48) return (p + 1) / 2 * 2;
  return std::max(1, p);
}

TTF_Font* TextCache::Font(int size, bool bold) {
  const uint64_t key = FontKey(size, bold);
  ++clock_;
  if (auto it = fonts_open_.find(key); it != fonts_open_.end()) {
    it->second.lastUse = clock_;
    return it->second.font.get();
  }
  if (fonts_open_.size() >= kMaxFonts) {
    // The least used font of the same weight is set to the new size rather than closed and
    // another opened: opening one reads the file's tables again and measures the typeface
    // anew for hinting, which costs several times what setting a size does.
    auto sameWeight = fonts_open_.end();
    for (auto it = fonts_open_.begin(); it != fonts_open_.end(); ++it)
      if ((it->first & 1) == (bold ? 1u : 0u) && (sameWeight == fonts_open_.end() || it->second.lastUse < sameWeight->second.lastUse))
        sameWeight = it;
    if (sameWeight != fonts_open_.end()) {
      FontPtr font = std::move(sameWeight->second.font);
      fonts_open_.erase(sameWeight);
      if (TTF_SetFontSize(font.get(), size) == 0) {
        TTF_Font* f = font.get();
        fonts_open_[key] = {std::move(font), clock_};
        return f;
      }
    } else {
      fonts_open_.erase(std::min_element(fonts_open_.begin(), fonts_open_.end(),
                                         [](auto& a, auto& b) { return a.second.lastUse < b.second.lastUse; }));
    }
  }
  const std::string path = (bold ? fonts_.bold : fonts_.text).string();
  TTF_Font* f = TTF_OpenFont(path.c_str(), size);
  if (!f && bold) f = TTF_OpenFont(fonts_.text.string().c_str(), size);  // bold is a nicety
  if (!f) {
    if (!fontMissingReported_) Log::Error("text font " + path + " cannot be opened: texts are not drawn");
    fontMissingReported_ = true;
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_open_[key] = {FontPtr(f), clock_};
  return f;
}

namespace {

// The outline is the text's own shape stamped at the eight neighbours `ow` pixels away, in the
// outline colour, with the fill over it: the lines break and space exactly as the fill's do. Made
// in one pass over the white text's coverage (a browser spends several milliseconds on the eight
// general blits this replaces, per text).
SurfacePtr Outlined(SDL_Surface* white, int ow, Color fill, Color outline) {
  SurfacePtr mask(white->format->format == SDL_PIXELFORMAT_ARGB8888 ? nullptr
                                                                    : SDL_ConvertSurfaceFormat(white, SDL_PIXELFORMAT_ARGB8888, 0));
  SDL_Surface* m = mask ? mask.get() : white;
  const int w = m->w, h = m->h, W = w + 2 * ow, H = h + 2 * ow;
  SurfacePtr canvas(SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_ARGB8888));
  if (!canvas || SDL_LockSurface(m) != 0) return nullptr;
  // The coverage with a margin of 2 * ow all round, so every neighbour read is inside.
  // Beside it, the rows within the ring's reach of any letter: most of a text's canvas is clear
  // space around and between the letters, where the blend below gives nothing but clear pixels,
  // so those rows and pixels skip it.
  const int P = 2 * ow, CW = w + 2 * P;
  std::vector<float> cov(static_cast<size_t>(CW) * static_cast<size_t>(h + 2 * P), 0.f);
  std::vector<uint8_t> inked(static_cast<size_t>(h + 2 * P), 0);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(m->pixels) + static_cast<ptrdiff_t>(y) * m->pitch);
    float* c = &cov[static_cast<size_t>(y + P) * static_cast<size_t>(CW) + static_cast<size_t>(P)];
    Uint32 any = 0;
    for (int x = 0; x < w; ++x) {
      any |= row[x] >> 24;
      c[x] = static_cast<float>(row[x] >> 24) * (1.f / 255);
    }
    if (any) std::fill(inked.begin() + y + P - ow, inked.begin() + y + P + ow + 1, uint8_t{1});
  }
  SDL_UnlockSurface(m);
  if (SDL_LockSurface(canvas.get()) != 0) return nullptr;
  const float fr = fill.r * 255, fg = fill.g * 255, fb = fill.b * 255;
  const float orr = outline.r * 255, og = outline.g * 255, ob = outline.b * 255, oa = std::clamp(outline.a, 0.f, 1.f);
  // The eight neighbours' offsets in the coverage.
  ptrdiff_t around[8];
  int n = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (dx || dy) around[n++] = -(static_cast<ptrdiff_t>(dy) * ow * CW + dx * ow);
  // Inlined by hand: a size-optimised build calls a function per channel of every pixel otherwise.
  const auto byte = [](float v) __attribute__((always_inline)) { return static_cast<Uint32>(std::clamp(v, 0.f, 255.f) + 0.5f); };
  for (int y = 0; y < H; ++y) {
    auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(canvas->pixels) + static_cast<ptrdiff_t>(y) * canvas->pitch);
    if (!inked[static_cast<size_t>(y + ow)]) {
      std::fill(out, out + W, Uint32{0});
      continue;
    }
    // Canvas pixel (x, y) is the text's (x - ow, y - ow), in the coverage at (x + ow, y + ow).
    const float* c = &cov[static_cast<size_t>(y + ow) * static_cast<size_t>(CW) + static_cast<size_t>(ow)];
    for (int x = 0; x < W; ++x, ++c) {
      if (*c == 0 && c[around[0]] == 0 && c[around[1]] == 0 && c[around[2]] == 0 && c[around[3]] == 0 &&
          c[around[4]] == 0 && c[around[5]] == 0 && c[around[6]] == 0 && c[around[7]] == 0) {
        out[x] = 0;  // nothing here nor in its ring: what the blend below gives for it
        continue;
      }
      float clear = 1;  // how much of the ring lets through
      for (ptrdiff_t d : around) clear *= 1 - oa * c[d];
      const float ring = 1 - clear, f = *c;
      const float a = f + ring * (1 - f);
      if (a <= 0) {
        out[x] = 0;
        continue;
      }
      const float k = ring * (1 - f), inv = 1 / a;
      out[x] = byte(a * 255) << 24 | byte((fr * f + orr * k) * inv) << 16 | byte((fg * f + og * k) * inv) << 8 |
               byte((fb * f + ob * k) * inv);
    }
  }
  SDL_UnlockSurface(canvas.get());
  return canvas;
}
}  // namespace

namespace {
// Texts with a figure in them are the ones that change from moment to moment (a count, a hit, a
// health bar): drawn letter by letter, each new value costs no rendering. Any other text is
// rendered whole, once: cheaper than its letters one by one the first time, and as cheap after.
bool HasFigure(const std::string& text) { return text.find_first_of("0123456789") != std::string::npos; }

// The next code point of `text` from `at`, which moves past it; false at bad UTF-8.
bool NextCodePoint(const std::string& text, size_t& at, uint32_t& cp) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t b = byte(at);
  const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xe ? 2 : (b >> 3) == 0x1e ? 3 : -1;
  if (extra < 0 || at + static_cast<size_t>(extra) >= text.size()) return false;
  cp = extra == 0 ? b : static_cast<uint32_t>(b & (0x3f >> extra));
  for (int i = 1; i <= extra; ++i) {
    if ((byte(at + static_cast<size_t>(i)) & 0xc0) != 0x80) return false;
    cp = (cp << 6) | (byte(at + static_cast<size_t>(i)) & 0x3f);
  }
  static constexpr uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
  at += static_cast<size_t>(extra) + 1;
  return true;
}
}  // namespace

bool TextCache::LettersReady(const TextRequest& r) const {
  if (!letters_ || !HasFigure(*r.text) || r.text->find_first_of("\r\n") != std::string::npos) return false;
  const uint64_t fontKey = FontKey(r.pixelSize, r.bold);
  const int ow = r.outline.a > 0 ? OutlineWidth(r.pixelSize) : 0;
  for (size_t at = 0; at < r.text->size();) {
    uint32_t cp = 0;
    if (!NextCodePoint(*r.text, at, cp)) return false;
    if (!glyphs_.Has(fontKey, cp) || (ow > 0 && !glyphs_.Has(fontKey, cp, ow, Byte(r.outline.a)))) return false;
  }
  return true;
}

bool TextCache::MakeLetters(const TextRequest& r, TTF_Font* font, TextTexture& out) {
  if (r.text->find_first_of("\r\n") != std::string::npos) return false;
  const uint64_t fontKey = FontKey(r.pixelSize, r.bold);
  const bool outlined = r.outline.a > 0;
  const int ow = outlined ? OutlineWidth(r.pixelSize) : 0;
  const uint8_t opacity = Byte(r.outline.a);
  // Laid out as SDL_ttf lays out a line: pen positions a whole pixel apart by each letter's
  // advance; the box holds every letter's ink, the line's height and the last advance. Not
  // kerned: the whole texts, shaped, come out nearer unkerned letters than kerned ones (a pixel
  // off here and there, where their advances add up in fractions).
  const int ascent = TTF_FontAscent(font);
  int pen = 0, advance = 0, minX = 0, maxX = 0, minY = 0, maxY = TTF_FontHeight(font);
  struct Placed {
    const GlyphImage *fill, *ring;
    int pen;
  };
  std::vector<Placed> placed;
  for (size_t at = 0; at < r.text->size();) {
    uint32_t cp = 0;
    if (!NextCodePoint(*r.text, at, cp)) return false;
    if (cp == 0xfeff || cp == 0xfffe) continue;  // byte order marks draw nothing
    int gx0 = 0, gx1 = 0, gy0 = 0, gy1 = 0, gAdvance = 0;
    if (TTF_GlyphMetrics32(font, cp, &gx0, &gx1, &gy0, &gy1, &gAdvance) != 0) return false;
    pen += advance;
    advance = gAdvance;
    if (gx1 > gx0) {
      minX = std::min(minX, pen + gx0);
      maxX = std::max(maxX, pen + gx1);
    }
    minY = std::min(minY, ascent - gy1);
    maxY = std::max(maxY, ascent - gy0);
    const GlyphImage* fill = glyphs_.Fill(font, fontKey, cp);
    const GlyphImage* ring = outlined ? glyphs_.Ring(font, fontKey, cp, ow, opacity) : nullptr;
    if (!fill || (outlined && !ring)) return false;
    placed.push_back({fill, ring, pen});
  }
  maxX = std::max(maxX, pen + advance);
  if (aheadNoted_.insert(fontKey << 17 | static_cast<uint64_t>(ow) << 8 | opacity).second)
    ahead_.push_back({r.pixelSize, r.bold, ow, opacity});
  const int width = maxX - minX, height = maxY - minY;
  if (r.wrapWidth > 0 && width > r.wrapWidth) return false;  // it wraps
  out.width = width + 2 * ow;
  out.height = height + 2 * ow;
  out.letters = true;
  out.tinted = true;
  out.id = (uint64_t{1} << 62) + ++lettersMade_;
  out.glyphs.clear();
  for (int pass = outlined ? 0 : 1; pass < 2; ++pass)
    for (const Placed& p : placed) {
      const GlyphImage& g = pass == 0 ? *p.ring : *p.fill;
      if (g.page < 0) continue;
      out.glyphs.push_back({g.page, {g.x, g.y, g.w, g.h}, ow + p.pen - minX + g.left, ow - minY + g.top, pass == 0});
    }
  return true;
}

bool TextCache::MakeLettersAhead(std::chrono::steady_clock::time_point deadline) {
  static constexpr std::string_view kFigures = "0123456789./-+%x ";
  while (!ahead_.empty() && std::chrono::steady_clock::now() < deadline) {
    const FigureLook look = ahead_.back();
    const uint64_t fontKey = FontKey(look.pixelSize, look.bold);
    TTF_Font* font = Font(look.pixelSize, look.bold);
    if (!font) {
      ahead_.clear();
      break;
    }
    // A letter at a time, so a step stays short; the look is done once all are made.
    bool done = true;
    for (char c : kFigures) {
      const auto cp = static_cast<uint32_t>(c);
      if (glyphs_.Has(fontKey, cp) && (look.ow == 0 || glyphs_.Has(fontKey, cp, look.ow, look.opacity))) continue;
      // One that cannot be made ends the look (it would be tried again and again).
      done = !glyphs_.Fill(font, fontKey, cp) || (look.ow > 0 && !glyphs_.Ring(font, fontKey, cp, look.ow, look.opacity));
      break;
    }
    if (done) ahead_.pop_back();
  }
  return !ahead_.empty();
}

TextTexture TextCache::Make(const TextRequest& r) {
  TextTexture out;
  TTF_Font* font = Font(r.pixelSize, r.bold);
  if (!font) return out;
  if (letters_ && HasFigure(*r.text) && MakeLetters(r, font, out)) return out;  // else untouched
  TTF_SetFontWrappedAlign(font, WrapAlign(r.align));
  const SDL_Color white{255, 255, 255, 255};
  const bool outlined = r.outline.a > 0;
  // A wrapped text is as wide as its wrap width, however short its line: a text of one line
  // that fits is made at its own width (the caller aligns it in its box), most of the pixels
  // (and of the outline's work) fewer.
  int wrap = std::max(0, r.wrapWidth);
  if (wrap > 0 && r.text->find_first_of("\r\n") == std::string::npos) {
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, r.text->c_str(), &w, &h) == 0 && w <= wrap) wrap = 0;
  }
  SurfacePtr result(TTF_RenderUTF8_Blended_Wrapped(font, r.text->c_str(), white, static_cast<Uint32>(wrap)));
  if (!result) return out;
  bool coloured = false;  // the colours are in the pixels (else white, tinted when drawn)
  if (outlined)
    if (SurfacePtr composed = Outlined(result.get(), OutlineWidth(r.pixelSize), r.fill, r.outline)) {
      result = std::move(composed);
      coloured = true;
    }
  out.texture = Texture(SDL_CreateTextureFromSurface(renderer_, result.get()));
  out.width = result->w;
  out.height = result->h;
  out.tinted = !coloured;
  out.id = out.texture.id();
  if (out.texture) {
    SDL_SetTextureBlendMode(out.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(out.texture.get(), software_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  }
  return out;
}

const TextTexture* TextCache::Get(const TextRequest& r, Need need) {
  if (!r.text || r.text->empty() || r.pixelSize <= 0) return nullptr;
  std::string look = LookKey(r);
  std::string key = look + '\x1f' + std::to_string(r.pixelSize) + "w" + std::to_string(r.wrapWidth);
  if (auto it = index_.find(key); it != index_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second);
    lru_.front().frame = frame_;
    return lru_.front().tex.drawable() ? &lru_.front().tex : nullptr;
  }
  // A line of letters all made already is only laid out: it never waits.
  if (need != Need::Now && budgetMs_ > 0 && spentMs_ >= budgetMs_ && !LettersReady(r)) {
    if (auto standIn = Nearest(r, look, 0.5f, 2); standIn != lru_.end()) {
      lru_.splice(lru_.begin(), lru_, standIn);
      standIn->frame = frame_;
      return &standIn->tex;
    }
    if (need == Need::OrLater) return nullptr;
  }
  const auto start = SDL_GetPerformanceCounter();
  TextTexture tex = Make(r);
  spentMs_ += 1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - start) / static_cast<double>(SDL_GetPerformanceFrequency());
  ++made_;
  // A text that cannot be drawn is kept too (without a texture), so it is not retried a frame.
  if (!tex.drawable() && !fontMissingReported_ && badTextReported_.size() < 64 && badTextReported_.insert(*r.text).second)
    Log::Warning("text '" + r.text->substr(0, 40) + "' cannot be drawn: " + TTF_GetError());
  while (lru_.size() >= maxEntries_) {
    // A line of letters goes first, the least used: it is laid out again for next to nothing,
    // where a whole text would be rendered again (a dialog's, made ahead).
    auto victim = lru_.end();
    for (auto it = lru_.rbegin(); it != lru_.rend() && it->frame != frame_; ++it)
      if (it->tex.letters) {
        victim = std::prev(it.base());
        break;
      }
    if (victim == lru_.end() && lru_.back().frame != frame_) victim = std::prev(lru_.end());
    if (victim == lru_.end()) break;
    Forget(victim);
  }
  tex.pixelSize = r.pixelSize;
  lru_.push_front({key, look, r.wrapWidth, std::move(tex), frame_});
  index_[key] = lru_.begin();
  byLook_.emplace(std::move(look), lru_.begin());
  return lru_.front().tex.drawable() ? &lru_.front().tex : nullptr;
}

}  // namespace tr::sdl
