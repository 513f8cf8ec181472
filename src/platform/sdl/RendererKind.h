// Whether a renderer is SDL's software one: it filters, blends and stretches on the CPU, so the
// drawing code picks the cheaper ways there (nearest filtering, baked copies, whole-pixel cells).
#pragma once
#include <SDL.h>

namespace tr::sdl {

inline bool IsSoftwareRenderer(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

}  // namespace tr::sdl
