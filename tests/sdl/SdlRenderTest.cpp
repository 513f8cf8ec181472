// Offscreen rendering of small scenes built in code, checked on the pixels that matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <utility>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/sdl/Letterbox.h"
#include "platform/sdl/Offscreen.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/TextCache.h"

namespace tr::sdl {
namespace {

namespace fs = std::filesystem;

// Canvas units to pixels of a 720 x 1280 output (one pixel a unit).
int Px(float x) { return static_cast<int>(std::floor(x + 360)); }
int Py(float y) { return static_cast<int>(std::floor(640 - y)); }

bool Near(Rgba p, int r, int g, int b, int tolerance = 4) {
  return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

::testing::AssertionResult SameColour(Rgba a, Rgba b, int tolerance = 4) {
  if (Near(a, b.r, b.g, b.b, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << int(a.r) << "," << int(a.g) << "," << int(a.b) << ") vs (" << int(b.r)
                                       << "," << int(b.g) << "," << int(b.b) << ")";
}

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    resources_ = new Resources(TILE_ASSET_DIR);
    resources_->Init();
    renderer_ = CreateOffscreenRenderer(*resources_).release();
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete resources_;
    renderer_ = nullptr;
    resources_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(renderer_, nullptr) << "the offscreen renderer must start without a display";
    engine_ = std::make_unique<Engine>(EngineConfig{TILE_ASSET_DIR, fs::temp_directory_path() / "tile-sdl-test", 1});
    scene_ = engine_->uiRoot()->CreateChild("Scene");
    scene_->rect.anchorMin = {0, 0};
    scene_->rect.anchorMax = {1, 1};
    scene_->rect.sizeDelta = {0, 0};
    Add(scene_, "Sky", {0, 0}, {720, 1280}, "Ui/Sky");
  }

  static Node* Add(Node* parent, const char* name, Vec2 pos, Vec2 size, std::string sprite, Color color = {}) {
    Node* n = parent->CreateChild(name);
    n->rect.anchoredPosition = pos;
    n->rect.sizeDelta = size;
    auto* img = n->AddComponent<Image>();
    img->sprite = std::move(sprite);
    img->color = color;
    return n;
  }

  Pixmap Shoot(const char* file = nullptr) {
    renderer_->Render(engine_->root());
    if (file) {
      EXPECT_TRUE(renderer_->SavePng(fs::temp_directory_path() / file));
    }
    Pixmap p;
    EXPECT_TRUE(ReadPixels(*renderer_, &p));
    return p;
  }

  static Rgba At(const Pixmap& p, float x, float y) { return p.at(Px(x), Py(y)); }

  static Resources* resources_;
  static Renderer* renderer_;
  std::unique_ptr<Engine> engine_;
  Node* scene_ = nullptr;
};

Resources* RenderTest::resources_ = nullptr;
Renderer* RenderTest::renderer_ = nullptr;

// Pictures are painted when first drawn: draw every entry of the manifest once.
TEST_F(RenderTest, EveryShippedGlyphComesFromTheEmojiFont) {
  for (const auto& [name, entry] : resources_->art().entries()) Add(scene_, "Picture", {0, 0}, {64, 64}, name);
  Shoot();
  const AtlasStats* stats = AtlasStatsOf(*renderer_);
  ASSERT_NE(stats, nullptr);
  EXPECT_GE(stats->glyphs, 18 + 2 + 8);
  EXPECT_EQ(stats->fallbacks, 0) << "a manifest glyph the font does not have";
}

// The showcase scene: emoji on tiles, a rotated and a mirrored picture, tinted shapes, text.
TEST_F(RenderTest, SceneShowsColourEmojiMirrorsRotationsTintsAndText) {
  Node* tray = Add(scene_, "Tray", {0, -470}, {640, 110}, "Ui/Tray");
  for (int i = 0; i < 7; ++i) Add(tray, "Slot", {-270.f + 90 * i, 0}, {80, 86}, "Ui/Slot");
  for (int i = 0; i < 18; ++i) {
    const Vec2 at{-270.f + 90 * (i % 7), 60 - 95.f * static_cast<float>(i / 7)};
    Add(scene_, "Shadow", {at.x + 3, at.y - 5}, {80, 82}, "Ui/TileShadow");
    Node* tile = Add(scene_, "Tile", at, {77, 77.5f}, "Ui/Tile");
    Add(tile, "Icon", {0, 2}, {64, 64}, "Game/RemoveGame/" + std::to_string(i));
  }
  Add(scene_, "Dragon", {-200, 330}, {128, 128}, "Game/Boss/Boss2");
  Node* mirrored = Add(scene_, "DragonMirrored", {0, 330}, {128, 128}, "Game/Boss/Boss2");
  mirrored->rect.localEulerAngles = {0, 180, 0};
  // Turned a quarter, and turned a quarter and mirrored (a shot flying right).
  Node* turned = Add(scene_, "DragonTurned", {-200, 200}, {128, 128}, "Game/Boss/Boss2");
  turned->rect.localEulerAngles = {0, 0, 90};
  Node* turnedMirrored = Add(scene_, "DragonTurnedMirrored", {0, 200}, {128, 128}, "Game/Boss/Boss2");
  turnedMirrored->rect.localEulerAngles = {0, 180, 90};
  Node* bar = Add(scene_, "Bar", {230, 330}, {240, 24}, "Ui/White", {0.9f, 0.3f, 0.3f, 1});
  bar->rect.localEulerAngles = {0, 0, 90};
  Add(scene_, "Boss", {-200, 520}, {150, 150}, "Game/Boss/Boss1");
  Add(scene_, "Princess", {200, 520}, {150, 150}, "Game/Princess/1");
  Add(scene_, "Tint", {280, -300}, {100, 100}, "Ui/White", {0.2f, 0.4f, 0.8f, 1});
  Node* button = Add(scene_, "Button", {-120, -590}, {220, 80}, "Ui/Button");
  auto* label = button->AddComponent<Text>();
  label->text = "Play";
  label->fontSize = 40;
  label->bold = true;
  label->color = {1, 1, 1, 1};
  label->outline = {0.45f, 0.2f, 0.05f, 1};
  Node* panel = Add(scene_, "Panel", {150, -590}, {260, 90}, "Ui/Panel");
  auto* text = panel->AddComponent<Text>();
  text->text = "Tile Rescue";
  text->fontSize = 36;

  const Pixmap shot = Shoot("tile-rescue-sdl-scene.png");
  ASSERT_EQ(shot.width(), 720);
  ASSERT_EQ(shot.height(), 1280);

  // The emoji is in colour (the font's bitmaps, not a white mask).
  EXPECT_TRUE(shot.Crop(Px(-264), Py(394), 128, 128).HasColour(60));

  // Mirrored about y: each row of the mirrored dragon is the original's row reversed. Compared
  // unmirrored, the same rows differ, so the check has teeth.
  // The mean difference per channel of two 128 x 128 crops, `b` read at `from(x, y)`.
  auto meanDiff = [](const Pixmap& a, const Pixmap& b, auto from) {
    double sum = 0;
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        const auto [bx, by] = from(x, y);
        const Rgba p = a.at(x, y), q = b.at(bx, by);
        sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
      }
    return sum / (128 * 128 * 3);
  };
  auto same = [](int x, int y) { return std::pair{x, y}; };
  const Pixmap a = shot.Crop(Px(-264), Py(394), 128, 128), b = shot.Crop(Px(-64), Py(394), 128, 128);
  const double mirrorDiff = meanDiff(a, b, [](int x, int y) { return std::pair{127 - x, y}; });
  EXPECT_LT(mirrorDiff, 6.0);
  EXPECT_GT(meanDiff(a, b, same), 3 * mirrorDiff + 5);

  // Turned a quarter about z, the dragon's top row is its right column (read upwards); mirrored
  // too, its top row is its left column. Each drawn again, from its baked copy, it stays so.
  struct Case {
    const char* name;
    int left;
    int (*u)(int x, int y);  // the column of the upright dragon that shows at (x, y)
    int (*v)(int x, int y);  // and its row
  };
  const Case turns[] = {
      {"quarter", Px(-264), [](int, int y) { return 127 - y; }, [](int x, int) { return x; }},
      {"quarter mirrored", Px(-64), [](int, int y) { return 127 - y; }, [](int x, int) { return 127 - x; }},
  };
  for (int frame = 0; frame < 3; ++frame) {
    const Pixmap now = frame == 0 ? shot : Shoot();
    for (const Case& c : turns) {
      SCOPED_TRACE(std::string(c.name) + ", frame " + std::to_string(frame));
      const Pixmap t = now.Crop(c.left, Py(264), 128, 128), up = now.Crop(Px(-264), Py(394), 128, 128);
      const double turnDiff = meanDiff(t, up, [&c](int x, int y) { return std::pair{c.u(x, y), c.v(x, y)}; });
      EXPECT_LT(turnDiff, 6.0);
      EXPECT_GT(meanDiff(t, up, same), 3 * turnDiff + 5);
    }
  }

  // Turned a quarter about z, the 240 x 24 bar stands upright.
  EXPECT_TRUE(SameColour(At(shot, 230, 330 + 100), {230, 77, 77, 255}));
  EXPECT_FALSE(SameColour(At(shot, 230 + 100, 330), {230, 77, 77, 255}, 30));

  // A white picture takes the tint exactly.
  EXPECT_TRUE(SameColour(At(shot, 280, -300), {51, 102, 204, 255}, 2));

  // Text: dark glyph pixels inside the panel, their box centred on it.
  int minX = 720, maxX = -1;
  for (int y = Py(-570); y < Py(-610); ++y)
    for (int x = Px(30); x < Px(270); ++x)
      if (shot.at(x, y).r < 110) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  ASSERT_GE(maxX, 0) << "no text drawn";
  EXPECT_NEAR((minX + maxX) / 2.0, Px(150), 6);
  EXPECT_GT(maxX - minX, 120);
}

TEST_F(RenderTest, RoundedTileKeepsItsCornersAndBorderWhenStretched) {
  Add(scene_, "Square", {-200, 0}, {100, 100}, "Ui/Tile");
  Add(scene_, "Wide", {100, 0}, {400, 100}, "Ui/Tile");
  const Pixmap shot = Shoot();
  const Rgba sky = At(shot, 0, 200);
  for (float left : {-250.f, -100.f}) {
    SCOPED_TRACE(left);
    EXPECT_TRUE(SameColour(At(shot, left + 1, 49), At(shot, left + 1, 200), 12)) << "the corner is cut round";
    EXPECT_TRUE(SameColour(At(shot, left + 1, 0), {191, 138, 78, 255}, 30)) << "the border";
    // A stretched (not 9-slice) picture would have a border four times as thick on the wide tile.
    EXPECT_GT(At(shot, left + 7, 0).r, 230);
    EXPECT_GT(At(shot, left + 7, 0).g, 210);
  }
  EXPECT_FALSE(SameColour(At(shot, -200, 0), sky, 10));
}

// A picture that stays put is drawn from a copy made at its size from the second frame on; the
// copy must look like the picture.
TEST_F(RenderTest, LaterFramesLookLikeTheFirst) {
  Add(scene_, "Tile", {-200, 0}, {77, 77.5f}, "Ui/Tile");
  Add(scene_, "Offset", {-260.3f, 150.7f}, {77, 77.5f}, "Ui/Tile", {0.8f, 1, 0.8f, 1});
  Add(scene_, "Shadow", {-100, 0}, {80, 82}, "Ui/TileShadow");
  Add(scene_, "Panel", {100, 200}, {300, 180}, "Ui/Panel", {1, 0.9f, 0.8f, 1});
  Add(scene_, "Small", {100, -200}, {50, 50}, "Game/RemoveGame/2");
  Add(scene_, "Orb", {250, -200}, {90, 90}, "Effect/Orb", {1, 1, 1, 0.7f});
  const Pixmap first = Shoot();
  Shoot();
  const Pixmap third = Shoot();
  int worst = 0;
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x) {
      const Rgba a = first.at(x, y), b = third.at(x, y);
      worst = std::max({worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    }
  EXPECT_LE(worst, 40) << "the copy differs from the picture";
  double total = 0;
  for (int y = 0; y < first.height(); ++y)
    for (int x = 0; x < first.width(); ++x) total += std::abs(first.at(x, y).r - third.at(x, y).r);
  EXPECT_LT(total / (first.width() * first.height()), 0.05);
}

// Over the composed still scene, what moves tinted, fading or scaled is drawn from a copy of it
// made so without blending: it must look as drawing it directly does.
TEST_F(RenderTest, TintedFadingAndScaledThingsOverTheComposedSceneLookAsDrawnDirectly) {
  for (int i = 0; i < 6; ++i) Add(scene_, "Tile", {-250.f + 100 * i, -300}, {77, 77.5f}, "Ui/Tile");
  Node* pet = Add(scene_, "Pet", {-200, 100}, {90, 90}, "Game/RemoveGame/3", {1, 0.6f, 0.6f, 1});
  Node* label = scene_->CreateChild("Label");
  label->rect.sizeDelta = {300, 60};
  auto* text = label->AddComponent<Text>();
  text->text = "-25";
  text->fontSize = 44;
  text->color = {1, 0.85f, 0.2f, 0.6f};
  Node* grown = scene_->CreateChild("Grown");
  grown->rect.sizeDelta = {300, 60};
  grown->rect.localScale = {1.37f, 1.37f, 1};
  auto* big = grown->AddComponent<Text>();
  big->text = "Combo";
  big->fontSize = 40;
  big->color = {1, 1, 1, 1};
  const uint64_t hitsBefore = SceneOf(renderer_)->cacheStats().hits;
  for (int frame = 0; frame < 16; ++frame) {
    pet->rect.anchoredPosition = {-200.f + 3 * static_cast<float>(frame), 100};
    label->rect.anchoredPosition = {100, 250.f + 2 * static_cast<float>(frame)};
    grown->rect.anchoredPosition = {0, -100.f - 2 * static_cast<float>(frame)};
    text->color.a = 0.9f - 0.03f * static_cast<float>(frame);
    Shoot();
  }
  ASSERT_GT(SceneOf(renderer_)->cacheStats().hits, hitsBefore) << "the moving things were not drawn over a composed scene";
  const Pixmap cached = Shoot();
  SceneOf(renderer_)->SetCaching(false);
  SceneOf(renderer_)->SetFlattening(false);
  const Pixmap direct = Shoot();
  SceneOf(renderer_)->SetFlattening(true);
  SceneOf(renderer_)->SetCaching(true);
  int off = 0, worst = 0;
  for (int y = 0; y < cached.height(); ++y)
    for (int x = 0; x < cached.width(); ++x) {
      const Rgba a = cached.at(x, y), b = direct.at(x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      worst = std::max(worst, d);
      off += d > 3;
    }
  EXPECT_LT(off, 50) << "pixels off by more than rounding (worst " << worst << ")";
}

// On a GPU a text of one line with a figure in it is drawn letter by letter from the glyph
// atlas. It must look as the same text drawn as one texture: its ink over the same box (give or
// take a pixel where the whole text's advances add up in fractions), as much of it, in the same
// colours, for plain and outlined text, both weights, a faded one and one growing at twice its
// size.
TEST_F(RenderTest, ALineDrawnLetterByLetterLooksAsTheWholeText) {
  struct Look {
    const char* text;
    float size;
    bool bold;
    Color colour, outline;
    float scale = 1;
  } looks[] = {
      {"36 / 36", 39, true, {1, 1, 1, 1}, {0.1f, 0.1f, 0.1f, 1}},
      {"-2.5", 64, true, {1, 0.85f, 0.2f, 1}, {0.45f, 0.2f, 0.05f, 1}},
      {"Combo x3", 76, true, {1, 1, 1, 1}, {0.4f, 0.2f, 0, 1}},
      {"AVATAR To Wa 7", 44, false, {0.2f, 0.1f, 0.05f, 1}, {0, 0, 0, 0}},
      {"Have fun x2!", 50, true, {0.3f, 0.1f, 0.6f, 0.6f}, {0, 0, 0, 0}},
      {"549.96 / 550 HP left", 30, false, {0.9f, 0.9f, 1, 1}, {0, 0, 0, 0.5f}},
      {"Level 2", 40, true, {1, 0.3f, 0.3f, 1}, {0.2f, 0, 0, 1}, 2},
  };
  const Pixmap sky = Shoot();
  // The box of the pixels that differ from the sky, how much they differ in all, and their
  // colour weighted by it.
  struct Ink {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    double mass = 0, r = 0, g = 0, b = 0;
  };
  auto inkOf = [&](const Pixmap& shot) {
    Ink ink;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const Rgba p = shot.at(x, y), s = sky.at(x, y);
        const int d = std::max({std::abs(p.r - s.r), std::abs(p.g - s.g), std::abs(p.b - s.b)});
        if (d < 8) continue;
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
        ink.mass += d;
        ink.r += d * p.r;
        ink.g += d * p.g;
        ink.b += d * p.b;
      }
    return ink;
  };
  TextCache& texts = SceneOf(renderer_)->texts();
  for (const Look& l : looks) {
    Node* n = scene_->CreateChild(l.text);
    n->rect.sizeDelta = {700, l.size * 1.6f};
    n->rect.localScale = {l.scale, l.scale, 1};
    auto* t = n->AddComponent<Text>();
    t->text = l.text;
    t->fontSize = l.size;
    t->bold = l.bold;
    t->color = l.colour;
    t->outline = l.outline;
    texts.SetLetters(false);
    const Ink whole = inkOf(Shoot());
    texts.SetLetters(true);
    const Ink letters = inkOf(Shoot());
    texts.SetLetters(false);
    n->SetActive(false);
    SCOPED_TRACE(l.text);
    ASSERT_GT(whole.mass, 0);
    EXPECT_NEAR(letters.left, whole.left, 2);
    EXPECT_NEAR(letters.right, whole.right, 2);
    EXPECT_NEAR(letters.top, whole.top, 1);
    EXPECT_NEAR(letters.bottom, whole.bottom, 1);
    EXPECT_NEAR(letters.mass / whole.mass, 1, 0.03);
    EXPECT_NEAR(letters.r / letters.mass, whole.r / whole.mass, 3);
    EXPECT_NEAR(letters.g / letters.mass, whole.g / whole.mass, 3);
    EXPECT_NEAR(letters.b / letters.mass, whole.b / whole.mass, 3);
  }
}

TEST_F(RenderTest, InactiveNodesAndDisabledImagesAreNotDrawn) {
  Node* hidden = Add(scene_, "Hidden", {-200, 0}, {100, 100}, "Ui/White", {1, 0, 0, 1});
  hidden->SetActive(false);
  Node* shell = Add(scene_, "Shell", {100, 0}, {200, 200}, "Ui/White", {1, 0, 0, 1});
  shell->GetComponent<Image>()->enabled = false;
  Add(shell, "Kernel", {0, 0}, {50, 50}, "Ui/White", {0, 1, 0, 1});
  Node* clear = Add(scene_, "Clear", {-200, 300}, {100, 100}, "Ui/White", {1, 0, 0, 0});
  (void)clear;
  const Pixmap shot = Shoot();
  const Rgba sky = At(shot, 0, -400);
  EXPECT_FALSE(Near(At(shot, -200, 0), 255, 0, 0, 40));
  EXPECT_FALSE(Near(At(shot, 100 + 70, 0), 255, 0, 0, 40)) << "a disabled image hides itself";
  EXPECT_TRUE(Near(At(shot, 100, 0), 0, 255, 0)) << "but not its children";
  EXPECT_FALSE(Near(At(shot, -200, 300), 255, 0, 0, 40));
  (void)sky;
}

TEST_F(RenderTest, PressedButtonIsDarkerForAFewFrames) {
  Node* pressed = Add(scene_, "Pressed", {-150, 0}, {100, 100}, "Ui/White");
  Node* idle = Add(scene_, "Idle", {150, 0}, {100, 100}, "Ui/White");
  auto* button = pressed->AddComponent<Button>();
  idle->AddComponent<Button>();
  engine_->Frame(1 / 60.f);
  button->Click();
  Pixmap shot = Shoot();
  EXPECT_TRUE(Near(At(shot, -150, 0), 217, 217, 217, 3));
  EXPECT_TRUE(Near(At(shot, 150, 0), 255, 255, 255, 1));
  for (int i = 0; i < 10; ++i) engine_->Frame(1 / 60.f);
  shot = Shoot();
  EXPECT_TRUE(Near(At(shot, -150, 0), 255, 255, 255, 1));
}

TEST_F(RenderTest, UnknownPictureDrawsAPlaceholderAndSaysSoOnce) {
  Add(scene_, "Missing", {0, 0}, {128, 128}, "Nope/Nothing");
  Log::TakeCaptured();
  Log::SetCapture(true);
  Shoot();
  const Pixmap shot = Shoot();
  Log::SetCapture(false);
  const auto lines = Log::TakeCaptured();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("Nope/Nothing"), std::string::npos);
  const Rgba p = At(shot, -40, 40);
  EXPECT_GT(p.r, 100);
  EXPECT_LT(p.g, 80);
  EXPECT_GT(p.b, 100);
}

TEST_F(RenderTest, PreserveAspectFitsTheGlyphInsideAWideRectangle) {
  Node* n = Add(scene_, "Wide", {0, 0}, {400, 100}, "Game/RemoveGame/3");
  n->GetComponent<Image>()->preserveAspect = true;
  const Pixmap shot = Shoot();
  const Rgba sky = At(shot, -300, 0);  // outside the rectangle, same height (the sky is a gradient)
  EXPECT_TRUE(SameColour(At(shot, -150, 0), sky, 2)) << "left of the fitted square";
  EXPECT_TRUE(SameColour(At(shot, 150, 0), sky, 2)) << "right of the fitted square";
  EXPECT_FALSE(SameColour(At(shot, 0, 0), sky, 20));
}

// A phone's safe area: the canvas fits inside what the notch and the home bar leave; insets that
// would leave less than half the output (or are not numbers) are not believed.
TEST(LetterboxTest, TheCanvasFitsInsideTheSafeArea) {
  struct Case {
    Insets safe;
    float left, top, scale;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {{}, 0, 226, 1.625f},                        // 1170 x 2532: bars above and below
      {{180, 0, 100, 0}, 0, 266, 1.625f},          // room enough: the same size, below the notch
      {{400, 0, 300, 0}, 69.75f, 400, 1.43125f},   // a tall inset: smaller, below the notch
      {{2000, 0, 0, 0}, 0, 226, 1.625f},           // more than half: not believed
      {{nan, 0, -5, 0}, 0, 226, 1.625f},           // nonsense counts as none
  };
  for (const Case& c : cases) {
    const Letterbox box = Letterbox::Fit(1170, 2532, c.safe);
    EXPECT_NEAR(box.scale, c.scale, 1e-4f) << c.safe.top;
    EXPECT_NEAR(box.left, c.left, 1e-3f) << c.safe.top;
    EXPECT_NEAR(box.top, c.top, 1e-3f) << c.safe.top;
  }
}

TEST(LetterboxTest, BarsFillWhatTheCanvasDoesNotAtOtherAspects) {
  Resources resources(TILE_ASSET_DIR);
  resources.Init();
  Engine engine(EngineConfig{TILE_ASSET_DIR, fs::temp_directory_path() / "tile-sdl-test", 1});
  // A background that reaches the canvas's edges runs on into the bars; a picture short of the
  // edges leaves them in the bar colour.
  Node* sky = engine.uiRoot()->CreateChild("Sky");
  sky->AddComponent<Image>()->sprite = "Ui/White";
  struct Case {
    int w, h;
    int barX, barY;     // a pixel in a bar
    int canvasX, canvasY;  // a pixel of the canvas
  };
  const Case cases[] = {{900, 1000, 10, 500, 450, 500}, {500, 1200, 250, 10, 250, 600}, {360, 640, -1, -1, 1, 1}};
  for (const bool reachesEdges : {true, false}) {
    sky->rect.sizeDelta = reachesEdges ? Vec2{720, 1280} : Vec2{600, 1100};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + (reachesEdges ? " full" : " inset"));
      auto r = CreateOffscreenRenderer(resources, c.w, c.h);
      ASSERT_NE(r, nullptr);
      r->Render(engine.root());
      Pixmap shot;
      ASSERT_TRUE(ReadPixels(*r, &shot));
      ASSERT_EQ(shot.width(), c.w);
      if (c.barX >= 0) {
        if (reachesEdges) {
          EXPECT_TRUE(Near(shot.at(c.barX, c.barY), 255, 255, 255, 1)) << "the background runs on";
        } else {
          EXPECT_TRUE(Near(shot.at(c.barX, c.barY), 38, 27, 22, 1)) << "bar colour";
        }
      }
      if (reachesEdges) {
        EXPECT_TRUE(Near(shot.at(c.canvasX, c.canvasY), 255, 255, 255, 1));
      }
    }
  }
}

