// The render cache draws the same pixels as drawing every item in order: the real game played
// through a screen change, picks, undo, shuffle, a battle and a resized output, rendered each
// frame by a caching and a non-caching renderer side by side. And so do items kept from frame to
// frame and items sent gathered by texture (a GPU renderer's path, taken here by the software
// renderer with its baked and flattened copies off, its texts drawn letter by letter): a renderer
// that keeps, gathers and caches against one that does none of it.
#include <gtest/gtest.h>

#include <memory>

#include "GameFixture.h"
#include "platform/Resources.h"
#include "platform/sdl/Offscreen.h"
#include "platform/sdl/SceneRenderer.h"

namespace tr::test {
namespace {

class RenderCacheTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    cached_ = sdl::CreateOffscreenRenderer(engine().resources(), 360, 640);
    direct_ = sdl::CreateOffscreenRenderer(engine().resources(), 360, 640);
    ASSERT_TRUE(cached_ && direct_);
    sdl::SceneOf(direct_.get())->SetCaching(false);
    sdl::SceneOf(direct_.get())->SetRetaining(false);
    if (Plain()) {
      for (Renderer* r : {cached_.get(), direct_.get()}) {
        sdl::SceneOf(r)->SetBaking(false);
        sdl::SceneOf(r)->SetFlattening(false);
        sdl::SceneOf(r)->texts().SetLetters(true);
      }
      sdl::SceneOf(cached_.get())->SetBatching(true);
    }
    runner_->frameHook = [this] {
      engine().Frame(1.0f / 60.0f);
      Compare();
    };
  }
  // Baked and flattened copies off (so the first renderer keeps items), texts in letters.
  virtual bool Plain() const { return false; }
  void TearDown() override {
    if (target_[0]) Output(nullptr, nullptr);
    cached_.reset();
    direct_.reset();
    GameTest::TearDown();
  }

  // Both renderers draw the frame; the first difference fails the test with where it is.
  void Compare() {
    if (mismatches_ > 0) return;  // one report is enough
    cached_->Render(engine().root());
    direct_->Render(engine().root());
    sdl::Pixmap a, b;
    ASSERT_TRUE(sdl::ReadPixels(*cached_, &a));
    ASSERT_TRUE(sdl::ReadPixels(*direct_, &b));
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        const sdl::Rgba p = a.at(x, y), q = b.at(x, y);
        if (p.r != q.r || p.g != q.g || p.b != q.b) {
          ++mismatches_;
          cached_->SavePng(std::filesystem::temp_directory_path() / "tile-rescue-cache-cached.png");
          direct_->SavePng(std::filesystem::temp_directory_path() / "tile-rescue-cache-direct.png");
          FAIL() << "frame " << engine().frameCount() << " differs at (" << x << ", " << y << ") after " << step_;
        }
      }
    ++compared_;
  }

  // Draws both into textures of another size from now on (a resized window); null: back to
  // their own surfaces.
  void Output(const int* w, const int* h) {
    Renderer* both[2] = {cached_.get(), direct_.get()};
    for (int i = 0; i < 2; ++i) {
      SDL_Renderer* r = sdl::SceneOf(both[i])->sdl();
      SDL_SetRenderTarget(r, nullptr);
      if (target_[i]) SDL_DestroyTexture(target_[i]);
      target_[i] = w ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, *w, *h) : nullptr;
      if (target_[i]) SDL_SetRenderTarget(r, target_[i]);
    }
  }

  void Step(const char* what, const std::string& lines) {
    step_ = what;
    Run(lines);
  }

  // The main screen, the change to the game, picks, undo, a prop earned and used, a resized
  // output and the battle, each frame compared.
  void PlayThroughAGame() {
    Step("the main screen", "wait 0.5");
    Step("the screen change", "tap RemoveGameMainPanel/Start_Button\nframes 40");
    for (int i = 0; i < 3; ++i) Step("a pick", "tap-piece board " + std::to_string(i * 2) + "\nframes 25");
    Step("undo", "tap RemoveGamePanel/RevocationProp\nframes 30");
    Step("earning the props", "wait 3\ntap RemoveGamePanel/ShuffleProp\ntap GetPropPanel/GetProp_Button\nwait 8");
    Step("shuffle", "tap RemoveGamePanel/ShuffleProp\nframes 40");
    const int w = 450, h = 700;
    Output(&w, &h);
    Step("a resized output", "tap-piece board 1\nframes 20");
    Output(nullptr, nullptr);
    Step("the battle", "key k\nframes 90");
  }

  std::unique_ptr<Renderer> cached_, direct_;
  SDL_Texture* target_[2] = {nullptr, nullptr};
  int mismatches_ = 0;
  long compared_ = 0;
  std::string step_ = "start";
};

TEST_F(RenderCacheTest, CachedFramesMatchDirectOnesThroughAGame) {
  PlayThroughAGame();
  EXPECT_EQ(mismatches_, 0);
  EXPECT_GT(compared_, 300);
  const auto& stats = sdl::SceneOf(cached_.get())->cacheStats();
  EXPECT_GT(stats.hits, stats.composes + stats.direct) << "most frames are drawn from the cache";
}

