// Settings of this computer rather than of the player's progress: the window's place and size
// (with the window manager's frame around it), whether the first-run hint was shown, and the
// sound-effects switch. Kept beside the save as its own record ("Settings"), so a
// broken settings file never touches the progress.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>

namespace tr {

struct DesktopSettings {
  std::optional<int> x, y;
  int width = 450, height = 800;
  int frameLeft = 0, frameTop = 0;
  bool fullscreen = false;
  bool hintShown = false;
  bool soundEffects = true;

  static DesktopSettings Load();  // defaults when missing or unreadable
  bool Save() const;  // false (and a log line from the store) when it could not be written
  // The record's fields; what is missing, of the wrong kind or out of range keeps its default
  // (a coordinate beyond 100000 either way is dropped, sizes and frames are clamped).
  static DesktopSettings FromJson(const nlohmann::json& j);
  nlohmann::json ToJson() const;
  bool operator==(const DesktopSettings&) const = default;
};

}  // namespace tr
