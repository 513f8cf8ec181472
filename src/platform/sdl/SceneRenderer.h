// Draws the scene tree on an SDL_Renderer: the one renderer behind both the window and the
// offscreen screenshots.
//
// Order: depth first from the canvas root in child order, a node's own Image and Text before its
// children (so children lie on top); inactive nodes and their subtrees are skipped, a disabled
// Image or Text only hides itself. Every picture is a textured quad (or a 3 x 3 grid for 9-slice
// pictures) through SDL_RenderGeometry, placed by the node's full world matrix projected
// orthographically, so any rotation, a mirror (180 degrees about y) and scale all work.
//
// A frame is first listed as draw items (one picture or text each: texture, vertices, screen
// bounds, a hash of all of it), then drawn. What did not change since the last frame is kept
// composed in one opaque texture (see DrawCache.h), so a frame costs one copy plus what moves.
//
// A node's items are kept from one frame to the next with what shaped them (its world matrix,
// size and pivot; the picture's name, colour, fit and pressed shade; the text's texture, size,
// alignment and colour; the letterbox): while all of that reads the same, the kept items go into
// the list again as they were, unprojected and unhashed. The atlas never moves a picture it has
// placed, and a text's texture is asked of the text cache every frame (so it is kept alive), so
// what was kept still samples the same pixels. Not on the software renderer while it bakes or
// flattens: those copies depend on what was drawn before, not on the node alone.
//
// Where the output is not 9:16, an upright picture whose edge lies on the canvas's edge carries on
// beyond it to the output's edge, stretched from its outermost row or column of pixels: the
// background (a sky, the hills, a dialog's dimming) fills the bars while the canvas keeps its 9:16
// place. Only pictures reach there, drawn after the frame: nothing of the canvas spills.
//
// On SDL's software renderer (headless screenshots, windows without a GPU) opaque parts are
// copied without blending, and a picture unturned or turned by a quarter, drawn at the same pixel
// size, tint, mirror and turn again within a second, is from then on drawn from a copy made so (one
// plain unscaled blit instead of up to nine scaled or tinted ones, or a turned one's triangles).
#pragma once
#include <array>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include <SDL.h>

#include "platform/Frontend.h"
#include "platform/Resources.h"
#include "platform/sdl/Atlas.h"
#include "platform/sdl/DrawCache.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/SdlSystem.h"
#include "platform/sdl/TextCache.h"

namespace tr {
class Component;
class Image;
class Text;
}  // namespace tr

namespace tr::sdl {

// The colour of the bars around the canvas when the output is not 9:16.
constexpr SDL_Color kBarColour{38, 27, 22, 255};
// A button pressed within this many frames is drawn darker.
constexpr uint64_t kPressedFrames = 6;
// Baked pictures (software renderer): the largest side, the pixel budget, and how many renders
// an unused one is kept.
constexpr int kMaxBakedSide = 1024;
constexpr size_t kMaxBakedPixels = 4u << 20;
constexpr uint64_t kBakedLifetime = 120;
constexpr uint64_t kBakeAgainWithin = 60;
// The largest item drawn from a flattened copy (see Flatten): a large picture (a sky, a
// panel) would hold its size in memory again, and is mostly drawn once into the composed scene.
constexpr size_t kMaxFlatPixels = 256 * 256;

class SceneRenderer : public Renderer {
 public:
  // `renderer` is not owned and must outlive this object. The atlas is made ready here, from
  // the manifest of `resources` as it is now (its pictures are painted when first drawn).
  SceneRenderer(std::shared_ptr<SdlSystem> system, SDL_Renderer* renderer, const Resources& resources,
                const FontPaths& fonts = {});
  ~SceneRenderer() override;

  // Draws into the renderer's current target (the window, the offscreen surface, or a texture
  // set as target), fitted to its size.
  void Render(Node* root) override;
  // Reads back what the last Render drew (before it is presented).
  bool SavePng(const std::filesystem::path& file) override;
  // Paints the node's picture at the level, and makes its text at the size, that drawing it on
  // this output would (baked software copies are left to the frames that draw it).
  void Prepare(Node& node) override;
  void PreparePicture(std::string_view sprite) override;