TEST(FallbackTest, MissingEmojiFontGivesNumberedTilesAndOneLogLine) {
  Resources resources(TILE_ASSET_DIR);
  resources.Init();
  FontPaths fonts;
  fonts.emoji = "/nonexistent/NotoColorEmoji.ttf";
  Log::TakeCaptured();
  Log::SetCapture(true);
  auto r = CreateOffscreenRenderer(resources, 720, 1280, fonts);
  Log::SetCapture(false);
  const auto lines = Log::TakeCaptured();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("emoji font"), std::string::npos);

  Engine engine(EngineConfig{TILE_ASSET_DIR, fs::temp_directory_path() / "tile-sdl-test", 1});
  Node* n = engine.uiRoot()->CreateChild("Piece");
  n->rect.sizeDelta = {128, 128};
  n->AddComponent<Image>()->sprite = "Game/RemoveGame/0";  // fallback #d34545, label "1"
  Log::SetCapture(true);
  r->Render(engine.root());
  Log::SetCapture(false);
  EXPECT_TRUE(Log::TakeCaptured().empty()) << "said once, at start";
  const AtlasStats* stats = AtlasStatsOf(*r);
  EXPECT_EQ(stats->glyphs, 0);
  EXPECT_EQ(stats->fallbacks, 1);
  EXPECT_TRUE(r->SavePng(fs::temp_directory_path() / "tile-rescue-sdl-fallback.png"));
  Pixmap shot;
  ASSERT_TRUE(ReadPixels(*r, &shot));
  const Rgba side = shot.at(Px(-40), Py(0));  // left of the label
  EXPECT_TRUE(Near(side, 0xd3 * 9 / 10, 0x45 * 9 / 10, 0x45 * 9 / 10, 16));
  int white = 0;
  for (int y = Py(30); y < Py(-30); ++y)
    for (int x = Px(-20); x < Px(20); ++x) white += shot.at(x, y).r > 240 && shot.at(x, y).g > 240;
  EXPECT_GT(white, 100) << "the label is drawn on the tile";
}

