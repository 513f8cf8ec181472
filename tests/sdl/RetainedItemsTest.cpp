// A node's draw items kept from the frame before are used again only while nothing that shaped
// them changed: after each kind of change to a scene drawn with kept items, the frame must be
// pixel for pixel what a renderer that never kept anything draws of it.
//
// Kept items are a GPU renderer's path, and so are items sent gathered by texture; the software
// renderer takes them with its baked and flattened copies off, so both renderers here draw the
// atlas's pictures as they are, one keeping and gathering, the other neither.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/UI.h"
#include "platform/sdl/Offscreen.h"
#include "platform/sdl/SceneRenderer.h"

namespace tr::sdl {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<Renderer> PlainRenderer(const Resources& resources, bool retaining, Insets safe = {}) {
  auto r = CreateOffscreenRenderer(resources, 360, 640);
  if (!r) return r;
  SceneRenderer* scene = SceneOf(r.get());
  scene->SetBaking(false);
  scene->SetFlattening(false);
  scene->SetRetaining(retaining);
  scene->SetBatching(retaining);
  scene->SetSafeArea(safe);
  return r;
}

Node* Picture(Node* parent, const char* name, Vec2 at, Vec2 size, const char* sprite, Color colour = {}) {
  Node* n = parent->CreateChild(name);
  n->rect.anchoredPosition = at;
  n->rect.sizeDelta = size;
  auto* image = n->AddComponent<Image>();
  image->sprite = sprite;
  image->color = colour;
  return n;
}

Text* Label(Node* parent, const char* name, Vec2 at, const char* words) {
  Node* n = parent->CreateChild(name);
  n->rect.anchoredPosition = at;
  n->rect.sizeDelta = {300, 60};
  auto* text = n->AddComponent<Text>();
  text->text = words;
  text->fontSize = 36;
  return text;
}

// The first pixel where the two differ, or "" when none does.
std::string FirstDifference(Renderer& a, Renderer& b) {
  Pixmap p, q;
  if (!ReadPixels(a, &p) || !ReadPixels(b, &q)) return "cannot read back";
  if (p.width() != q.width() || p.height() != q.height()) return "sizes differ";
  for (int y = 0; y < p.height(); ++y)
    for (int x = 0; x < p.width(); ++x) {
      const Rgba u = p.at(x, y), v = q.at(x, y);
      if (u.r != v.r || u.g != v.g || u.b != v.b)
        return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(u.r) + "," + std::to_string(u.g) + "," +
               std::to_string(u.b) + " against " + std::to_string(v.r) + "," + std::to_string(v.g) + "," + std::to_string(v.b);
    }
  return "";
}

TEST(RetainedItemsTest, EveryKindOfChangeAfterItemsWereKeptIsDrawnAsAFreshRendererDrawsIt) {
  Engine engine(EngineConfig{TILE_ASSET_DIR, fs::temp_directory_path() / "tile-retained", 1});
  engine.resources().Init();
  Insets safe;
  auto kept = PlainRenderer(engine.resources(), true);
  ASSERT_TRUE(kept);
  SceneRenderer* scene = SceneOf(kept.get());

  Node* root = engine.uiRoot();
  Picture(root, "Sky", {0, 0}, {720, 1280}, "Ui/Sky");
  Node* group = Picture(root, "Group", {0, 150}, {500, 300}, "Ui/Panel", {1, 0.9f, 0.8f, 1});
  Node* pet = Picture(group, "Pet", {-120, 40}, {110, 110}, "Game/RemoveGame/3");
  Node* tile = Picture(group, "Tile", {120, 40}, {77, 77.5f}, "Ui/Tile");
  Text* caption = Label(group, "Caption", {0, -100}, "550 / 550");
  Node* button = Picture(root, "Button", {0, -250}, {260, 90}, "Ui/Button");
  auto* press = button->AddComponent<Button>();
  Text* word = Label(button, "Word", {0, 0}, "Play");
  Node* wide = Picture(root, "Wide", {0, -420}, {300, 80}, "Game/RemoveGame/5");
  Node* orb = Picture(root, "Orb", {-250, -420}, {90, 90}, "Effect/Orb", {1, 1, 1, 0.7f});
  // A picture and a text on one node: the text's items follow the picture's.
  Node* badge = Picture(root, "Badge", {250, -420}, {120, 70}, "Ui/Badge");
  auto* count = badge->AddComponent<Text>();
  count->text = "x3";
  count->fontSize = 40;

  auto pressNow = [&] { press->pressedFrame = engine.frameCount(); };
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nothing", [] {}},
      {"a picture moved", [&] { pet->rect.anchoredPosition.x += 13.25f; }},
      {"its parent moved", [&] { group->rect.anchoredPosition.y -= 21.5f; }},
      {"its parent scaled", [&] { group->rect.localScale = {0.85f, 0.85f, 1}; }},
      {"recoloured", [&] { pet->GetComponent<Image>()->color = {1, 0.5f, 0.5f, 1}; }},
      {"faded", [&] { orb->GetComponent<Image>()->color.a = 0.35f; }},
      {"another picture", [&] { pet->GetComponent<Image>()->sprite = "Game/RemoveGame/7"; }},
      {"a stretched 9-slice picture", [&] { tile->rect.sizeDelta = {140, 60}; }},
      {"another pivot", [&] { tile->rect.pivot = {0, 1}; }},
      {"turned", [&] { pet->rect.localEulerAngles = {0, 0, 30}; }},
      {"mirrored", [&] { pet->rect.localEulerAngles = {0, 180, 0}; }},
      {"the picture fitted to its box", [&] { wide->GetComponent<Image>()->preserveAspect = true; }},
      {"new words", [&] { caption->text = "549 / 550"; }},
      {"a text recoloured", [&] { caption->color = {0.9f, 0.1f, 0.1f, 1}; }},
      {"a text resized", [&] { caption->fontSize = 30; }},
      {"a text aligned left", [&] { caption->align = TextAlign::Left; }},
      {"a text outlined", [&] { word->outline = {0, 0, 0, 1}; }},
      {"a button pressed", pressNow},
      {"the image hidden", [&] { pet->GetComponent<Image>()->enabled = false; }},
      {"the image shown again", [&] { pet->GetComponent<Image>()->enabled = true; }},
      {"a text's picture hidden", [&] { badge->GetComponent<Image>()->color.a = 0; }},
      {"and shown again", [&] { badge->GetComponent<Image>()->color.a = 1; }},
      {"a node made inactive", [&] { tile->SetActive(false); }},
      {"and active again", [&] { tile->SetActive(true); }},
      {"drawn in another order", [&] { pet->SetSiblingIndex(pet->parent()->ChildCount()); }},
      {"a new node", [&] { Picture(group, "New", {0, 40}, {60, 60}, "Game/RemoveGame/2"); }},
      {"a node destroyed", [&] { orb->Destroy(); }},
      {"the letterbox changed", [&] { safe = {20, 0, 44, 0}; scene->SetSafeArea(safe); }},
  };
  // Three still frames before each change, so every part is kept when it comes.
  for (const auto& [what, change] : changes) {
    for (int i = 0; i < 3; ++i) {
      engine.Frame(1 / 60.f);
      kept->Render(engine.root());
    }
    EXPECT_GT(scene->retainedItems(), 5u) << "before " << what << ": nothing was kept";
    change();
    engine.Frame(1 / 60.f);
    kept->Render(engine.root());
    auto fresh = PlainRenderer(engine.resources(), false, safe);
    ASSERT_TRUE(fresh);
    fresh->Render(engine.root());
    EXPECT_EQ(FirstDifference(*kept, *fresh), "") << what;
    // The frame after, kept again, is still right.
    engine.Frame(1 / 60.f);
    kept->Render(engine.root());
    fresh->Render(engine.root());
    EXPECT_EQ(FirstDifference(*kept, *fresh), "") << "the frame after " << what;
  }
}

}  // namespace
}  // namespace tr::sdl