  // Off: every frame is drawn item by item (the reference the cache must match pixel for pixel).
  void SetCaching(bool on) { caching_ = on; }
  const DrawCacheStats& cacheStats() const { return cache_.stats(); }
  // Off: tinted and scaled items go to SDL as they are (software renderer; the reference the
  // flattened copies must look like, give or take the rounding of a blend).
  void SetFlattening(bool on) { flattening_ = on; }
  // Off: no baked copies (software renderer); pictures are drawn from the atlas as they are.
  void SetBaking(bool on) { baking_ = on; }
  // Off: every node's items are made anew each frame (the reference the kept ones must match).
  // On by default; it takes effect only where baking and flattening are off or do not apply.
  void SetRetaining(bool on) { retaining_ = on; }
  // Items of the last Render that were kept from the frame before.
  size_t retainedItems() const { return retained_; }
  // On: an item is sent with the latest earlier one of its texture when nothing sent between
  // them overlaps it (pixels that no two share are the same whichever is drawn first), so a
  // frame is fewer draw calls. On by default on a GPU; the software renderer takes it only
  // with flattening off (its copies are laid item by item).
  void SetBatching(bool on) { batching_ = on; }

  Letterbox letterbox() const { return box_; }
  // The output's pixels at each side that the canvas keeps clear of (a phone's notch); the bars
  // there are filled as any bar is.
  void SetSafeArea(Insets safe) { safe_ = safe; }
  Insets safeArea() const { return safe_; }
  Atlas& atlas() { return atlas_; }
  const TextCache& texts() const { return texts_; }
  TextCache& texts() { return texts_; }
  SDL_Renderer* sdl() const { return renderer_; }
  // Quads and geometry calls of the last Render (for benchmarks and tests).
  size_t quadCount() const { return quads_; }
  size_t drawCalls() const { return calls_; }

 private:
  // A node's items of the last frame and what shaped them (see the top of this file). Each part
  // (the picture, the text) is a run of items, vertices and indices in last_ (in list_ once this
  // frame has drawn it).
  struct KeptPart {
    uint32_t firstItem = 0, items = 0, firstVertex = 0, vertices = 0, firstIndex = 0, indices = 0, quads = 0;
    bool valid = false;
  };
  struct Kept {
    uint64_t serial = 0;  // of the node; 0: a free record
    uint64_t render = 0;  // the render that last drew the node (its parts lie in that list)
    Affine world;
    Vec2 size, pivot;
    std::string sprite;
    const Picture* picture = nullptr;  // Find(sprite)
    Color colour;
    bool preserveAspect = false, pressed = false;
    float x0 = 0, y0 = 0, w = 0, h = 0;  // the picture's rectangle and colour (for its bleed)
    SDL_Color drawn{};
    KeptPart image;
    uint64_t textTexture = 0;  // its id
    float fontSize = 0;
    TextAlign align = TextAlign::Center;
    Color textColour;
    KeptPart text;
  };
  // The node's record, made now if it has none.
  Kept& KeptFor(uint64_t serial);
  // The table of records made again at `size` slots (a power of two), after records not drawn in
  // the last frame are freed.
  void IndexKept(size_t size);
  // The part's kept items appended to the list again (under this frame's ids). Parts that lie
  // one after another in last_ and keep their ids are appended together, as one run, when the
  // next item that is not theirs comes (FlushRun): a still screen is a few copies, not one a part.
  void Replay(KeptPart& part);
  void FlushRun();
  // Last frame's vertices and indices (from `vertex` and `index` on) appended to the list, the
  // indices moved to where the vertices now lie; returns how far the indices moved (for the
  // items' first index).
  int AppendKept(uint32_t vertex, uint32_t vertices, uint32_t index, uint32_t indices);
  struct Run {
    uint32_t item = 0, vertex = 0, index = 0;  // where it starts in last_
    uint32_t items = 0, vertices = 0, indices = 0;
  };
  Run run_;
  // The part as the items, vertices and indices from these on.
  void Keep(KeptPart& part, size_t firstItem, size_t firstVertex, size_t firstIndex, size_t quads);

  // What a component is to the renderer, by its dynamic type: the casts made once per type, not
  // three per component per frame.
  enum class Kind : uint8_t { Other, Image, Text, Button };
  Kind KindOf(const Component* component);

