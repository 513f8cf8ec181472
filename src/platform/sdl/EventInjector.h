// Puts input into SDL's event queue as if a player had made it, so that it travels the same path
// as real input (SdlWindow::Poll): scripted play in a real window, and the window's tests.
#pragma once
#include <string>

namespace tr::sdl {

// Window points, left button.
void InjectMouseDown(int x, int y);
void InjectMouseMove(int x, int y);
// Normalised window coordinates 0..1, as touch screens report them.
void InjectFingerDown(float x, float y);
// An SDL key name ("K", "Escape", "F11", "AC Back"); false when SDL knows no such key.
bool InjectKeyDown(const std::string& keyName, bool repeat = false);
// The touch screen's copy of a tap as a mouse event (which SDL sends along with the finger).
void InjectTouchMouseDown(int x, int y);
enum class WindowChange { Close, Minimised, Restored, FocusLost, FocusGained };
void InjectWindowChange(WindowChange change);

}  // namespace tr::sdl
