#include <gtest/gtest.h>

#include "platform/WindowPlacement.h"

namespace tr::test {
namespace {

// One laptop screen (a panel of 32 at its top) and a second screen to its right.
const std::vector<ScreenRect> kScreens = {{0, 32, 1920, 1048}, {1920, 0, 1280, 1024}};
constexpr int kFrameLeft = 2, kFrameTop = 30;

TEST(WindowPlacementTest, TheWindowLandsWholeOnADisplay) {
  struct Case {
    const char* name;
    WindowPlace wanted, placed;
  };
  const Case cases[] = {
      {"where it was", {100, 200, 450, 800}, {100, 200, 450, 800}},
      {"on the second screen", {2000, 100, 450, 800}, {2000, 100, 450, 800}},
      {"nowhere remembered", {std::nullopt, std::nullopt, 450, 800}, {std::nullopt, std::nullopt, 450, 800}},
      // Only one coordinate: the other is the first screen's middle, and both are checked.
      {"x alone", {100, std::nullopt, 450, 800}, {100, 32 + (1048 - 800) / 2, 450, 800}},
      {"y alone", {std::nullopt, 200, 450, 800}, {(1920 - 450) / 2, 200, 450, 800}},
      {"x alone far left", {-100000, std::nullopt, 450, 800}, {std::nullopt, std::nullopt, 450, 800}},
      {"y alone far down", {std::nullopt, 100000, 450, 800}, {std::nullopt, std::nullopt, 450, 800}},
      {"x alone half off", {1700, std::nullopt, 450, 800}, {std::nullopt, std::nullopt, 450, 800}},
      // The title bar above the drawing area must show too.
      {"title bar under the panel", {100, 40, 450, 800}, {std::nullopt, std::nullopt, 450, 800}},
      {"title bar just below the panel", {100, 62, 450, 800}, {100, 62, 450, 800}},
      {"on a screen that is gone", {4000, 100, 450, 800}, {std::nullopt, std::nullopt, 450, 800}},
      {"between two screens", {1800, 100, 450, 800}, {std::nullopt, std::nullopt, 450, 800}},
      // A size no display holds is cut to the display it lands on.
      {"taller than any screen", {100, 62, 450, 4000}, {100, 62, 450, 1048 - kFrameTop}},
      {"taller and too low", {100, 300, 450, 4000}, {std::nullopt, std::nullopt, 450, 1048 - kFrameTop}},
      {"tall on the second screen", {1930, 30, 450, 1500}, {1930, 30, 450, 1024 - kFrameTop}},
  };
  for (const auto& c : cases) {
    const WindowPlace got = FitToDisplays(c.wanted, kFrameLeft, kFrameTop, kScreens);
    EXPECT_EQ(got.x, c.placed.x) << c.name;
    EXPECT_EQ(got.y, c.placed.y) << c.name;
    EXPECT_EQ(got.width, c.placed.width) << c.name;
    EXPECT_EQ(got.height, c.placed.height) << c.name;
  }
  // No display known (a made-up one): as remembered.
  const WindowPlace got = FitToDisplays({-100000, std::nullopt, 450, 800}, 0, 0, {});
  EXPECT_EQ(got.x, -100000);
  EXPECT_FALSE(got.y);
}

}  // namespace
}  // namespace tr::test