  void DrawNode(Node* node, const Affine& world);
  // `kept` (null: nothing is kept) with `sameShape`: its world matrix, size and pivot are this
  // frame's.
  void DrawImage(Node* node, const Image& image, const Affine& world, bool pressed, Kept* kept = nullptr, bool sameShape = false);
  // The picture over local [x0, x0 + w] x [y0, y0 + h]. With `opaqueParts`, opaque parts come
  // from the atlas's unblended copy. `density` (pixels per unit along x and y) picks the level
  // when given, else the world matrix does.
  void DrawPicture(const Picture& pic, const Affine& world, float x0, float y0, float w, float h, SDL_Color colour,
                   bool opaqueParts, Vec2 density = {});
  // Software renderer only: draws the picture as one unscaled copy of itself made at this pixel
  // size (a stretched or 9-slice picture otherwise costs several scaled blits). False when it
  // does not apply (rotated, mirrored, changing size, already cheap).
  bool DrawBaked(const Picture& pic, const Affine& world, float x0, float y0, float w, float h, SDL_Color colour);
  // A quarter turn of a picture on the screen, as baked: None, or 1 + (its x axis runs up) +
  // 2 * (its rows run from right to left).
  enum class Turn : uint8_t { None = 0 };
  // `kept` comes back as the copy's pixels that are not fully transparent, within W x H (the
  // screen's pixels, turned or not): the copy holds only those (blending a clear margin costs as
  // much as a visible pixel).
  Texture Bake(const Picture& pic, float w, float h, int W, int H, Vec2 density, SDL_Color colour, bool mirrored,
               Turn turn, SDL_Rect& kept);
  // The PW x PH pixels of an upright picture put as the turn lays them on the screen (PH x PW).
  static void Turned(std::vector<Uint32>& pixels, int PW, int PH, Turn turn);
  // A texture of `part` of the pixels (rows `width` long).
  Texture FromPixels(const std::vector<Uint32>& pixels, int width, const SDL_Rect& part);
  // Software renderer: an item that is one upright quad SDL would copy tinted or scaled is
  // drawn instead from a copy of its pixels made so without blending (SDL blends a plain
  // unscaled copy several times faster than a tinted or scaled one): the item is pointed at the
  // copy, kept among flats_ while it is drawn frame after frame, or made into `once` to be
  // dropped once drawn. Done the same whichever way a frame is drawn, so a cached frame stays
  // the same as a direct one.
  void Flatten(DrawItem& item, Texture* once);
  // Makes `flat`: `src` of `texture` scaled to W x H and tinted, without blending.
  bool Flatten(Texture& flat, SDL_Texture* texture, const SDL_Rect& src, int W, int H, SDL_Color colour);
  void EvictBaked();
  void DrawText(Node* node, const Text& text, const Affine& world, Kept* kept = nullptr, bool sameShape = false);
  // Keeps the picture's edges that lie on the canvas's edge, for DrawBleeds.
  void NoteBleed(const Picture& pic, const Affine& world, float x0, float y0, float w, float h, SDL_Color colour);
  // The kept edges stretched out to the output's edges (the bars), in the order they were drawn.
  void DrawBleeds(int width, int height);
  // Whole pixels: Move shifts the grid so its first corner is on one (crisp text), Each rounds
  // every vertex (seamless cells).
  enum class Snap { None, Move, Each };
  // An n x n grid of vertices (n = 2: a quad; n = 4: a 9-slice picture) in local units, with
  // texture coordinates 0..1, as one draw item of `texture`.
  void Grid(const Texture& texture, int n, const Affine& world, const float* x, const float* y, const float* u,
            const float* v, SDL_Color colour, Snap snap = Snap::None, bool skipCentre = false);
  // A line of letters from the glyph atlas, its box's top left at local (left, top): the
  // outline's rings in `ring`, then the letters in `fill`.
  void Letters(const TextTexture& line, const Affine& world, float left, float top, float texelsPerUnit, SDL_Color fill,
               SDL_Color ring, Snap snap);
  SDL_FPoint Project(const Affine& world, float x, float y) const;
  // With Snap::Move, how far local (x, y) is moved to put it on a whole pixel; else none.
  SDL_FPoint MoveToPixel(const Affine& world, float x, float y, Snap snap) const;
  // Sends the items [first, last) of the list to the renderer's current target, in order,
  // consecutive items of one texture in one call. Flattened (see Flatten): not at all (a baked
  // picture's own parts), with copies kept (what moves over the composed scene, drawn every
  // frame), or with copies dropped once drawn (the composed scene, drawn once; a frame drawn
  // item by item): a copy of every tinted text and panel of a screen would hold a megabyte.
  enum class Flattening { None, Kept, Once };
  void Submit(size_t first, size_t last, const std::vector<size_t>* only = nullptr, Flattening flattening = Flattening::None);

