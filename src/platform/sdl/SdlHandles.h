// Owning handles of SDL objects: each frees its object when it goes, so no path (an early return,
// a failed step half way) forgets one or frees one twice.
//
//   SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(...));   // null stays null
//   Texture t(SDL_CreateTexture(...));                    // t.id(): unique for the program's life
#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <memory>

namespace tr::sdl {

struct SdlDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
  void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
  void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

using SurfacePtr = std::unique_ptr<SDL_Surface, SdlDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, SdlDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, SdlDeleter>;

// A texture and a number that no other texture of this run has: a freed texture's address can
// come back for a new one, its id does not (the render cache tells contents apart by it).
class Texture {
 public:
  Texture() = default;
  explicit Texture(SDL_Texture* t) : handle_(t), id_(t ? NextId() : 0) {}
  SDL_Texture* get() const { return handle_.get(); }
  explicit operator bool() const { return handle_ != nullptr; }
  uint64_t id() const { return id_; }

 private:
  static uint64_t NextId() {
    static uint64_t next = 0;
    return ++next;
  }
  std::unique_ptr<SDL_Texture, SdlDeleter> handle_;
  uint64_t id_ = 0;
};

}  // namespace tr::sdl
