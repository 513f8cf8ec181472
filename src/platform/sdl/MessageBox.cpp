#include "platform/sdl/MessageBox.h"

#include <SDL.h>

#include "platform/sdl/SdlSystem.h"

namespace tr::sdl {

bool ShowMessageBox(const std::string& title, const std::string& text) {
  // SDL would turn SIGTERM and SIGINT into a quit event that the box never reads, and the
  // process would stand there: without SDL's handlers they end it, as they end any program.
  // (Only where SDL starts here: a running game keeps its own handling.)
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  auto system = SdlSystem::Acquire();
  if (!system || system->headless()) return false;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) == 0;
}

}  // namespace tr::sdl