  std::shared_ptr<SdlSystem> system_;
  SDL_Renderer* renderer_;
  Atlas atlas_;
  TextCache texts_;
  Letterbox box_;
  Insets safe_;
  uint64_t frame_ = 0;
  bool software_ = false;  // opaque parts are then copied without blending
  bool preparing_ = false;  // in Prepare: nothing is baked
  bool caching_ = true;
  bool flattening_ = true;
  bool baking_ = true;
  bool retaining_ = true;
  bool retain_ = false;  // this frame keeps and replays items
  bool batching_ = true;  // off by default on the software renderer
  // Submit's batches when items are gathered by texture: each batch's texture and the pixels its
  // items cover, each item's batch, and the items in the order they are sent.
  struct Batch {
    SDL_Texture* texture;
    SDL_Rect bounds;
    size_t start;
  };
  std::vector<Batch> batches_;
  std::vector<uint32_t> batchOf_;
  std::vector<size_t> batchOrder_;
  std::vector<SDL_Vertex> submitVertices_;
  void SubmitBatched(size_t first, size_t last, const std::vector<size_t>* only);
  Uint32 outputFormat_ = SDL_PIXELFORMAT_ARGB8888;  // of the cache texture
  SDL_Rect clip_{};
  uint64_t renders_ = 0;
  struct BakeKey {
    const Picture* picture;
    int w, h;
    uint32_t tint;  // RGBA
    bool mirrored;
    Turn turn;
    bool operator==(const BakeKey&) const = default;
  };
  struct BakeHash {
    size_t operator()(const BakeKey& k) const {
      return std::hash<const void*>()(k.picture) ^ (static_cast<size_t>(k.w) * 73856093u) ^ (static_cast<size_t>(k.h) * 19349663u) ^
             (static_cast<size_t>(k.tint) * 83492791u) ^ (k.mirrored ? 0x9e3779b9u : 0u) ^
             (static_cast<size_t>(k.turn) << 40);
    }
  };
  struct Baked {
    Texture texture;
    SDL_Rect part{};  // where the texture lies within the picture's W x H pixels
    uint64_t lastUsed = 0;
    size_t pixels = 0;
  };
  std::unordered_map<BakeKey, Baked, BakeHash> baked_;
  std::deque<Baked> scratch_;  // copies for the frame being drawn only
  struct FlatKey {
    uint64_t source;  // texture id
    int x, y, sw, sh, w, h;
    uint32_t tint;  // RGBA
    bool operator==(const FlatKey&) const = default;
  };
  struct FlatHash {
    size_t operator()(const FlatKey& k) const {
      return std::hash<uint64_t>()(k.source) ^ (static_cast<size_t>(k.w) * 73856093u) ^ (static_cast<size_t>(k.h) * 19349663u) ^
             (static_cast<size_t>(k.tint) * 83492791u) ^ (static_cast<size_t>(k.x) << 20) ^ (static_cast<size_t>(k.y) << 40) ^
             (static_cast<size_t>(k.sw) * 2654435761u) ^ (static_cast<size_t>(k.sh) << 50);
    }
  };
  struct Flat {
    Texture texture;
    uint64_t lastUsed = 0;
  };
  std::unordered_map<FlatKey, Flat, FlatHash> flats_;
  struct Bleed {
    const Picture* picture;
    float density;               // pixels per picture unit (the level drawn)
    SDL_FRect rect;              // on the output
    SDL_Color colour;
  };
  std::vector<Bleed> bleeds_;
  std::vector<SDL_Vertex> bleedVertices_;
  size_t bakedPixels_ = 0;
  DrawList list_, last_;  // this frame's items; the last frame's (where kept parts lie)
  // Records of the nodes drawn lately (a record keeps its place while its node is drawn), and
  // an open-addressed table of them by serial (record + 1; 0: empty).
  std::vector<Kept> kept_;
  std::vector<uint32_t> keptFree_, keptTable_;
  size_t keptLive_ = 0;
  Letterbox keptBox_;
  size_t retained_ = 0;
  std::array<std::pair<const std::type_info*, Kind>, 64> kinds_{};  // by the type's address
  DrawCache cache_;
  std::vector<int> submitIndices_;
  // The id of the next item: the node being drawn, and which of its parts (the cache follows an
  // item from frame to frame by it).
  uint64_t NextId() { return drawId_ ? drawId_ + static_cast<uint64_t>(part_++ & 15) : 0; }
  uint64_t drawId_ = 0;
  int part_ = 0;
  size_t quads_ = 0, calls_ = 0;
};

}  // namespace tr::sdl
