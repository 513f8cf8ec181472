/*
 * Feeds JSON texts to DesktopSettings::FromJson and checks the window position and size that come
 * out, then writes each result with ToJson and reads it back.
 */
#include <gtest/gtest.h>

#include "data/DesktopSettings.h"

namespace tr::test {
namespace {

TEST(DesktopSettingsTest, FiguresOutsideTheirRangeKeepTheirDefaults) {
  struct Case {
    const char* text;
    std::optional<int> x, y;
    int width, height;
  };
  // Positions beyond 100000 either way, or not whole numbers, are dropped and left unset. Sizes
  // are pulled to the nearest limit instead: width 10 becomes 200, height 99999 becomes 4000.
  // Absent sizes give 450 by 800.
  const Case cases[] = {
      {R"({"x": 5, "y": -7, "width": 500, "height": 900})", 5, -7, 500, 900},
      {R"({"x": -100000, "y": 100000})", -100000, 100000, 450, 800},
      {R"({"x": -100001, "y": 100001})", std::nullopt, std::nullopt, 450, 800},
      // Beyond 2^63 a whole number must not wrap round to a small negative one.
      {R"({"x": 18446744073709551615, "y": 9223372036854775808})", std::nullopt, std::nullopt, 450, 800},
      {R"({"x": 1.5, "y": "3", "width": 10, "height": 99999})", std::nullopt, std::nullopt, 200, 4000},
      {R"([1, 2])", std::nullopt, std::nullopt, 450, 800},
  };
  for (const auto& c : cases) {
    const auto s = DesktopSettings::FromJson(nlohmann::json::parse(c.text));
    EXPECT_EQ(s.x, c.x) << c.text;
    EXPECT_EQ(s.y, c.y) << c.text;
    EXPECT_EQ(s.width, c.width) << c.text;
    EXPECT_EQ(s.height, c.height) << c.text;
    EXPECT_EQ(DesktopSettings::FromJson(s.ToJson()), s) << c.text << ": written out, it reads back the same";
  }
}

}  // namespace
}  // namespace tr::test
