/*
 * Builds SDL events field by field and pushes them onto SDL's queue, where they wait until an
 * event loop takes them. Each event starts zeroed, so whatever a function leaves unset reads as 0.
 * The mouse, key and window events carry an ID that WindowId looks up afresh at each call; the
 * finger event is sent without one.
 */
#include "platform/sdl/EventInjector.h"

#include <SDL.h>

namespace tr::sdl {

namespace {
// With neither keyboard nor mouse focus it falls back to 1, the ID SDL gives the first window it
// creates.
Uint32 WindowId() {
  SDL_Window* w = SDL_GetKeyboardFocus();
  if (!w) w = SDL_GetMouseFocus();
  return w ? SDL_GetWindowID(w) : 1;
}

// `which` is what tells a mouse click (0) from the mouse copy of a touch (SDL_TOUCH_MOUSEID).
void PushButton(int x, int y, Uint32 which) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.windowID = WindowId();
  e.button.which = which;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = SDL_PRESSED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}
}  // namespace

void InjectMouseDown(int x, int y) { PushButton(x, y, 0); }
void InjectTouchMouseDown(int x, int y) { PushButton(x, y, SDL_TOUCH_MOUSEID); }

void InjectMouseMove(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = WindowId();
  e.motion.x = x;
  e.motion.y = y;
  SDL_PushEvent(&e);
}

void InjectFingerDown(float x, float y) {
  SDL_Event e{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.x = x;
  e.tfinger.y = y;
  e.tfinger.pressure = 1;
  SDL_PushEvent(&e);
}

bool InjectKeyDown(const std::string& keyName, bool repeat) {
  const SDL_Keycode key = SDL_GetKeyFromName(keyName.c_str());
  // An unknown name returns before anything is queued.
  if (key == SDLK_UNKNOWN) return false;
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = WindowId();
  e.key.state = SDL_PRESSED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  SDL_PushEvent(&e);
  return true;
}

void InjectWindowChange(WindowChange change) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = WindowId();
  switch (change) {
    case WindowChange::Close: e.window.event = SDL_WINDOWEVENT_CLOSE; break;
    case WindowChange::Minimised: e.window.event = SDL_WINDOWEVENT_MINIMIZED; break;
    case WindowChange::Restored: e.window.event = SDL_WINDOWEVENT_RESTORED; break;
    case WindowChange::FocusLost: e.window.event = SDL_WINDOWEVENT_FOCUS_LOST; break;
    case WindowChange::FocusGained: e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED; break;
  }
  SDL_PushEvent(&e);
}

}  // namespace tr::sdl