TEST(FallbackTest, EmptyManifestStillRenders) {
  Resources resources(fs::temp_directory_path() / "tile-sdl-no-assets");  // no art.json
  Log::SetEcho(false);
  resources.Init();
  auto r = CreateOffscreenRenderer(resources, 72, 128);
  Log::SetEcho(true);
  ASSERT_NE(r, nullptr);
  Engine engine(EngineConfig{TILE_ASSET_DIR, fs::temp_directory_path() / "tile-sdl-test", 1});
  Node* n = engine.uiRoot()->CreateChild("Piece");
  n->AddComponent<Image>()->sprite = "Game/RemoveGame/0";
  n->AddComponent<Text>()->text = "x";
  r->Render(engine.root());
  Pixmap shot;
  EXPECT_TRUE(ReadPixels(*r, &shot));
}

TEST(OffscreenTest, BadSizeGivesNoRenderer) {
  Resources resources(TILE_ASSET_DIR);
  Log::SetEcho(false);
  EXPECT_EQ(CreateOffscreenRenderer(resources, 0, 100), nullptr);
  EXPECT_EQ(CreateOffscreenRenderer(resources, 100, -5), nullptr);
  Log::SetEcho(true);
}

}  // namespace
}  // namespace tr::sdl

namespace tr::sdl {
namespace {

// A software renderer on a small surface, for the text cache.
class TextCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    system = SdlSystem::Acquire();
    ASSERT_NE(system, nullptr);
    surface.reset(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888));
    renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
    ASSERT_NE(renderer, nullptr);
  }
  std::shared_ptr<SdlSystem> system;
  SurfacePtr surface;
  RendererPtr renderer;
};

