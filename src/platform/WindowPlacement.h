// Where a remembered window goes on the displays there are now. The place was saved on some
// screen layout (Settings.json), maybe another one, maybe edited by hand, maybe with only one
// coordinate: the window must still land on a display, whole, title bar included.
#pragma once
#include <optional>
#include <vector>

namespace tr {

struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct WindowPlace {
  std::optional<int> x, y;  // the drawing area's corner; none: centred by the system
  int width = 0, height = 0;
};

// `wanted` is the remembered drawing area; the frame of the window manager (frameLeft,
// frameTop) lies left of and above it. A coordinate that is missing becomes the centre of the
// first display; then the window, frame included, must lie wholly inside one display's usable
// area, or both coordinates go (the system centres it). The size never exceeds the display the
// window lands on (the first when centred). Without displays (none known) nothing changes.
WindowPlace FitToDisplays(WindowPlace wanted, int frameLeft, int frameTop, const std::vector<ScreenRect>& displays);

}  // namespace tr
