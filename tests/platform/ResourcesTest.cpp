/*
 * Checks how resource names turn into layouts, text, pictures and sounds, and how layout JSON
 * turns into a tree of nodes. Components registered by name write their Awake, Start and Update
 * calls into two journals, which show when a tree comes to life. Small helpers walk a built tree
 * to describe, measure or check it. Tests that need broken files or links write a temporary asset
 * folder and read it with a Resources object of their own; the others use the engine's or build
 * straight from JSON.
 */
#include <cmath>
#include <functional>

#include "PlatformTestSupport.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/UI.h"

namespace tr::test {
namespace {

// Holds node names in the order of their Awake calls. It is global because layouts create the
// component by its type name, so no test can pass it a journal.
std::vector<std::string> gAwakes;

// Notes its Awake; the test layouts use it.
class AwakeCounter : public Component {
 public:
  void Awake() override { gAwakes.push_back(node()->name); }
};

// Starts and updates share one list, so their order relative to each other can be checked too.
std::vector<std::string> gFrames;

// Notes its Start and its Updates (a component the engine keeps a list of).
class StartNoter : public Component {
 public:
  void Start() override { gFrames.push_back("Start:" + node()->name); }
  void Update(float) override { gFrames.push_back("Update:" + node()->name); }
};

// The tree as far as a layout sets it: names, activity, places and pictures, parents first.
std::string Describe(const Node& n) {
  // Uses the node's own switch, not the state it inherits, so a node under an inactive parent is
  // not marked off.
  std::string out = n.name + (n.activeSelf() ? "" : " (off)") + " at " + std::to_string(n.rect.anchoredPosition.x) + "," +
                    std::to_string(n.rect.anchoredPosition.y) + " size " + std::to_string(n.rect.sizeDelta.x) + ":";
  for (const auto& c : n.components()) {
    // The spelling of a type name depends on the compiler, so these strings are only good for
    // comparing trees within one run.
    out += " " + std::string(typeid(*c).name());
    if (const auto* img = dynamic_cast<const Image*>(c.get()))
      out += "[" + img->sprite + " " + std::to_string(img->color.r) + " " + std::to_string(img->color.a) + "]";
  }
  out += " {";
  // Children are written in their order, so two trees with the same nodes in another order do not
  // compare equal.
  for (const auto& child : n.children()) out += Describe(*child) + ";";
  return out + "}";
}

class ResourcesTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // A layout's unregistered component types are skipped with a warning, so both names must be
    // known before a test layout is built.
    RegisterComponent<AwakeCounter>("AwakeCounter");
    RegisterComponent<StartNoter>("StartNoter");
    gAwakes.clear();
    gFrames.clear();
  }
  Resources& res() { return engine().resources(); }
};