// A frame's draw list points at its text textures until it is drawn: the cache's bound gives way
// within a frame (more texts than it holds) and is kept again from the next one.
TEST_F(TextCacheTest, TextsOfTheFrameStayPastTheBoundUntilTheNextFrame) {
  TextCache cache(renderer.get(), FontPaths{}, 2);
  const std::string words[] = {"one", "two", "three", "four"};
  std::vector<const TextTexture*> got;
  cache.BeginFrame();
  for (const auto& w : words) {
    TextRequest r;
    r.text = &w;
    got.push_back(cache.Get(r));
    ASSERT_NE(got.back(), nullptr);
  }
  EXPECT_EQ(cache.size(), 4u);
  for (const TextTexture* t : got) {
    int w = 0;
    EXPECT_EQ(SDL_QueryTexture(t->texture.get(), nullptr, nullptr, &w, nullptr), 0) << "still a live texture";
    EXPECT_GT(w, 0);
  }
  cache.BeginFrame();
  TextRequest r;
  const std::string next = "five";
  r.text = &next;
  ASSERT_NE(cache.Get(r), nullptr);
  EXPECT_EQ(cache.size(), 2u) << "back within the bound";
}

// A text in motion is drawn from a texture of the same text and look made at most twice its size
// and no smaller than it is on the screen, the nearest such, with its lines broken alike; never
// from one that was let go.
TEST_F(TextCacheTest, ALargerTextureOfTheSameTextAndLookIsFoundWithinTwiceItsSize) {
  TextCache cache(renderer.get(), FontPaths{}, 3);
  const std::string text = "Combo x3", other = "Combo x4";
  auto request = [&](const std::string& t, int px, int wrapPerPx = 6, bool bold = true) {
    TextRequest r;
    r.text = &t;
    r.pixelSize = px;
    r.wrapWidth = wrapPerPx * px;
    r.bold = bold;
    r.outline = {0.4f, 0.2f, 0, 1};
    return r;
  };
  cache.BeginFrame();
  ASSERT_NE(cache.Get(request(text, 80)), nullptr);
  ASSERT_NE(cache.Get(request(text, 100)), nullptr);
  struct Case {
    const char* what;
    TextRequest asked;
    int found;  // its size; 0: none
    float minRatio = 1;
  } cases[] = {
      {"a little smaller: the nearest above", request(text, 64), 80},
      {"smaller than it, but not than its size on the screen", request(text, 84), 80, 0.9f},
      {"smaller than its size on the screen", request(text, 84), 100, 0.96f},
      {"its own size", request(text, 100), 100},
      {"between the two", request(text, 90), 100},
      {"more than twice smaller", request(text, 39), 0},
      {"larger than any", request(text, 101), 0},
      {"another text", request(other, 64), 0},
      {"another weight", request(text, 64, 6, false), 0},
      {"lines broken elsewhere", request(text, 64, 3), 0},
  };
  for (const Case& c : cases) {
    const TextTexture* t = cache.FindLarger(c.asked, 2, c.minRatio);
    EXPECT_EQ(t ? t->pixelSize : 0, c.found) << c.what;
  }
  EXPECT_EQ(cache.made(), 2u) << "finding makes nothing";
  // Both let go (the bound is 3): neither is found any more.
  cache.BeginFrame();
  const std::string fill[] = {"a", "b", "c"};
  for (const auto& f : fill) ASSERT_NE(cache.Get(request(f, 20)), nullptr);
  EXPECT_EQ(cache.FindLarger(request(text, 64), 2), nullptr);
}

