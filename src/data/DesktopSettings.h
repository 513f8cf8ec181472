// Settings of this computer rather than of the player's progress: the window's place and size and
// whether the first-run hint was shown. Kept beside the save as its own record ("Settings"), so a
// broken settings file never touches the progress.
#pragma once
#include <optional>

namespace tr {

struct DesktopSettings {
  std::optional<int> x, y;
  int width = 450, height = 800;
  bool fullscreen = false;
  bool hintShown = false;

  static DesktopSettings Load();  // defaults when missing or unreadable
  void Save() const;
};

}  // namespace tr