TEST_F(ResourcesTest, NamesStayInsideTheAssets) {
  struct Case {
    std::string name;
    std::optional<std::string> expected;
  } cases[] = {
      {"pieceitem", "pieceitem"},
      {"resources://Effect/DieEffect", "Effect/DieEffect"},
      {"Game/RemoveGame/3", "Game/RemoveGame/3"},
      {"Config/LevelConfig", "Config/LevelConfig"},
      {"", std::nullopt},
      {"resources://", std::nullopt},
      {"..", std::nullopt},
      {"../secret", std::nullopt},
      {"Effect/../../secret", std::nullopt},
      {"Effect/./DieEffect", std::nullopt},
      {"/etc/passwd", std::nullopt},
      {"resources:///etc/passwd", std::nullopt},
      {"Effect\\DieEffect", std::nullopt},
      {"..\\secret", std::nullopt},
      {std::string("pieceitem\0../x", 14), std::nullopt},
      {"Effect//DieEffect", std::nullopt},
      {"Effect/", std::nullopt},
      {"C:/Windows", std::nullopt},
      {"line\nbreak", std::nullopt},
      {std::string(300, 'a'), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Resources::Normalise(c.name), c.expected) << '"' << c.name << '"';
}

TEST_F(ResourcesTest, RefusedAndMissingNamesLoadNothing) {
  LogCapture log;
  // Followed as a path from the layouts folder, this would lead back to an existing layout. It is
  // refused for its ".." alone, wherever it ends up.
  EXPECT_EQ(res().LoadTemplate("../layouts/testpanel"), nullptr);
  EXPECT_EQ(res().Instantiate("/tmp/x", root()), nullptr);
  EXPECT_FALSE(res().LoadText("../../etc/passwd"));
  // Pictures are handed out as names, so a refusal here is an empty string and not a null pointer.
  EXPECT_EQ(res().LoadSprite("a\\b"), "");
  EXPECT_EQ(res().LoadAudio(".."), nullptr);
  EXPECT_TRUE(log.Saw("refused"));
  EXPECT_EQ(res().LoadTemplate("nosuchlayout"), nullptr);
  // Saw empties the captured log, so this line can only come from the load just above and not from
  // the refusals before it.
  EXPECT_TRUE(log.Saw("nosuchlayout"));
  EXPECT_EQ(res().LoadTemplate("nosuchlayout"), nullptr) << "a miss is remembered, not an error twice";
  // The refused Instantiate was given the root as parent and must not have left a node there.
  EXPECT_EQ(root()->ChildCount(), 2u) << "only the engine's own roots";
}

TEST_F(ResourcesTest, SymlinkPointingOutOfTheAssetsIsRefused) {
  fs::path assets = MakeTempDir("assets"), outside = MakeTempDir("outside");
  WriteFile(outside / "secret.json", R"({"name": "Secret"})");
  WriteFile(assets / "layouts" / "real.json", R"({"name": "Real"})");
  fs::create_directories(assets / "Config");
  // These names hold nothing that Normalise would refuse, so the escape shows only once the links
  // are followed. Covered are a linked layout file, a linked folder on the way to a file, and a
  // linked text resource.
  fs::create_symlink(outside / "secret.json", assets / "layouts" / "leak.json");
  fs::create_directory_symlink(outside, assets / "layouts" / "linkdir");
  fs::create_symlink(outside / "secret.json", assets / "Config" / "Leak.json");
  fs::create_symlink(assets / "layouts" / "real.json", assets / "layouts" / "alias.json");
  {
    LogCapture log;
    Resources r(assets);
    EXPECT_EQ(r.LoadTemplate("leak"), nullptr);
    EXPECT_EQ(r.LoadTemplate("linkdir/secret"), nullptr);
    EXPECT_FALSE(r.LoadText("Config/Leak"));
    ASSERT_NE(r.LoadTemplate("alias"), nullptr) << "a link that stays inside is fine";
    // The content comes from the link's target, while the template was asked for by the link's
    // name.
    EXPECT_EQ(r.LoadTemplate("alias")->root["name"], "Real");
  }
  std::error_code ec;
  // The overload with an error code does not throw, so a failed cleanup cannot fail the test.
  fs::remove_all(assets, ec);
  fs::remove_all(outside, ec);
}

TEST_F(ResourcesTest, TemplatesLoadByAssetNameAndByPathAndRunAwakeOnce) {
  const Template* byName = res().LoadTemplate("Effect/TestFx");
  ASSERT_NE(byName, nullptr);
  // Compares pointers: the prefixed and the plain name must share one cache entry.
  EXPECT_EQ(res().LoadTemplate("resources://Effect/TestFx"), byName) << "one cached template";

  Node* parent = root()->CreateChild("Area");
  Node* fx = ResLoader{}.Instantiate("resources://Effect/TestFx", parent);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->parent(), parent) << "it belongs to the area it is placed in";
  EXPECT_EQ(fx->name, "TestFx");
  EXPECT_EQ(fx->rect.sizeDelta, (Vec2{64, 64}));
  EXPECT_EQ(fx->rect.localScale, (Vec3{0.5f, 0.5f, 0.5f}));
  auto* img = fx->GetComponent<Image>();
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(img->sprite, "Fx/Spark");
  EXPECT_FLOAT_EQ(img->color.a, 0.5f);
  EXPECT_NE(fx->Find("Glow"), nullptr);
  EXPECT_EQ(gAwakes, (std::vector<std::string>{"TestFx", "Glow"})) << "after the whole tree exists, parents first";

  Node* second = res().Instantiate("Effect/TestFx", parent);
  EXPECT_NE(second, fx) << "each instantiation is a new tree";
  // Two trees with two counting nodes each.
  EXPECT_EQ(gAwakes.size(), 4u);
  Step();
  // Awake already ran inside Instantiate, so the first frame has none left to run.
  EXPECT_EQ(gAwakes.size(), 4u) << "no second Awake on the first frame";
}

