// PNG bytes of a surface, made in memory: the file is then written by code that checks every
// write and the close (SDL_image's own file writer ignores a failed close, so a full disk gave a
// truncated picture and success).
#pragma once
#include <string>

struct SDL_Surface;

namespace tr::sdl {

// False (SDL_GetError says why) when the surface cannot be encoded.
bool EncodePng(SDL_Surface* surface, std::string* png);

}  // namespace tr::sdl
