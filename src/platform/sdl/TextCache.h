// Text textures made with SDL_ttf (DejaVu Sans, regular and bold), kept by (text, pixel size,
// weight, alignment, wrap width, outline) in a bounded least-recently-used cache. Text without an
// outline is rendered white and tinted when drawn, so a colour change costs nothing; outlined
// text has both colours baked in.
#pragma once
#include <chrono>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Math.h"
#include "platform/UI.h"
#include "platform/sdl/GlyphAtlas.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/SdlSystem.h"

namespace tr::sdl {

struct TextRequest {
  const std::string* text = nullptr;
  int pixelSize = 16;
  bool bold = false;
  TextAlign align = TextAlign::Center;
  int wrapWidth = 0;  // pixels; 0 breaks at newlines only
  Color fill;         // used only with an outline
  Color outline{0, 0, 0, 0};
};

// A letter of a line drawn from the glyph atlas: its place in its page, and its top left in the
// line's box (pixels at the size it was made at).
struct GlyphQuad {
  int page = 0;
  SDL_Rect src{};
  int x = 0, y = 0;
  bool ring = false;  // the outline's (drawn in the outline colour), else the letter's
};

struct TextTexture {
  Texture texture;
  int width = 0, height = 0;
  int pixelSize = 0;  // the size it was made at
  bool tinted = true;  // white: multiply by the text colour when drawing
  // Or a line of letters from the glyph atlas (no texture of its own): the outline's rings
  // first, then the letters, every one tinted.
  bool letters = false;
  std::vector<GlyphQuad> glyphs;
  uint64_t id = 0;  // what it is drawn from: the texture's id, or the line's own
  bool drawable() const { return texture || letters; }
};

class TextCache {
 public:
  // Fonts kept open (one per size and weight); the milliseconds a GPU frame may spend making
  // texts before those that may wait do.
  static constexpr size_t kMaxFonts = 24;
  static constexpr double kMakeBudgetMs = 3;
  TextCache(SDL_Renderer* renderer, FontPaths fonts, size_t maxEntries = 256);
  ~TextCache();
  // Texts asked for from here on are kept at least until the next call, past the size bound if
  // need be: a frame's draw list points at them until it is drawn.
  // An overfull glyph atlas is emptied here, never within a frame.
  void BeginFrame();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // How much a text asked for may wait to be made. Once the frame has spent its budget on making
  // texts (SetMakeBudget), a text not made yet that may wait comes from one of the same text and
  // look made at another size (up to twice or half its own) when there is one, and is made in a
  // later frame; one that may be left out (a text in motion: a dialog's as it pops in) is not
  // drawn at all this frame when there is none. A moment that brings many new texts at once
  // spreads them over a few frames instead of stopping the game for all of them.
  enum class Need { Now, StandIn, OrLater };
  // Null when the text cannot be drawn (no font, bad UTF-8: said once in the log), or waits.
  const TextTexture* Get(const TextRequest& request, Need need = Need::Now);
  // A texture already made of the same text and look at a size from `minRatio` (at most 1) to
  // `maxRatio` times the request's (the nearest to it), with its lines broken as the request's
  // would be; null when there is none. For a text in motion: drawn no larger than it was made,
  // it needs no texture of its own.
  const TextTexture* FindLarger(const TextRequest& request, float maxRatio, float minRatio = 1);
  // Milliseconds of text making a frame may take before texts that may wait do (0: no bound,
  // the software renderer's: every text is made as it is asked for).
  void SetMakeBudget(double ms) { budgetMs_ = ms; }
  // On (the default on a GPU): a text of one line with a figure in it is drawn letter by letter
  // from the glyph atlas, so a new value of letters already made costs no rendering. Off (the
  // software renderer's default, where the screenshots come from): every text is one texture.
  // Between frames: the texts made the other way are let go.
  void SetLetters(bool on) {
    if (on != letters_) Clear();
    letters_ = on;
  }
  // A line with a figure in it (a health bar's, a hit's) is followed by others of its look and
  // size: the digits and the signs that go with them are made ahead for it, between frames,
  // until `deadline`. Returns whether any are still to be made.
  bool MakeLettersAhead(std::chrono::steady_clock::time_point deadline);
  bool lettersAheadPending() const { return !ahead_.empty(); }
  size_t lettersInAtlas() const { return glyphs_.letters(); }
  const Texture& GlyphPage(int page) const { return glyphs_.page(page); }
  int GlyphPageWidth(int page) const { return glyphs_.pageWidth(page); }
  int GlyphPageHeight(int page) const { return glyphs_.pageHeight(page); }
  size_t size() const { return lru_.size(); }
  uint64_t made() const { return made_; }  // texts rendered so far (every miss)
  void Clear();

  // Pixel sizes are rounded to a few steps, so a scaling text does not make a texture a frame.
  static int QuantiseSize(float pixels);

 private:
  struct Entry {
    std::string key, look;  // the whole request; the text and its look without size and wrap
    int wrapWidth = 0;
    TextTexture tex;
    uint64_t frame = 0;  // last asked for in this frame
  };
  TTF_Font* Font(int size, bool bold);
  // The entry of the same text and look made nearest the request's size, between `below` and
  // `above` times it, with its lines broken as the request's would be; lru_.end() if none.
  std::list<Entry>::iterator Nearest(const TextRequest& request, const std::string& look, float below, float above);
  TextTexture Make(const TextRequest& r);
  // The request as a line of letters; false when it is not one line that fits its wrap width,
  // or a letter cannot be had (it is then made as one texture).
  bool MakeLetters(const TextRequest& r, TTF_Font* font, TextTexture& out);
  // Whether every letter (and ring) of the request is in the glyph atlas already.
  bool LettersReady(const TextRequest& r) const;

  SDL_Renderer* renderer_;
  FontPaths fonts_;
  size_t maxEntries_;
  std::list<Entry> lru_;  // most recent first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::unordered_multimap<std::string, std::list<Entry>::iterator> byLook_;
  void Forget(std::list<Entry>::iterator it);
  struct FontEntry {
    FontPtr font;
    uint64_t lastUse;
  };
  std::unordered_map<uint64_t, FontEntry> fonts_open_;
  GlyphAtlas glyphs_;
  struct FigureLook {
    int pixelSize;
    bool bold;
    int ow;
    uint8_t opacity;
  };
  std::vector<FigureLook> ahead_;
  std::unordered_set<uint64_t> aheadNoted_;
  bool letters_ = false;
  uint64_t lettersMade_ = 0;
  uint64_t clock_ = 0;
  uint64_t frame_ = 0;
  uint64_t made_ = 0;
  double budgetMs_ = 0, spentMs_ = 0;
  bool software_ = false;
  bool fontMissingReported_ = false;
  std::unordered_set<std::string> badTextReported_;
};

}  // namespace tr::sdl
