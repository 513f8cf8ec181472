#include "platform/sdl/MessageBox.h"

#include <SDL.h>

#include "platform/sdl/SdlSystem.h"

namespace tr::sdl {

bool ShowMessageBox(const std::string& title, const std::string& text) {
  auto system = SdlSystem::Acquire();
  if (!system || system->headless()) return false;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace tr::sdl