// Past the fonts it keeps open, the cache sets one it has to the new size instead of opening
// another: what it draws then is what a font opened at that size draws.
TEST_F(TextCacheTest, AFontSetToANewSizeDrawsAsOneOpenedAtThatSize) {
  const std::string text = "Hey", filler = "x";
  auto request = [](const std::string& t, int px, bool bold) {
    TextRequest r;
    r.text = &t;
    r.pixelSize = px;
    r.bold = bold;
    r.align = TextAlign::Left;
    r.wrapWidth = 60;
    return r;
  };
  // The pixels of the text as drawn onto the cleared surface.
  auto drawn = [&](const TextTexture* t) {
    std::vector<Uint32> pixels;
    if (!t) return pixels;
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    const SDL_Rect at{0, 0, t->width, t->height};
    SDL_RenderCopy(renderer.get(), t->texture.get(), nullptr, &at);
    const auto* p = static_cast<const Uint32*>(surface->pixels);
    pixels.assign(p, p + surface->w * surface->h);
    return pixels;
  };
  for (bool bold : {false, true}) {
    TextCache used(renderer.get(), FontPaths{});
    used.BeginFrame();
    for (int px = 8; px < 8 + static_cast<int>(TextCache::kMaxFonts) + 6; ++px) ASSERT_NE(used.Get(request(filler, px, bold)), nullptr);
    // Both weights' fonts in use, and this size's (the one set anew) last used at another size.
    ASSERT_NE(used.Get(request(filler, 9, !bold)), nullptr);
    const TextTexture* reused = used.Get(request(text, 40, bold));
    TextCache fresh(renderer.get(), FontPaths{});
    fresh.BeginFrame();
    const TextTexture* opened = fresh.Get(request(text, 40, bold));
    ASSERT_NE(reused, nullptr);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(reused->width, opened->width) << (bold ? "bold" : "regular");
    EXPECT_EQ(reused->height, opened->height) << (bold ? "bold" : "regular");
    EXPECT_TRUE(drawn(reused) == drawn(opened)) << (bold ? "bold" : "regular") << ": pixels differ";
  }
}

