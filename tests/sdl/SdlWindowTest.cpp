// The window front end under SDL's dummy video driver: input events in, canvas taps and key
// names out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/Input.h"
#include "platform/Resources.h"
#include "platform/sdl/EventInjector.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/SdlWindow.h"

namespace tr::sdl {
namespace {

// The window tests want SDL's dummy driver even on a desktop (a real window manager resizes
// asynchronously and may scale): set before anything starts SDL, unless the caller chose.
const bool kDummyVideo = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  return true;
}();

TEST(LetterboxMathTest, CanvasAndPixelsMapBothWays) {
  struct Case {
    int w, h;
    float scale, left, top;
  };
  // Canvas is 720 by 1280 and the smaller of the two ratios wins. For 800 x 800 that is
  // min(800/720, 800/1280) = 0.625, so the picture is 450 wide and (800 - 450) / 2 = 175 is left
  // on each side. For 1080 x 2400 the width decides: 1.5 gives a height of 1920 and bars of 240.
  const Case cases[] = {{720, 1280, 1, 0, 0}, {450, 800, 0.625f, 0, 0}, {800, 800, 0.625f, 175, 0}, {1080, 2400, 1.5f, 0, 240}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    const Letterbox box = Letterbox::Fit(c.w, c.h);
    EXPECT_FLOAT_EQ(box.scale, c.scale);
    EXPECT_FLOAT_EQ(box.left, c.left);
    EXPECT_FLOAT_EQ(box.top, c.top);
    // Canvas y grows upwards from the centre and pixel y downwards from the top, so this corner
    // must land exactly where the bars end.
    const Vec2 topLeft = box.ToPixel({-360, 640});
    EXPECT_FLOAT_EQ(topLeft.x, c.left);
    EXPECT_FLOAT_EQ(topLeft.y, c.top);
    for (Vec2 p : {Vec2{0, 0}, Vec2{-200, 450}, Vec2{359, -639}}) {
      const Vec2 back = box.ToCanvas(box.ToPixel(p));
      EXPECT_NEAR(back.x, p.x, 1e-3);
      EXPECT_NEAR(back.y, p.y, 1e-3);
    }
  }
  // At this size the picture covers x from 175 to 625: 100 lies in the left bar, 400 in the
  // middle.
  EXPECT_FALSE(Letterbox::Fit(800, 800).Inside({100, 400}));
  EXPECT_TRUE(Letterbox::Fit(800, 800).Inside({400, 400}));
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resources_.Init();
    window_ = std::make_unique<SdlWindow>(resources_);
    WindowOptions options;
    options.vsync = false;
    // A skip in SetUp also keeps the test body from running, so the tests can use window_ without
    // checking it.
    if (!window_->Open(options)) GTEST_SKIP() << "no window can be opened here";
    Input drain;
    window_->Poll(drain);  // the window's own start-up events
  }
  // Starts from an empty Input each time, and drops the result of SdlWindow::Poll; a test that
  // needs that result calls the window directly.
  Input Poll() {
    Input in;
    window_->Poll(in);
    return in;
  }
  // Declared before window_ so that it is destroyed after the window built from it.
  Resources resources_{TILE_ASSET_DIR};
  std::unique_ptr<SdlWindow> window_;
};

TEST_F(WindowTest, OpensAPortraitWindowWithItsDrawable) {
  int w = 0, h = 0;
  window_->DrawableSize(&w, &h);
  EXPECT_EQ(w, 450);
  EXPECT_EQ(h, 800);
  EXPECT_GT(window_->Dpi(), 0.f);
  window_->renderer().Render(nullptr);
  window_->Present();
}

TEST_F(WindowTest, ClicksAndTouchesBecomeTapsInCanvasUnits) {
  InjectMouseDown(225, 400);  // the centre of a 450 x 800 window
  InjectMouseDown(0, 0);
  // Finger positions are fractions of the window: 0.25 of 800 is pixel 200, and (400 - 200) /
  // 0.625 = 320 canvas units up.
  InjectFingerDown(0.5f, 0.25f);
  InjectTouchMouseDown(10, 10);  // SDL's mouse copy of the touch: not a second tap
  InjectMouseMove(450 - 1, 800 - 1);
  const Input in = Poll();
  ASSERT_EQ(in.taps.size(), 3u);
  EXPECT_NEAR(in.taps[0].x, 0, 1.5);
  EXPECT_NEAR(in.taps[0].y, 0, 1.5);
  EXPECT_NEAR(in.taps[1].x, -360, 1.5);
  EXPECT_NEAR(in.taps[1].y, 640, 1.5);
  EXPECT_NEAR(in.taps[2].x, 0, 0.01);
  EXPECT_NEAR(in.taps[2].y, 320, 0.01);
  ASSERT_TRUE(in.pointer.has_value());
  // One pixel is 1.6 canvas units, so a tolerance of 1.5 allows half a pixel but not a whole one.
  EXPECT_NEAR(in.pointer->x, 360, 1.5);
  EXPECT_NEAR(in.pointer->y, -640, 1.5);
}

TEST_F(WindowTest, KeysArriveAsLowercaseNamesWithoutRepeats) {
  for (const char* key : {"K", "Escape", "F11", "Return", "AC Back"}) ASSERT_TRUE(InjectKeyDown(key));
  InjectKeyDown("K", /*repeat=*/true);
  EXPECT_FALSE(InjectKeyDown("NoSuchKey"));
  const Input in = Poll();
  // Compares order and count too, so a repeated K or an unknown key that got through would fail
  // here.
  EXPECT_EQ(in.keysDown, (std::vector<std::string>{"k", "escape", "f11", "return", "ac back"}));
  EXPECT_TRUE(in.GetKeyDown("f11"));
}

TEST_F(WindowTest, WindowChangesAreFlagsAndCloseEndsPolling) {
  InjectWindowChange(WindowChange::Minimised);
  InjectWindowChange(WindowChange::FocusLost);
  Poll();
  EXPECT_TRUE(window_->minimized());
  EXPECT_FALSE(window_->focused());
  InjectWindowChange(WindowChange::Restored);
  InjectWindowChange(WindowChange::FocusGained);
  Poll();
  EXPECT_FALSE(window_->minimized());
  EXPECT_TRUE(window_->focused());
  Input in;
  // Shows that polling still succeeds after the earlier changes, so the false below comes from
  // Close.
  EXPECT_TRUE(window_->Poll(in));
  InjectWindowChange(WindowChange::Close);
  EXPECT_FALSE(window_->Poll(in));
  EXPECT_TRUE(window_->quitRequested());
}

TEST_F(WindowTest, GeometryCanBeReadAndRestored) {
  WindowGeometry g = window_->geometry();
  EXPECT_EQ(g.width, 450);
  EXPECT_EQ(g.height, 800);
  EXPECT_FALSE(g.fullscreen);
  // Both sides differ from the opening size, so a SetGeometry without effect would be noticed.
  g.width = 500;
  g.height = 900;
  window_->SetGeometry(g);
  EXPECT_EQ(window_->geometry().width, 500);
  EXPECT_EQ(window_->geometry().height, 900);
}

}  // namespace
}  // namespace tr::sdl
