// Textures that pictures are added to one at a time: skyline packing on square pages (each
// picture as high up as it fits, so pictures of mixed heights leave few gaps), a new page when one
// is full. On the software renderer pages are half the side (a quarter of the memory): nothing
// is batched there, so fewer, larger pages would only hold more empty pixels. Each picture is uploaded as it is placed, so no whole sheet is ever held in
// memory besides the textures themselves.
#pragma once
#include <vector>

#include "platform/sdl/Pixmap.h"
#include "platform/sdl/SdlHandles.h"

namespace tr::sdl {

struct PagePlace {
  int page = -1;
  int x = 0, y = 0;  // top left of the picture inside its page (past the extruded border)
};

class AtlasPages {
 public:
  AtlasPages(SDL_Renderer* renderer, int pageSide, SDL_BlendMode blend);
  // Places `p` with its edge pixels repeated around it (filtering at the edge samples the
  // picture itself, never a neighbour) and uploads it. page = -1 when no texture can be made.
  PagePlace Add(const Pixmap& p);
  const Texture& texture(int page) const { return pages_[static_cast<size_t>(page)].texture; }
  int width(int page) const { return pages_[static_cast<size_t>(page)].w; }
  int height(int page) const { return pages_[static_cast<size_t>(page)].h; }
  int count() const { return static_cast<int>(pages_.size()); }
  size_t pixels() const;  // texture pixels held

 private:
  // The lowest free row under each span of columns, left to right, covering the page's width.
  struct Span {
    int x, y, w;
  };
  struct Page {
    Texture texture;
    int w, h;
    std::vector<Span> skyline;
  };
  bool Fit(Page& page, int w, int h, int* x, int* y);
  bool NewPage(int w, int h);

  SDL_Renderer* renderer_;
  int side_;
  SDL_BlendMode blend_;
  SDL_ScaleMode scale_;
  std::vector<Page> pages_;
  std::vector<uint32_t> upload_;  // one picture in the texture's format, reused
};

}  // namespace tr::sdl
