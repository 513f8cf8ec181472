/*
 * Feeds command lines to a ScriptRunner over a live engine and checks three things: the returned
 * text, where an empty string means success, the frames that passed, and the buttons that fired.
 * The fixture opens one panel and fills it by hand, and its button listeners append their node's
 * path to a shared list, so a test reads that list to learn what was pressed. Single lines go
 * through Exec, while whole scripts go through Run, which yields a status and reports errors on
 * stderr.
 */
#include <sstream>

#include "PlatformTestSupport.h"
#include "platform/Panel.h"
#include "platform/ScriptRunner.h"
#include "platform/UI.h"

namespace tr::test {
namespace {

// A panel without a layout; the test builds its nodes.
class MenuPanel : public Panel<MenuPanel> {
 public:
  // The first part of the paths in these scripts, such as MenuPanel/Play_Button.
  static constexpr std::string_view Name = "MenuPanel";
};

class ScriptRunnerTest : public PlatformTest {
 protected:
  // Builds one node for each way a path or tap can turn out: a pressable button, two nodes sharing
  // the name Mask, three buttons that can't be pressed for different reasons, and a Label with no
  // Button at all.
  void SetUp() override {
    PlatformTest::SetUp();
    runner_ = std::make_unique<ScriptRunner>(engine(), kStep);
    panel_ = engine().panels().Open<MenuPanel>()->node();
    play_ = AddButton(panel_, "Play_Button");
    Node* left = panel_->CreateChild("Left");
    Node* right = panel_->CreateChild("Right");
    AddButton(left, "Mask");
    AddButton(right, "Mask");
    hidden_ = AddButton(panel_->CreateChild("Hidden"), "Hidden_Button");
    // The parent is switched off, not the button, so a tap has to take inactive ancestors into
    // account.
    hidden_->node()->parent()->SetActive(false);
    locked_ = AddButton(panel_, "Locked_Button");
    locked_->interactable = false;
    off_ = AddButton(panel_, "Off_Button");
    off_->enabled = false;
    panel_->CreateChild("Label");
  }
  Button* AddButton(Node* parent, const char* name) {
    Node* n = parent->CreateChild(name);
    n->AddComponent<Image>();
    auto* b = n->AddComponent<Button>();
    b->AddListener([this, n] { clicks_.push_back(n->Path()); });
    return b;
  }
  std::string Exec(const std::string& line) { return runner_->Execute(line, out_); }