// Once a frame has spent its budget on making texts, a text that may wait comes from the same
// text made at a size near its own (twice or half at most), or, if it may be left out, is not
// drawn; a text wanted now, or with nothing to stand in for it, is made. The next frame makes
// what waited.
TEST_F(TextCacheTest, OnceTheFrameSpentItsBudgetTextsThatMayWaitDo) {
  using Need = TextCache::Need;
  TextCache cache(renderer.get(), FontPaths{});
  cache.SetMakeBudget(1e-9);  // spent by any text made
  const std::string combo = "Combo x3", other = "Victory!", unseen = "Defeat";
  auto request = [](const std::string& t, int px) {
    TextRequest r;
    r.text = &t;
    r.pixelSize = px;
    r.outline = {0.4f, 0.2f, 0, 1};
    return r;
  };
  cache.BeginFrame();
  ASSERT_NE(cache.Get(request(combo, 40), Need::StandIn), nullptr) << "the frame's first text is made";
  struct Case {
    const char* what;
    TextRequest asked;
    Need need;
    int drawnAt;  // the size of the texture it comes from; 0: not drawn
    bool made;
  } cases[] = {
      {"a little larger: the one made stands in", request(combo, 48), Need::StandIn, 40, false},
      {"in motion, a little smaller: the same", request(combo, 36), Need::OrLater, 40, false},
      {"more than twice larger, nothing to stand in: made", request(combo, 90), Need::StandIn, 90, true},
      {"another text, nothing to stand in: made", request(other, 40), Need::StandIn, 40, true},
      {"another text in motion: what was just made stands in", request(other, 56), Need::OrLater, 40, false},
      {"a text in motion with nothing like it: left out", request(unseen, 56), Need::OrLater, 0, false},
      {"wanted now: made", request(combo, 44), Need::Now, 44, true},
  };
  for (const Case& c : cases) {
    const uint64_t before = cache.made();
    const TextTexture* t = cache.Get(c.asked, c.need);
    EXPECT_EQ(t ? t->pixelSize : 0, c.drawnAt) << c.what;
    EXPECT_EQ(cache.made() > before, c.made) << c.what;
  }
  cache.BeginFrame();
  const TextTexture* t = cache.Get(request(combo, 48), Need::StandIn);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->pixelSize, 48) << "made in the next frame";
}

