/*
 * Starts SDL's video, then SDL_ttf, when no live instance exists, and hands that instance to later
 * callers; its destructor stops both in reverse order.
 */
#include "platform/sdl/SdlSystem.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/Log.h"

namespace tr::sdl {

namespace {
std::mutex gMutex;
// Weak, so it keeps nothing running: after the last holder lets go, lock() gives null and the next
// Acquire starts afresh.
std::weak_ptr<SdlSystem> gShared;

bool HasDisplay() {
#if defined(__EMSCRIPTEN__)
  return true;  // the page's canvas
#endif
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  // A variable set to an empty string counts as unset.
  return (x && *x) || (w && *w);
}
}  // namespace

std::shared_ptr<SdlSystem> SdlSystem::Acquire() {
  std::lock_guard lock(gMutex);
  if (auto s = gShared.lock()) return s;
  // A user's SDL_VIDEODRIVER wins (a default-priority hint yields to the variable).
  if (!HasDisplay()) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_DEFAULT);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    Log::Error(std::string("SDL video cannot start: ") + SDL_GetError());
    return nullptr;
  }
  if (TTF_Init() != 0) {
    Log::Error(std::string("SDL_ttf cannot start: ") + TTF_GetError());
    // No object exists yet whose destructor would stop the video.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  std::shared_ptr<SdlSystem> s(new SdlSystem());
  const char* driver = SDL_GetCurrentVideoDriver();
  // Judged by the driver that really started, since the user's variable can override the hint.
  s->headless_ = driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
  gShared = s;
  return s;
}

SdlSystem::~SdlSystem() {
  TTF_Quit();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace tr::sdl
