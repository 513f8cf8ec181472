/*
 * Checks how the panel manager opens, finds and closes UI panels inside a running engine. Two
 * small panel classes push their lifecycle calls into one shared journal, and the tests compare it
 * with the exact order they expect. Opening runs the panel's calls before it returns. Closing
 * counts at once for the manager, but the nodes stay until the end of the frame, so tests step a
 * frame before they count what is left in the tree.
 */
#include "PlatformTestSupport.h"
#include "platform/Node.h"
#include "platform/Panel.h"
#include "platform/UI.h"

namespace tr::test {
namespace {

struct Greeting : PanelData {
  std::string text;
};

// Global because the manager builds the panels itself, which leaves a test no chance to hand them
// a journal of its own.
std::vector<std::string> gCalls;  // what the panels saw, in order

// Built from tests/platform/assets/layouts/testpanel.json.
class TestPanel : public Panel<TestPanel> {
 public:
  static constexpr std::string_view Name = "TestPanel";
  Text* title = nullptr;
  Button* close = nullptr;
  void OnInit(std::shared_ptr<PanelData> data) override {
    gCalls.push_back(std::string("init:") + (data ? "data" : "none"));
    title = Bind<Text>("Title");
    close = Bind<Button>("Close_Button");
    // The lookup can give null, so the listener is added only to a button that was found.
    if (close) close->AddListener([this] { CloseSelf(); });
  }
  void OnOpen(std::shared_ptr<PanelData> data) override {
    gCalls.push_back("open");
    // Null data and data of another type both fail the cast, and the title then keeps the text it
    // had.
    if (auto g = std::dynamic_pointer_cast<Greeting>(data); g && title) title->text = g->text;
  }
  void OnClose() override { gCalls.push_back("close"); }
};

// Has no layout file.
class BlankPanel : public Panel<BlankPanel> {
 public:
  static constexpr std::string_view Name = "BlankPanel";
  void OnInit(std::shared_ptr<PanelData>) override {
    gCalls.push_back("blank init");
    foundMissing = BindNode("Start_Button") != nullptr;
  }
  // Starts true, so the test that expects false also fails if OnInit never ran.
  bool foundMissing = true;
};

class PanelTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The journal outlives each test's engine, so entries left by an earlier test must go.
    gCalls.clear();
  }
  PanelManager& panels() { return engine().panels(); }
};

TEST_F(PanelTest, OpenBuildsTheLayoutAndRunsInitThenOpenBeforeReturning) {
  auto data = std::make_shared<Greeting>();
  data->text = "Welcome";
  auto* p = panels().Open<TestPanel>(UILevel::Common, data);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"init:data", "open"}));
  EXPECT_EQ(p->node()->name, "TestPanel");
  EXPECT_EQ(p->node()->parent(), panels().LevelRoot(UILevel::Common));
  ASSERT_NE(p->title, nullptr);
  EXPECT_EQ(p->title->text, "Welcome");
  EXPECT_NE(p->close, nullptr);
  EXPECT_EQ(panels().Get<TestPanel>(), p);

  // Levels draw in order: a Pop panel is above every Common one.
  auto* blank = panels().Open<BlankPanel>(UILevel::Pop);
  EXPECT_EQ(blank->node()->parent(), panels().LevelRoot(UILevel::Pop));
  EXPECT_GT(panels().LevelRoot(UILevel::Pop)->SiblingIndex(), panels().LevelRoot(UILevel::Common)->SiblingIndex());
}

TEST_F(PanelTest, OpeningAnOpenPanelReturnsItWithoutOpeningItAgain) {
  auto* first = panels().Open<TestPanel>();
  auto* again = panels().Open<TestPanel>();
  EXPECT_EQ(first, again);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"init:none", "open"}));
  // A second build would show here as a second child, a second registration as a second open
  // panel.
  EXPECT_EQ(panels().LevelRoot(UILevel::Common)->ChildCount(), 1u);
  EXPECT_EQ(panels().OpenPanels().size(), 1u);
}

TEST_F(PanelTest, CloseDestroysThePanelAndAReopenBuildsANewOne) {
  auto* p = panels().Open<TestPanel>();
  // Taken while the panel is alive: p dangles once the frame has ended, but the reference can
  // still be asked and then reads false.
  NodeRef node = p->node();
  p->close->Click();  // the panel's own button closes it
  EXPECT_EQ(panels().Get<TestPanel>(), nullptr) << "closed at once for the manager";
  EXPECT_TRUE(node) << "the nodes go at the end of the frame";
  Step();
  EXPECT_FALSE(node);
  EXPECT_EQ(panels().LevelRoot(UILevel::Common)->ChildCount(), 0u);

  gCalls.clear();
  auto* q = panels().Open<TestPanel>();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"init:none", "open"}));
  EXPECT_EQ(panels().Get<TestPanel>(), q);
  panels().Close<BlankPanel>();  // not open: nothing
  panels().Close(nullptr);
  // The one left is q, so neither of the two calls above touched it.
  EXPECT_EQ(panels().OpenPanels().size(), 1u);
}

TEST_F(PanelTest, ReopenInTheFrameOfTheCloseGivesAFreshPanel) {
  auto* p = panels().Open<TestPanel>();
  panels().Close(p);
  gCalls.clear();
  auto* q = panels().Open<TestPanel>();
  EXPECT_EQ(gCalls, (std::vector<std::string>{"init:none", "open"}));
  // The old panel's nodes are still waiting for the end of the frame when q is built. This step
  // must remove those and spare q, which leaves one child.
  Step();
  EXPECT_EQ(panels().Get<TestPanel>(), q);
  EXPECT_EQ(panels().LevelRoot(UILevel::Common)->ChildCount(), 1u);
}

TEST_F(PanelTest, CloseAllClosesEveryPanel) {
  panels().Open<TestPanel>();
  panels().Open<BlankPanel>(UILevel::Top);
  gCalls.clear();
  panels().CloseAll();
  EXPECT_EQ(gCalls, std::vector<std::string>{"close"}) << "BlankPanel has no OnClose of its own";
  EXPECT_TRUE(panels().OpenPanels().empty());
  Step();
  for (auto level : {UILevel::Bg, UILevel::Common, UILevel::Pop, UILevel::Top})
    EXPECT_EQ(panels().LevelRoot(level)->ChildCount(), 0u);
}

TEST_F(PanelTest, MissingLayoutGivesABlankPanel) {
  LogCapture log;
  auto* p = panels().Open<BlankPanel>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(gCalls, std::vector<std::string>{"blank init"});
  EXPECT_EQ(p->node()->name, "BlankPanel");
  EXPECT_FALSE(p->foundMissing) << "binding a missing child gives null, not a crash";
  EXPECT_TRUE(log.Saw("blankpanel")) << "the missing layout is reported";
  Step(2);
  EXPECT_EQ(panels().Get<BlankPanel>(), p);
}

TEST_F(PanelTest, PanelWhoseNodeWasDestroyedDirectlyIsGoneAndListedOnceWhenReopened) {
  // Goes round the manager: no Close call tells it, so it has to notice the dead node by itself.
  panels().Open<TestPanel>()->node()->Destroy();
  Step();
  EXPECT_EQ(panels().Get<TestPanel>(), nullptr);
  EXPECT_TRUE(panels().OpenPanels().empty());
  auto* again = panels().Open<TestPanel>();
  // A stale entry kept beside the new panel would make this list two long.
  EXPECT_EQ(panels().OpenPanels(), std::vector<UIPanel*>{again});
}

}  // namespace
}  // namespace tr::test