// A tree built ahead is the tree a fresh build gives, and comes to life only when it is
// instantiated: Awake then, Start on the next frame, and the engine's update order as if it had
// been built at that moment.
TEST_F(ResourcesTest, SparesComeToLifeWhenInstantiatedAsAFreshTreeWould) {
  // This only sets how many spares are wanted. Each MakeSpare call then builds one and returns
  // true, until the wanted number is there and it returns false.
  res().KeepSpares("Effect/TestStarts", 2);
  EXPECT_TRUE(res().SparesMissing());
  EXPECT_TRUE(res().MakeSpare());
  EXPECT_TRUE(res().MakeSpare());
  EXPECT_FALSE(res().MakeSpare()) << "two are wanted";
  EXPECT_FALSE(res().SparesMissing());
  EXPECT_EQ(res().SpareCount("resources://Effect/TestStarts"), 2u);
  Step(2);
  EXPECT_TRUE(gAwakes.empty()) << "a spare is not awake";
  EXPECT_TRUE(gFrames.empty()) << "a spare neither starts nor updates";

  // Built without being woken, so this tree adds nothing to the Awake journal that is compared
  // below.
  const std::string fresh = Describe(*BuildNodeTree(res().LoadTemplate("Effect/TestStarts")->root));
  Node* area = root()->CreateChild("Area");
  Node* first = res().Instantiate("Effect/TestStarts", area);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(res().SpareCount("Effect/TestStarts"), 1u) << "the instance was a spare";
  EXPECT_EQ(Describe(*first), fresh);
  // Left is switched off in the layout, so neither it nor Deep beneath it appears here.
  EXPECT_EQ(gAwakes, (std::vector<std::string>{"TestStarts", "Right"})) << "awake once instantiated, parents first";
  // The journals note the name a node has at the time of the call, so renaming the roots tells
  // three otherwise equal trees apart.
  first->name = "First";
  // A fresh build between two spares: the three start and update in the order they were made.
  res().KeepSpares("Effect/TestStarts", 0);
  EXPECT_EQ(res().SpareCount("Effect/TestStarts"), 0u) << "fewer wanted: the extra ones go";
  // No spare is left at this point, so this one has to be built from the template.
  Node* second = res().Instantiate("Effect/TestStarts", area);
  second->name = "Second";
  res().KeepSpares("Effect/TestStarts", 1);
  EXPECT_TRUE(res().MakeSpare());
  Node* third = res().Instantiate("Effect/TestStarts", area);
  third->name = "Third";
  // Cuts off the differing root names, "Third" with 5 letters and "Second" with 6, so that the
  // rest of the spare and of the fresh tree can be compared.
  EXPECT_EQ(Describe(*third).substr(5), Describe(*second).substr(6));
  Step();
  // All starts of the frame come before its first update. Third was built as a spare after Second
  // was instantiated, and First was built before it, yet each takes the place of its
  // instantiation.
  EXPECT_EQ(gFrames, (std::vector<std::string>{"Start:First", "Start:Right", "Start:Second", "Start:Right", "Start:Third", "Start:Right",
                                               "Update:First", "Update:Right", "Update:Second", "Update:Right", "Update:Third", "Update:Right"}));
  // The inactive branch of a spare starts when it is switched on, as in a fresh tree.
  gFrames.clear();
  first->Find("Left")->SetActive(true);
  Step();
  ASSERT_GE(gFrames.size(), 2u);
  // Only the first two entries matter: the updates of every active tree follow them in the same
  // frame.
  EXPECT_EQ(std::vector<std::string>(gFrames.begin(), gFrames.begin() + 2), (std::vector<std::string>{"Start:Left", "Start:Deep"}));
}

TEST_F(ResourcesTest, SparesOfAMissingTemplateAreNotWanted) {
  LogCapture log;
  res().KeepSpares("nosuchlayout", 3);
  // Code that makes spares for as long as some are missing would never finish if a template that
  // cannot load still counted as wanted.
  EXPECT_FALSE(res().SparesMissing());
  EXPECT_FALSE(res().MakeSpare());
  EXPECT_EQ(res().SpareCount("nosuchlayout"), 0u);
}

// Names are remembered as they were asked for: asked again, they give what they gave, and a
// refused one is refused (and said) again.
TEST_F(ResourcesTest, NamesAskedAgainGiveTheSameAnswer) {
  LogCapture log;
  // The second round asks for names already seen. Each Saw consumes the log, so a refusal found in
  // round 1 was written in round 1.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(res().LoadTemplate("../secret"), nullptr);
    EXPECT_TRUE(log.Saw("refused resource name")) << "round " << round;
    EXPECT_EQ(res().LoadSprite("resources://../x"), "");
    EXPECT_TRUE(log.Saw("refused picture name")) << "round " << round;
    EXPECT_EQ(res().LoadTemplate("resources://Effect/TestFx"), res().LoadTemplate("Effect/TestFx"));
    // A picture that the manifest does not list still gives its name without the prefix; only a
    // refused name gives an empty string.
    EXPECT_EQ(res().LoadSprite("resources://Fx/NotDrawn"), "Fx/NotDrawn");
    EXPECT_EQ(res().LoadSprite("Fx/NotDrawn"), "Fx/NotDrawn");
    // Expected true in round 0 and false in round 1, as the miss is logged on the first request
    // only.
    EXPECT_EQ(log.Saw("not in the art manifest"), round == 0) << "a missing picture is said once";
  }
}