// Drawn letter by letter: a text of one line with a figure in it. Its digits and signs are made
// ahead for its look and size, after which a new value is laid out without rendering a letter and
// never waits for a budget spent. Texts without a figure, of several lines, or wrapped stay whole.
// An overfull atlas is emptied at the start of a frame, and its lines are made again; past the
// cache's bound, lines go before whole texts.
TEST_F(TextCacheTest, FiguresAreDrawnLetterByLetterFromLettersMadeAhead) {
  using Need = TextCache::Need;
  TextCache cache(renderer.get(), FontPaths{});
  cache.SetLetters(true);
  auto request = [](const std::string& t, int px, int wrap = 0) {
    TextRequest r;
    r.text = &t;
    r.pixelSize = px;
    r.wrapWidth = wrap;
    r.bold = true;
    r.outline = {0.1f, 0.1f, 0.1f, 1};
    return r;
  };
  const std::string hp = "36 / 36", words = "Victory!", lines = "Level\n2", wide = "549.96 / 550 HP left";
  cache.BeginFrame();
  struct Case {
    const char* what;
    TextRequest asked;
    bool letters;
  } kinds[] = {
      {"a figure", request(hp, 39), true},
      {"words", request(words, 39), false},
      {"two lines", request(lines, 39), false},
      {"wrapped", request(wide, 39, 120), false},
      {"within its wrap width", request(wide, 39, 2000), true},
  };
  for (const Case& c : kinds) {
    const TextTexture* t = cache.Get(c.asked);
    ASSERT_NE(t, nullptr) << c.what;
    EXPECT_EQ(t->letters, c.letters) << c.what;
    EXPECT_EQ(!t->texture, c.letters) << c.what;
  }
  EXPECT_TRUE(cache.lettersAheadPending()) << "the figures' looks are noted";
  EXPECT_FALSE(cache.MakeLettersAhead(std::chrono::steady_clock::now() + std::chrono::hours(1)));
  const size_t letters = cache.lettersInAtlas();
  cache.SetMakeBudget(1e-9);  // spent by any text made
  cache.BeginFrame();
  const std::string spent = "-1", next = "-7 / 58.5";
  ASSERT_NE(cache.Get(request(spent, 60)), nullptr);
  const size_t afterSpent = cache.lettersInAtlas();
  const TextTexture* t = cache.Get(request(next, 39), Need::OrLater);
  ASSERT_NE(t, nullptr) << "all its letters were made: it does not wait";
  EXPECT_TRUE(t->letters);
  EXPECT_EQ(cache.lettersInAtlas(), afterSpent) << "no letter rendered for a new value";
  EXPECT_GT(afterSpent, letters) << "another size's letters are its own";
  const TextTexture* standIn = cache.Get(request(next, 41), Need::OrLater);
  ASSERT_NE(standIn, nullptr);
  EXPECT_EQ(standIn->pixelSize, 39) << "another size's letters are not made yet: it waits, as any text";

  // Large figures fill page after page, until the atlas is emptied at a frame's start.
  cache.SetMakeBudget(0);
  std::vector<std::string> big;
  for (int px = 200; px < 400; px += 20) big.push_back("0123456789 " + std::to_string(px));
  for (size_t i = 0; i < big.size(); ++i) ASSERT_NE(cache.Get(request(big[i], 200 + 20 * static_cast<int>(i))), nullptr);
  const size_t full = cache.size();
  cache.BeginFrame();
  EXPECT_EQ(cache.lettersInAtlas(), 0u);
  EXPECT_LT(cache.size(), full) << "the lines drawn from it went with it";
  t = cache.Get(request(hp, 39));
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->letters);
  EXPECT_GT(cache.lettersInAtlas(), 0u);

  // Past the bound, lines of letters go before whole texts: a run of new values does not push
  // out a dialog's text made ahead.
  TextCache bounded(renderer.get(), FontPaths{}, 3);
  bounded.SetLetters(true);
  bounded.BeginFrame();
  ASSERT_NE(bounded.Get(request(words, 39)), nullptr);
  std::vector<std::string> values;
  for (int v = 0; v < 12; ++v) values.push_back(std::to_string(v) + " / 36");
  for (const std::string& v : values) {
    bounded.BeginFrame();
    ASSERT_NE(bounded.Get(request(v, 39)), nullptr);
  }
  const uint64_t made = bounded.made();
  ASSERT_NE(bounded.Get(request(words, 39)), nullptr);
  EXPECT_EQ(bounded.made(), made) << "the whole text was kept";
  EXPECT_LE(bounded.size(), 3u);
}

}  // namespace
}  // namespace tr::sdl
