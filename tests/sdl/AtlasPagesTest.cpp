// Pictures added to the atlas pages never overlap, stay inside their page (with the border
// they are given) and fill a page well before a new one is made.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/sdl/AtlasPages.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/SdlSystem.h"

namespace tr::sdl {
namespace {

TEST(AtlasPagesTest, MixedPicturesPackTightlyWithoutOverlapping) {
  auto system = SdlSystem::Acquire();
  ASSERT_NE(system, nullptr);
  SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888));
  RendererPtr renderer(SDL_CreateSoftwareRenderer(surface.get()));
  ASSERT_NE(renderer, nullptr);
  AtlasPages pages(renderer.get(), 512, SDL_BLENDMODE_BLEND);  // 256 on the software renderer
  struct Placed {
    int page;
    SDL_Rect r;  // with the border
  };
  std::vector<Placed> placed;
  std::mt19937 random(3);
  long area = 0;
  // The sizes pictures come in: tall bars, squares of the levels, wide labels, specks.
  for (int i = 0; i < 300; ++i) {
    const int kind = i % 4;
    const int w = kind == 0 ? 8 + static_cast<int>(random() % 12) : kind == 1 ? 16 << (random() % 3) : 20 + static_cast<int>(random() % 60);
    const int h = kind == 0 ? 60 + static_cast<int>(random() % 120) : kind == 1 ? w : kind == 2 ? 10 + static_cast<int>(random() % 20) : 4;
    Pixmap p(w, h);
    const PagePlace at = pages.Add(p);
    ASSERT_GE(at.page, 0);
    placed.push_back({at.page, {at.x - 1, at.y - 1, w + 2, h + 2}});
    area += static_cast<long>(w + 2) * (h + 2);
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    const SDL_Rect& a = placed[i].r;
    ASSERT_GE(a.x, 0);
    ASSERT_GE(a.y, 0);
    ASSERT_LE(a.x + a.w, pages.width(placed[i].page));
    ASSERT_LE(a.y + a.h, pages.height(placed[i].page));
    for (size_t j = 0; j < i; ++j)
      if (placed[j].page == placed[i].page) {
        ASSERT_FALSE(SDL_HasIntersection(&a, &placed[j].r)) << i << " and " << j;
      }
  }
  // All pages but the last are full up to a few gaps.
  const long full = static_cast<long>(pages.count() - 1) * pages.width(0) * pages.height(0);
  EXPECT_GT(area, full * 8 / 10) << pages.count() << " pages for " << area << " pixels";
}

}  // namespace
}  // namespace tr::sdl
