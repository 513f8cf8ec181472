// The game's warm-up: run to its end on the main screen, it leaves the game as it was (no state,
// no node, no log line), and the moments it prepares for then paint nothing new: the game screen
// with its tiles, and the result screen. What is drawn is the same, pixel for pixel, as without it.
#include <gtest/gtest.h>

#include <memory>

#include "GameFixture.h"
#include "board/TileFeel.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/Resources.h"
#include "platform/WarmUp.h"
#include "platform/sdl/Offscreen.h"
#include "platform/sdl/SceneRenderer.h"
#include "screens/WarmUpPlan.h"

namespace tr::test {
namespace {

class WarmUpPlanTest : public GameTest {
 protected:
  static int Painted(Renderer& r) {
    const auto& s = sdl::SceneOf(&r)->atlas().stats();
    return s.glyphs + s.fallbacks + s.shapes;
  }
  static size_t Pixels(Renderer& r) { return sdl::SceneOf(&r)->atlas().stats().pixels; }
  static void ExpectSamePixels(Renderer& a, Renderer& b, const char* when) {
    sdl::Pixmap pa, pb;
    ASSERT_TRUE(sdl::ReadPixels(a, &pa));
    ASSERT_TRUE(sdl::ReadPixels(b, &pb));
    ASSERT_EQ(pa.width(), pb.width());
    int differ = 0;
    for (int y = 0; y < pa.height(); ++y)
      for (int x = 0; x < pa.width(); ++x) {
        const sdl::Rgba p = pa.at(x, y), q = pb.at(x, y);
        differ += p.r != q.r || p.g != q.g || p.b != q.b;
      }
    EXPECT_EQ(differ, 0) << "pixels that differ " << when;
  }
};

TEST_F(WarmUpPlanTest, PreparesTheMomentsAheadAndChangesNothingOfTheGame) {
  auto warm = sdl::CreateOffscreenRenderer(engine().resources(), 390, 693);
  auto cold = sdl::CreateOffscreenRenderer(engine().resources(), 390, 693);
  ASSERT_TRUE(warm && cold);
  warm->Render(engine().root());
  cold->Render(engine().root());
  auto stateNow = [this] {
    nlohmann::json s = State();
    s.erase("log");  // the lines since the last look
    return s.dump();
  };
  const std::string before = stateNow();
  const size_t nodes = engine().root()->CountDeep("PieceItem");
  Log::TakeCaptured();

  WarmUp w;
  PlanWarmUp(w, *warm);
  const int paintedBefore = Painted(*warm);
  size_t steps = 0;
  while (!w.done()) steps += w.RunUntil(WarmUp::Clock::time_point::max());
  EXPECT_GT(steps, 200u);
  EXPECT_GT(Painted(*warm), paintedBefore + 30) << "the tiles', pets' and screens' pictures";
  EXPECT_EQ(stateNow(), before);
  EXPECT_EQ(engine().root()->CountDeep("PieceItem"), nodes);
  EXPECT_TRUE(Log::TakeCaptured().empty());

  // Play: the game screen, the first picks and their flight into the tray.
  StartGame();
  Run("tap-piece board 17\nframes 4\ntap-piece board 14\nframes 20");
  int painted = Painted(*warm);
  warm->Render(engine().root());
  cold->Render(engine().root());
  EXPECT_EQ(Painted(*warm), painted) << "the game screen was prepared";
  EXPECT_GT(Painted(*cold), 10);
  ExpectSamePixels(*warm, *cold, "on the game screen");

  // A triple's combo count, from its pop to where it comes to rest and rises: every size of its
  // text was made ahead.
  Node* effects = engine().root()->FindDeep("EffectArea");
  ASSERT_TRUE(effects);
  ASSERT_TRUE(TileFeel::ComboLabel(effects, {0, 0}, 3));
  const uint64_t texts = sdl::SceneOf(warm.get())->texts().made();
  for (int frame = 0; frame < 30; ++frame) {
    Run("frames 1");
    warm->Render(engine().root());
  }
  EXPECT_EQ(sdl::SceneOf(warm.get())->texts().made(), texts) << "texts the combo label made at its moment";

  // A burst's particles, whatever size they are as they shrink away: nothing to paint.
  const int levels = sdl::SceneOf(warm.get())->atlas().stats().levels;
  for (float size : {4.f, 9.f, 17.f, 31.f}) {
    Node* particle = effects->CreateChild("Particle");
    particle->rect.sizeDelta = {size, size};
    particle->AddComponent<Image>()->sprite = "Ui/Star";
    warm->Render(engine().root());
    particle->Destroy();
  }
  EXPECT_EQ(sdl::SceneOf(warm.get())->atlas().stats().levels, levels) << "sizes of a picture a particle painted at its moment";

  // A lost battle's result screen.
  OnePetBattle();
  for (int i = 0; i < 60 && !engine().panels().Find("RemoveGameOverPanel"); ++i) Run("wait 1");
  ASSERT_TRUE(engine().panels().Find("RemoveGameOverPanel"));
  Run("wait 1");
  painted = Painted(*warm);
  const size_t pixels = Pixels(*warm);
  warm->Render(engine().root());
  cold->Render(engine().root());
  EXPECT_EQ(Painted(*warm), painted) << "the result screen was prepared";
  EXPECT_EQ(Pixels(*warm), pixels);
  ExpectSamePixels(*warm, *cold, "on the result screen");
}

}  // namespace
}  // namespace tr::test