TEST_F(ResourcesTest, TextResourcesLoadByName) {
  auto text = res().LoadText("Config/Sample");
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\"Name\": \"one\""), std::string::npos);
  EXPECT_FALSE(res().LoadText("Config/Missing"));
  EXPECT_EQ(*ResLoader{}.LoadText("resources://Config/Sample"), *text);
}

TEST_F(ResourcesTest, UnknownComponentTypesAreSkippedWithAWarning) {
  LogCapture log;
  Node* n = res().Instantiate("oddparts", root());
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(log.Saw("NoSuchComponent"));
  // The unknown type leaves no empty place behind: the node has just the Image and the Text
  // checked below.
  ASSERT_EQ(n->components().size(), 2u);
  EXPECT_NE(n->GetComponent<Image>(), nullptr);
  ASSERT_NE(n->GetComponent<Text>(), nullptr);
  EXPECT_EQ(n->GetComponent<Text>()->text, "kept");
}

// Depth of the deepest chain of nodes.
int Depth(const Node* n) {
  // Stays 0 for a node without children, so a leaf has depth 1.
  int d = 0;
  for (auto& c : n->children()) d = std::max(d, Depth(c.get()));
  return d + 1;
}
size_t CountNodes(const Node* n) {
  size_t k = 1;
  for (auto& c : n->children()) k += CountNodes(c.get());
  return k;
}
// Layout numbers are read as doubles but kept as floats. A value such as 1e39 lies above the
// largest float, about 3.4e38, and would turn into infinity if it were simply narrowed, then
// spread through every position computed from it.
bool AllFinite(const Node* n) {
  const auto& r = n->rect;
  for (float v : {r.anchorMin.x, r.anchorMin.y, r.anchorMax.x, r.anchorMax.y, r.pivot.x, r.pivot.y, r.sizeDelta.x,
                  r.sizeDelta.y, r.anchoredPosition.x, r.anchoredPosition.y, r.localEulerAngles.x, r.localEulerAngles.y,
                  r.localEulerAngles.z, r.localScale.x, r.localScale.y, r.localScale.z})
    if (!std::isfinite(v)) return false;
  if (auto* img = n->GetComponent<Image>())
    for (float v : {img->color.r, img->color.g, img->color.b, img->color.a})
      if (!std::isfinite(v)) return false;
  if (auto* text = n->GetComponent<Text>(); text && !std::isfinite(text->fontSize)) return false;
  for (auto& c : n->children())
    if (!AllFinite(c.get())) return false;
  return true;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST_F(ResourcesTest, MalformedLayoutsBuildWhatTheyCanWithoutThrowing) {
  LogCapture log;
  // Each text is valid JSON with wrong types or extreme numbers in it, so parsing succeeds and
  // BuildNodeTree has to cope with the content.
  const char* objects[] = {
      R"({"name": 5, "active": "yes", "stretch": "yes"})",
      R"({"stretch": 1, "rect": [], "components": {}, "children": "x"})",
      R"({"rect": {"pos": "x", "size": [1], "scale": [1, "a", 3], "rot": {}, "anchorMin": [null, 1], "pivot": true}})",
      R"({"rect": {"size": [1e300, -1e300], "pos": [1e39, 0], "scale": -1e200, "rot": [1e40, 0, 0]},
          "components": [{"type": "Image", "alpha": 1e300, "color": [1e39, 0, 0]}, {"type": "Text", "fontSize": -1e300}]})",
      R"({"components": [{"type": "Image", "color": 12, "sprite": 4, "raycast": "no", "alpha": "x"},
                         {"type": "Text", "fontSize": "big", "align": 3, "color": [1, "x", null], "outline": "#zzzzzz"},
                         {"type": "Slider", "value": "x"}, {"type": "Button", "interactable": 0},
                         {"type": "Animation", "keys": [1, {"t": "a", "scale": "b", "pos": [1], "color": "zz"}, {"t": -5}],
                          "onEnd": 5, "loop": "y"},
                         {"type": ["Image"]}, {}, null]})",
      R"({"children": [1, null, [], "s", {"name": "ok", "children": [{"children": {}}]}]})",
  };
  for (const char* text : objects) {
    auto j = nlohmann::json::parse(text);
    std::unique_ptr<Node> n;
    EXPECT_NO_THROW(n = BuildNodeTree(j)) << text;
    ASSERT_NE(n, nullptr) << text;
    EXPECT_TRUE(AllFinite(n.get())) << text;
    EXPECT_NO_THROW(AwakeTree(n.get())) << text;
    // The tree joins the engine only after it has been woken, and the frames stepped below then
    // run its components.
    root()->AddChild(std::move(n));
  }
  Step(3);  // start and update what was built (animations with odd keys among it)
  // A layout has to be an object; with any other value at the top there is nothing to build, and
  // the result is null.
  for (const char* text : {"[1, 2]", "\"layout\"", "null", "42"})
    EXPECT_EQ(BuildNodeTree(nlohmann::json::parse(text)), nullptr) << text;
}

