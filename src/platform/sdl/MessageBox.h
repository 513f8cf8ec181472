// A message for the player before any window of the game is open (the system's own dialog box).
#pragma once
#include <string>

namespace tr::sdl {

// Shows the box and waits for the player to close it. False when no box can be shown (no
// display): the caller says it some other way. A stop signal (SIGTERM, SIGINT) ends the
// program while the box is up.
bool ShowMessageBox(const std::string& title, const std::string& text);

}  // namespace tr::sdl
