/*
 * Tests a remembered place against each display in list order, with the size cut to that display,
 * and returns the first that holds window and frame whole. If none does, both coordinates are
 * dropped and the size is cut to the first display.
 */
#include "platform/WindowPlacement.h"

#include <algorithm>

namespace tr {

WindowPlace FitToDisplays(WindowPlace wanted, int frameLeft, int frameTop, const std::vector<ScreenRect>& displays) {
  if (displays.empty()) return wanted;
  frameLeft = std::max(0, frameLeft);
  frameTop = std::max(0, frameTop);
  auto fits = [&](const ScreenRect& d, int x, int y, int w, int h) {
    // In 64 bits: remembered figures may be anything.
    const long long left = static_cast<long long>(x) - frameLeft, top = static_cast<long long>(y) - frameTop;
    return left >= d.x && top >= d.y && static_cast<long long>(x) + w <= static_cast<long long>(d.x) + d.width &&
           static_cast<long long>(y) + h <= static_cast<long long>(d.y) + d.height;
  };
  auto shrinkTo = [&](const ScreenRect& d, WindowPlace& p) {
    // With frameLeft 8 on a display 1920 wide, a width of 2000 becomes 1912, which then fits only
    // at x = d.x + 8.
    p.width = std::min(p.width, std::max(1, d.width - frameLeft));
    p.height = std::min(p.height, std::max(1, d.height - frameTop));
  };
  const ScreenRect& first = displays.front();
  if (wanted.x || wanted.y) {
    WindowPlace p = wanted;
    for (const ScreenRect& d : displays) {
      // A fresh copy each round: a small display tried earlier must not shrink the size for a
      // later one.
      WindowPlace q = p;
      shrinkTo(d, q);
      const int x = q.x.value_or(first.x + (first.width - q.width) / 2);
      const int y = q.y.value_or(first.y + (first.height - q.height) / 2);
      if (fits(d, x, y, q.width, q.height)) {
        q.x = x;
        q.y = y;
        return q;
      }
    }
  }
  WindowPlace centred = wanted;
  centred.x.reset();
  centred.y.reset();
  shrinkTo(first, centred);
  return centred;
}

}  // namespace tr