// Files nested deeper than any the game ships are refused as they are read: held as values, the
// JSON library would recurse through them.
TEST_F(ResourcesTest, DeeplyNestedFilesAreRefusedWithAClearLine) {
  fs::path assets = MakeTempDir("assets");
  // The brackets balance, so the files are well-formed and depth is the only reason to refuse
  // them.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  WriteFile(assets / "layouts" / "deep.json", R"({"name": "Deep", "children": )" + deep + "}");
  WriteFile(assets / "music" / "deep.json", R"({"tracks": )" + deep + "}");
  WriteFile(assets / "art.json", R"({"pictures": {"a": {"glyph": )" + deep + "}}}");
  {
    LogCapture log;
    Resources r(assets);
    // Reads the art manifest, which is the first of the three refusals looked for below.
    r.Init();
    EXPECT_EQ(r.LoadTemplate("deep"), nullptr);
    EXPECT_EQ(r.LoadAudio("deep"), nullptr);
    // Taken once and kept, because Saw would throw away the other lines while it looks for the
    // first.
    auto lines = log.Take();
    for (const char* what : {"art manifest", "template 'deep'", "audio clip 'deep'"}) {
      bool said = false;
      // Both parts must stand in the same line, so the message names the file it refused.
      for (auto& l : lines) said |= l.find(what) != std::string::npos && l.find("nested deeper than 64 levels") != std::string::npos;
      EXPECT_TRUE(said) << what;
    }
  }
  fs::remove_all(assets);
}

TEST_F(ResourcesTest, DeepAndHugeLayoutsAreCut) {
  LogCapture log;
  const int deep = 20000;
  // Parsed from a string, this passes no file reader with its limit of 64 levels, so BuildNodeTree
  // must stop by itself. The 20000 nodes nest one in another, and only about 32 may be built.
  auto nested = nlohmann::json::parse(Repeat(R"({"name": "n", "children": [)", deep) + "{}" + Repeat("]}", deep));
  auto tree = BuildNodeTree(nested);
  ASSERT_NE(tree, nullptr);
  EXPECT_GE(Depth(tree.get()), 32);
  EXPECT_LE(Depth(tree.get()), 33) << "levels below 32 are left out";

  nlohmann::json wide = {{"name", "wide"}, {"children", nlohmann::json::array()}};
  for (int i = 0; i < 100000; ++i) wide["children"].push_back({{"name", "c"}});
  tree = BuildNodeTree(wide);
  ASSERT_NE(tree, nullptr);
  EXPECT_LE(CountNodes(tree.get()), 5000u);
  // The lower limit keeps a builder that drops nearly everything from passing as one that cuts.
  EXPECT_GE(CountNodes(tree.get()), 1000u);
  EXPECT_TRUE(log.Saw("5000"));

  nlohmann::json many = {{"name", "many"}, {"components", nlohmann::json::array()}};
  // Even entries have an unknown type and odd ones are images, so a warning for each unknown entry
  // would give 50000 lines.
  for (int i = 0; i < 100000; ++i) many["components"].push_back({{"type", i % 2 ? "Image" : "Nope"}});
  tree = BuildNodeTree(many);
  ASSERT_NE(tree, nullptr);
  EXPECT_LE(tree->components().size(), 64u) << "a node takes a bounded number of components";
  EXPECT_GE(tree->components().size(), 8u);
  // The Saw above emptied the log, so only lines from this last build are counted.
  EXPECT_LT(log.Take().size(), 100u) << "one line for the cut, not one per entry";
}

}  // namespace
}  // namespace tr::test
