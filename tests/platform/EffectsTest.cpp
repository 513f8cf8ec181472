// The particle burst, the refusal of a disabled button, and the picture tints of the art
// manifest.
#include <fstream>

#include "PlatformTestSupport.h"
#include "platform/Art.h"
#include "platform/Input.h"
#include "platform/Node.h"
#include "platform/ParticleBurst.h"
#include "platform/Random.h"
#include "platform/UI.h"

namespace tr::test {

using EffectsTest = PlatformTest;

TEST_F(EffectsTest, BurstFliesOutFadesAndRemovesItselfWithoutTheSeededRandom) {
  Random untouched(7);  // the engine's source, seeded as the fixture seeds it
  BurstStyle style;
  style.count = 30;
  style.sprites = {"Ui/Circle", "Ui/Star"};
  style.colors = {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}};
  style.lifeMin = 0.3f;
  style.lifeMax = 0.5f;
  Node* n = ParticleBurst::Spawn(root(), {100, 200}, style);
  ASSERT_NE(n, nullptr);
  NodeRef ref(n);
  EXPECT_EQ(n->ChildCount(), 30u);
  EXPECT_EQ(n->WorldPosition(), (Vec2{100, 200}));
  for (auto& c : n->children()) {
    auto* img = c->GetComponent<Image>();
    ASSERT_NE(img, nullptr);
    EXPECT_FALSE(img->raycastTarget);  // a burst over a button never takes its tap
    EXPECT_TRUE(img->sprite == "Ui/Circle" || img->sprite == "Ui/Star");
    EXPECT_TRUE(img->color == style.colors[0] || img->color == style.colors[1]);
  }
  Step(12);  // 0.2 s: under way, spread out
  ASSERT_TRUE(ref);
  float farthest = 0;
  for (auto& c : n->children()) farthest = std::max(farthest, std::hypot(c->rect.anchoredPosition.x, c->rect.anchoredPosition.y));
  EXPECT_GT(farthest, 30.f);
  Step(20);  // past the longest life
  EXPECT_FALSE(ref);
  EXPECT_EQ(engine().random().Next(), untouched.Next());
  EXPECT_EQ(ParticleBurst::Spawn(nullptr, {}, style), nullptr);
}

// A tappable square with a button: counts its clicks and refusals.
struct Counted {
  Button* button = nullptr;
  int clicks = 0, refusals = 0;
};
Counted MakeButton(Node* parent, const char* name, Vec2 pos) {
  Counted c;
  Node* n = parent->CreateChild(name);
  n->rect.anchoredPosition = pos;
  n->AddComponent<Image>();
  c.button = n->AddComponent<Button>();
  return c;
}

TEST_F(EffectsTest, ADisabledButtonRefusesTapsAndPressesAndAnEnabledOneNeverDoes) {
  Counted a = MakeButton(root(), "A", {0, 0});
  a.button->AddListener([&] { ++a.clicks; });
  a.button->AddRefusedListener([&] { ++a.refusals; });
  engine().input().taps.push_back({0, 0});
  Step();
  EXPECT_EQ(a.clicks, 1);
  EXPECT_EQ(a.refusals, 0);

  a.button->enabled = false;
  engine().input().taps.push_back({0, 0});
  Step();
  EXPECT_FALSE(PressButton(a.button));  // the runner's way: the same answer, still no press
  EXPECT_EQ(a.clicks, 1);
  EXPECT_EQ(a.refusals, 2);

  a.button->node()->SetActive(false);  // a hidden button answers nothing
  EXPECT_FALSE(PressButton(a.button));
  engine().input().taps.push_back({0, 0});
  Step();
  EXPECT_EQ(a.refusals, 2);
}

TEST_F(EffectsTest, ATapThroughADisabledButtonStillPressesTheEnabledOneAboveIt) {
  Counted outer = MakeButton(root(), "Outer", {0, 0});
  outer.button->AddListener([&] { ++outer.clicks; });
  Node* innerNode = outer.button->node()->CreateChild("Inner");
  innerNode->AddComponent<Image>();
  auto* inner = innerNode->AddComponent<Button>();
  int innerRefusals = 0;
  inner->AddRefusedListener([&] { ++innerRefusals; });
  inner->enabled = false;
  engine().input().taps.push_back({0, 0});
  Step();
  EXPECT_EQ(outer.clicks, 1);  // as before: the tap goes on up the tree
  EXPECT_EQ(innerRefusals, 0);
  EXPECT_EQ(NearestButtonAt(root(), {0, 0}), inner);
  EXPECT_EQ(ButtonAt(root(), {0, 0}), outer.button);
}

TEST(ArtTintTest, TintsReadAsOneColourOrAListAndFallBackToTheEntrysOwnColour) {
  auto dir = MakeTempDir("art");
  std::ofstream(dir / "art.json") << R"({
    "One": {"glyph": "x", "fallback": "#ff0000", "tint": "#00ff00"},
    "Rgb": {"glyph": "x", "tint": [0, 0, 1]},
    "Many": {"glyph": "x", "tint": ["#ffffff", [0, 0, 0]]},
    "Plain": {"glyph": "x", "fallback": "#ff0000"},
    "Shape": {"shape": "circle", "color": "#0000ff"}
  })";
  ArtManifest art;
  ASSERT_TRUE(art.Load(dir / "art.json"));
  using Colours = std::vector<Color>;
  EXPECT_EQ(art.Find("One")->MainColours(), (Colours{{0, 1, 0, 1}}));
  EXPECT_EQ(art.Find("Rgb")->MainColours(), (Colours{{0, 0, 1, 1}}));
  EXPECT_EQ(art.Find("Many")->MainColours(), (Colours{{1, 1, 1, 1}, {0, 0, 0, 1}}));
  EXPECT_EQ(art.Find("Plain")->MainColours(), (Colours{{1, 0, 0, 1}}));
  EXPECT_EQ(art.Find("Shape")->MainColours(), (Colours{{0, 0, 1, 1}}));
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace tr::test
