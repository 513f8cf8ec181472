// The render cache's plan, item by item: what it keeps in its texture is drawn below everything
// that moves, so an item may be kept only while nothing moving that is drawn before it overlaps
// it. A plan that ignored the overlap would still pass a scene where nothing moves under a still
// picture; these frames put a moving item under one, and under a kept one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/DrawCache.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/SdlSystem.h"

namespace tr::sdl {
namespace {

struct Piece {
  const char* name;
  SDL_Rect bounds;
  bool moves;  // a new hash every frame
};

DrawList Frame(const std::vector<Piece>& pieces, int frame) {
  DrawList list;
  for (size_t i = 0; i < pieces.size(); ++i) {
    DrawItem item;
    item.bounds = pieces[i].bounds;
    item.hash = (static_cast<uint64_t>(i) + 1) * 1000003u + (pieces[i].moves ? static_cast<uint64_t>(frame) * 7919u : 0u);
    list.items.push_back(item);
  }
  return list;
}

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) { return SDL_HasIntersection(&a, &b) == SDL_TRUE; }

// What the plan draws from the texture lies below everything live: wrong where a live item drawn
// before a kept one overlaps it. Empty when the frame is right.
std::string Misorder(const DrawCache& cache, DrawCache::Mode mode, const std::vector<Piece>& pieces) {
  if (mode == DrawCache::Mode::Direct) return "";
  for (size_t s : cache.staticItems())
    for (size_t l : cache.liveItems())
      if (l < s && Overlap(pieces[l].bounds, pieces[s].bounds))
        return std::string(pieces[s].name) + " is kept below " + pieces[l].name + ", which is drawn before it and overlaps it";
  return "";
}

bool Kept(const DrawCache& cache, size_t item) {
  for (size_t s : cache.staticItems())
    if (s == item) return true;
  return false;
}

class DrawCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system_ = SdlSystem::Acquire();
    ASSERT_NE(system_, nullptr);
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888));
    renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    ASSERT_NE(renderer_, nullptr);
  }
  // Plans `frames` frames of the scene as the renderer does (making the texture when asked to
  // compose); every frame must keep the order. The last frame's mode.
  DrawCache::Mode Play(DrawCache& cache, const std::vector<Piece>& pieces, int from, int frames) {
    DrawCache::Mode mode = DrawCache::Mode::Direct;
    for (int f = from; f < from + frames; ++f) {
      mode = cache.Plan(Frame(pieces, f), kSide, kSide, SDL_Rect{0, 0, kSide, kSide});
      if (mode == DrawCache::Mode::Compose) cache.Target(renderer_.get(), kSide, kSide, SDL_PIXELFORMAT_ARGB8888);
      const std::string wrong = Misorder(cache, mode, pieces);
      EXPECT_EQ(wrong, "") << "frame " << f;
      if (!wrong.empty()) break;
    }
    return mode;
  }
  static constexpr int kSide = 100;
  std::shared_ptr<SdlSystem> system_;
  SurfacePtr surface_;
  RendererPtr renderer_;
};

TEST_F(DrawCacheTest, AStillItemOverAMovingOneIsNotKept) {
  const std::vector<Piece> pieces = {
      {"the backdrop", {0, 0, 100, 100}, false},
      {"a flying tile", {10, 10, 20, 20}, true},
      {"a tile over its path", {15, 15, 20, 20}, false},
      {"a tile away from it", {60, 60, 20, 20}, false},
  };
  DrawCache cache;
  Play(cache, pieces, 0, 30);
  EXPECT_TRUE(Kept(cache, 0)) << "what lies below everything stands still";
  EXPECT_FALSE(Kept(cache, 2)) << "drawn over what moves, it is drawn with it";
  EXPECT_TRUE(Kept(cache, 3)) << "what nothing moving overlaps is kept";
}

TEST_F(DrawCacheTest, AKeptItemGivesWayWhenWhatMovesComesUnderIt) {
  std::vector<Piece> pieces = {
      {"the backdrop", {0, 0, 100, 100}, false},
      {"a shot", {80, 80, 10, 10}, true},
      {"the boss", {40, 40, 30, 30}, false},
  };
  DrawCache cache;
  ASSERT_EQ(Play(cache, pieces, 0, 30), DrawCache::Mode::Hit) << "the still part is drawn from the texture";
  ASSERT_TRUE(Kept(cache, 2));
  // The shot flies under the boss: the boss, held in the texture, may no longer come from it,
  // as the texture lies below the shot.
  pieces[1].bounds = {50, 50, 10, 10};
  Play(cache, pieces, 30, 30);
  EXPECT_FALSE(Kept(cache, 2));
}

TEST_F(DrawCacheTest, AStillItemUnderAMovingOneIsKept) {
  const std::vector<Piece> pieces = {
      {"the board", {0, 0, 100, 100}, false},
      {"a tile", {20, 20, 30, 30}, false},
      {"a particle over it", {25, 25, 5, 5}, true},
  };
  DrawCache cache;
  Play(cache, pieces, 0, 30);
  EXPECT_TRUE(Kept(cache, 1)) << "what moves is drawn over the texture, in its order";
  EXPECT_FALSE(Kept(cache, 2));
}

}  // namespace
}  // namespace tr::sdl
