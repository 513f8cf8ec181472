// The two dialog layouts of the ad flow: every node the screens bind is there, once, and takes taps.
#include "AdsTestFixture.h"
#include "platform/Input.h"
#include "platform/Node.h"
#include "platform/Resources.h"
#include "platform/UI.h"

namespace adtest {
namespace {

class AdLayoutsTest : public AdsTest {};

TEST_F(AdLayoutsTest, BoundNodesExistOnceWithTheirComponents) {
  struct Case {
    const char* layout;
    std::vector<const char*> buttons, texts, pictures;
  };
  // Each row lists what one layout must hold: buttons and texts are looked up by node name,
  // pictures by the sprite name of an image anywhere in the tree.
  const Case cases[] = {
      {"getproppanel", {"Close_Button", "GetProp_Button", "NO_Button"}, {"Title_Text"}, {"Prop/Remove", "Prop/Shuffle", "Ui/Video"}},
      {"rewardedvideopanel", {"Close_Button"}, {"Title_Text", "Countdown_Text"}, {"Ui/Backdrop", "Ui/Close"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    tr::Node* root = engine->resources().Instantiate(c.layout, engine->uiRoot());
    ASSERT_NE(root, nullptr);
    for (const char* name : c.buttons) {
      // The count comes before the lookup because FindDeep hands back a single node and would not
      // reveal a second one of the same name.
      EXPECT_EQ(root->CountDeep(name), 1) << name;
      tr::Node* n = root->FindDeep(name);
      ASSERT_NE(n, nullptr) << name;
      EXPECT_NE(n->GetComponent<tr::Button>(), nullptr) << name;
      auto* img = n->GetComponent<tr::Image>();
      ASSERT_NE(img, nullptr) << name;
      EXPECT_TRUE(img->raycastTarget) << name;
      // The button is what a tap on its centre presses.
      EXPECT_EQ(tr::ButtonAt(engine->root(), n->WorldPosition()), n->GetComponent<tr::Button>()) << name;
    }
    for (const char* name : c.texts) {
      EXPECT_EQ(root->CountDeep(name), 1) << name;
      tr::Node* n = root->FindDeep(name);
      ASSERT_NE(n, nullptr) << name;
      EXPECT_NE(n->GetComponent<tr::Text>(), nullptr) << name;
    }
    // Collects the sprite of each image in the layout with an explicit stack instead of recursion.
    // The visiting order does not matter, since the pictures are only searched for afterwards.
    std::vector<std::string> sprites;
    std::vector<tr::Node*> stack{root};
    while (!stack.empty()) {
      tr::Node* n = stack.back();
      stack.pop_back();
      if (auto* img = n->GetComponent<tr::Image>()) sprites.push_back(img->sprite);
      for (auto& ch : n->children()) stack.push_back(ch.get());
    }
    for (const char* picture : c.pictures)
      EXPECT_NE(std::find(sprites.begin(), sprites.end(), picture), sprites.end()) << picture;
    // A full-screen backdrop that blocks taps.
    tr::Node* backdrop = root->Find("Backdrop");
    // Fatal on purpose, because the next lines dereference the node.
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->rect.anchorMax, (tr::Vec2{1, 1}));
    EXPECT_TRUE(backdrop->GetComponent<tr::Image>()->raycastTarget);
    // The tap test above searches from the engine root, so this layout has to be gone before the
    // next case builds its own, or its backdrop could take that case's taps.
    root->Destroy();
    engine->FlushDestroyed();
  }
}

}  // namespace
}  // namespace adtest