class RetainedFramesTest : public RenderCacheTest {
 protected:
  bool Plain() const override { return true; }
};

TEST_F(RetainedFramesTest, FramesOfKeptItemsMatchDirectOnesThroughAGame) {
  size_t kept = 0;
  runner_->frameHook = [&] {
    engine().Frame(1.0f / 60.0f);
    Compare();
    kept += sdl::SceneOf(cached_.get())->retainedItems();
  };
  PlayThroughAGame();
  EXPECT_EQ(mismatches_, 0);
  EXPECT_GT(compared_, 300);
  EXPECT_GT(kept, 100u * static_cast<size_t>(compared_)) << "most items are kept";
}

}  // namespace
}  // namespace tr::test

namespace tr::test {
namespace {

Node* Picture(Node* parent, const char* name, Vec2 at, Vec2 size, const char* sprite) {
  Node* n = parent->CreateChild(name);
  n->rect.anchoredPosition = at;
  n->rect.sizeDelta = size;
  n->AddComponent<Image>()->sprite = sprite;
  return n;
}

// Moving things over and under a scene that stands still, as a battle has them: pictures that
// bob (pausing at each turn) under bars drawn over them, a figure that changes now and then, a
// shot crossing everything. Drawn with and without the cache, frame by frame: the same pixels, and
// once it has settled the cache keeps its composed scene, drawing what moves over it.
TEST(RenderCacheSceneTest, MovingThingsOverAndUnderAStillSceneComposeOnce) {
  Engine engine(EngineConfig{TILE_ASSET_DIR, std::filesystem::temp_directory_path() / "tile-cache-scene", 1});
  engine.resources().Init();
  auto cached = sdl::CreateOffscreenRenderer(engine.resources(), 360, 640);
  auto direct = sdl::CreateOffscreenRenderer(engine.resources(), 360, 640);
  ASSERT_TRUE(cached && direct);
  sdl::SceneOf(direct.get())->SetCaching(false);
  Node* root = engine.uiRoot();
  Picture(root, "Sky", {0, 0}, {720, 1280}, "Ui/Sky");
  std::vector<Node*> pets, bars;
  for (int i = 0; i < 6; ++i) pets.push_back(Picture(root, "Pet", {-250.f + 100 * i, 200}, {90, 90}, "Game/RemoveGame/3"));
  for (int i = 0; i < 6; ++i) bars.push_back(Picture(root, "Bar", {-250.f + 100 * i, 150}, {80, 14}, "Ui/Tray"));
  Node* figure = root->CreateChild("Figure");
  figure->rect.anchoredPosition = {0, 500};
  figure->rect.sizeDelta = {400, 60};
  auto* text = figure->AddComponent<Text>();
  text->text = "550 / 550";
  text->fontSize = 36;
  Node* shot = Picture(root, "Shot", {-400, 180}, {40, 40}, "Game/RemoveGame/5");
  Picture(root, "Tray", {0, -470}, {640, 110}, "Ui/Tray");

  int mismatches = 0;
  uint64_t composesAtSettle = 0;
  for (int frame = 0; frame < 400; ++frame) {
    // Bob: up and down over 20 frames, then a rest of 6 at the bottom; every pet its own phase.
    for (size_t i = 0; i < pets.size(); ++i) {
      const int t = (frame + static_cast<int>(i) * 7) % 26;
      const float s = t < 20 ? 1.f + 0.25f * static_cast<float>(t < 10 ? t : 20 - t) / 10 : 1.f;
      pets[i]->rect.localScale = {s, s, 1};
    }
    if (frame % 45 == 0) text->text = std::to_string(550 - frame / 45) + " / 550";
    shot->rect.anchoredPosition.x = -400 + static_cast<float>((frame * 9) % 800);
    engine.Frame(1 / 60.f);
    cached->Render(engine.root());
    direct->Render(engine.root());
    sdl::Pixmap a, b;
    ASSERT_TRUE(sdl::ReadPixels(*cached, &a));
    ASSERT_TRUE(sdl::ReadPixels(*direct, &b));
    for (int y = 0; y < a.height() && mismatches == 0; ++y)
      for (int x = 0; x < a.width(); ++x)
        if (a.at(x, y).r != b.at(x, y).r || a.at(x, y).g != b.at(x, y).g || a.at(x, y).b != b.at(x, y).b) {
          ++mismatches;
          ADD_FAILURE() << "frame " << frame << " differs at (" << x << ", " << y << ")";
          break;
        }
    if (frame == 99) composesAtSettle = sdl::SceneOf(cached.get())->cacheStats().composes;
  }
  const auto& stats = sdl::SceneOf(cached.get())->cacheStats();
  EXPECT_LE(stats.composes - composesAtSettle, 2u) << "the still scene is composed again and again";
  EXPECT_GT(stats.hits, 350u);
  EXPECT_GE(stats.staticItems, 1u) << "the sky at least stays composed";
}

}  // namespace
}  // namespace tr::test