  std::unique_ptr<ScriptRunner> runner_;
  std::ostringstream out_;
  Node* panel_ = nullptr;
  Button *play_ = nullptr, *hidden_ = nullptr, *locked_ = nullptr, *off_ = nullptr;
  std::vector<std::string> clicks_;
};

TEST_F(ScriptRunnerTest, WaitAndFramesStepTheFixedFrame) {
  struct Case {
    // With a step of a sixtieth of a second, wait 0.5 is 0.5 * 60 = 30 frames. Differences are
    // compared because the engine runs on from case to case.
    const char* line;
    uint64_t frames;
  } cases[] = {{"wait 0.5", 30}, {"wait 3", 180}, {"wait 0", 0}, {"frames 7", 7}, {"frames 0", 0}, {"wait 1.0e0", 60}};
  for (const auto& c : cases) {
    uint64_t before = engine().frameCount();
    EXPECT_EQ(Exec(c.line), "") << c.line;
    EXPECT_EQ(engine().frameCount() - before, c.frames) << c.line;
  }
  EXPECT_NEAR(engine().time(), 0.5 + 3 + 7 / 60. + 1, 1e-5);
  // Number parsers commonly accept nan and inf, so these need refusing as much as plain text does.
  // They come after the clock check, which sums only the good lines.
  for (const char* bad : {"wait", "wait x", "wait -1", "wait 1 2", "wait nan", "wait inf", "frames", "frames -3", "frames 2x"})
    EXPECT_NE(Exec(bad), "") << bad;
}

TEST_F(ScriptRunnerTest, TapPressesOnlyWhatAPlayerCouldPress) {
  EXPECT_EQ(Exec("tap MenuPanel/Play_Button"), "");
  EXPECT_EQ(clicks_, std::vector<std::string>{play_->node()->Path()});
  clicks_.clear();
  for (const char* line : {"tap MenuPanel/Hidden_Button", "tap MenuPanel/Locked_Button", "tap MenuPanel/Off_Button"})
    EXPECT_EQ(Exec(line), "") << line << ": not an error, just no effect";
  EXPECT_TRUE(clicks_.empty());

  play_->node()->Destroy();  // on its way out: no more taps
  // No frame has run since Destroy, and the path still gives no error, unlike a name that was
  // never there.
  EXPECT_EQ(Exec("tap MenuPanel/Play_Button"), "");
  EXPECT_TRUE(clicks_.empty());
}

TEST_F(ScriptRunnerTest, PathsAreUniqueNamesBelowAPanelOrFullPaths) {
  std::string err;
  EXPECT_EQ(runner_->ResolvePath("MenuPanel", &err), panel_);
  EXPECT_EQ(runner_->ResolvePath("MenuPanel/Play_Button", &err), play_->node());
  EXPECT_EQ(runner_->ResolvePath("MenuPanel/Hidden_Button", &err), hidden_->node()) << "unique at any depth";
  EXPECT_EQ(runner_->ResolvePath("MenuPanel/Right/Mask", &err), panel_->Find("Right/Mask"));

  // Both Left and Right hold a Mask, so the short form is ambiguous and a longer path must pick
  // one.
  EXPECT_EQ(runner_->ResolvePath("MenuPanel/Mask", &err), nullptr);
  EXPECT_NE(err.find("not unique"), std::string::npos) << err;
  EXPECT_EQ(Exec("tap MenuPanel/Left/Mask"), "");
  EXPECT_EQ(clicks_, std::vector<std::string>{panel_->Find("Left/Mask")->Path()});
}

TEST_F(ScriptRunnerTest, BadLinesGiveAnErrorLine) {
  struct Case {
    const char* line;
    const char* mentions;
  } cases[] = {{"jump 3", "unknown command"},
               {"tap MenuPanel/Nowhere", "no node"},
               {"tap OtherPanel/Play_Button", "no open panel"},
               {"tap MenuPanel/Label", "has no button"},
               {"tap MenuPanel/Right/Nowhere", "no node"},
               {"tap", "tap needs"},
               {"tap-at 1", "tap-at needs"},
               {"key", "key needs"},
               {"state now", "no arguments"},
               {"screenshot shot.png", "failed"}};
  for (const auto& c : cases) {
    std::string err = Exec(c.line);
    EXPECT_NE(err.find(c.mentions), std::string::npos) << c.line << " -> " << err;
  }
  // The last of these would fail with an error if it were run as a tap, so an empty result shows
  // that # needs no space after it.
  for (const char* fine : {"", "   ", "# a comment", "  # an indented comment", "#tap Nowhere/X"})
    EXPECT_EQ(Exec(fine), "") << '"' << fine << '"';
}

TEST_F(ScriptRunnerTest, RunStopsAtTheFirstErrorWithStatusTwo) {
  int custom = 0;
  // A handler reports failure by returning text and success by returning an empty string. It holds
  // custom by reference, so it must not run after this test's body ends.
  runner_->AddCommand("count", [&](const std::vector<std::string>& args) -> std::string {
    if (!args.empty()) return "count takes nothing";
    ++custom;
    return "";
  });
  // The first line ends in \r\n, so a stray carriage return must not spoil the 2.
  std::istringstream ok("frames 2\r\ncount\n# done\nstate\n");
  EXPECT_EQ(runner_->Run(ok, out_), 0);
  EXPECT_EQ(custom, 1);
  // Parsing the whole output also proves that state alone wrote to it, since other text would
  // break the JSON.
  auto state = nlohmann::json::parse(out_.str());
  EXPECT_EQ(state["frame"], 2);
  EXPECT_EQ(state["panels"], nlohmann::json::array({"MenuPanel"}));

  testing::internal::CaptureStderr();
  std::istringstream bad("count\ncount extra\ncount\n");
  EXPECT_EQ(runner_->Run(bad, out_), 2);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("line 2"), std::string::npos) << err;
  // The counter carries over from the first script: 1 from there plus 1 from the line before the
  // error.
  EXPECT_EQ(custom, 2) << "nothing after the bad line runs";
}

// A line without end (a script read from /dev/zero) is refused once it is too long, not read
// until memory runs out.
TEST_F(ScriptRunnerTest, AnEndlessLineIsRefusedWithoutBeingReadWhole) {
  struct Endless : std::streambuf {
    size_t given = 0;
    char c = '0';
    int_type underflow() override {
      if (given > (1u << 20)) return traits_type::eof();  // the test's own bound
      ++given;
      // Hands out one character at a time, so given counts exactly what the reader has pulled.
      setg(&c, &c, &c + 1);
      return traits_type::to_int_type(c);
    }
  } endless;
  std::istream in(&endless);
  testing::internal::CaptureStderr();
  EXPECT_EQ(runner_->Run(in, out_), 2);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("script line 1: line too long"), std::string::npos) << err;
  // 4096 characters are allowed, one more shows the line is too long, and one is left for
  // look-ahead.
  EXPECT_LE(endless.given, 4097u + 1) << "read no further than the limit";
  // A line at the limit is still a line.
  std::istringstream longest(std::string(4096, ' ') + "\nstate\n");
  EXPECT_EQ(runner_->Run(longest, out_), 0);
}

TEST_F(ScriptRunnerTest, TapAtAndKeyTakeAFrame) {
  play_->node()->rect.anchoredPosition = {200, 400};  // the panel fills the canvas, centre origin
  uint64_t before = engine().frameCount();
  EXPECT_EQ(Exec("tap-at 200 400"), "");
  EXPECT_EQ(engine().frameCount(), before + 1);
  EXPECT_EQ(clicks_, std::vector<std::string>{play_->node()->Path()});
  EXPECT_EQ(Exec("tap-at -200 400"), "");
  EXPECT_EQ(clicks_.size(), 1u) << "nothing there";
  EXPECT_EQ(Exec("key K"), "");
  // Three commands at one frame each, including the tap that hit nothing.
  EXPECT_EQ(engine().frameCount(), before + 3);
  EXPECT_TRUE(engine().input().keysDown.empty()) << "input lasts one frame";
}

}  // namespace
}  // namespace tr::test
