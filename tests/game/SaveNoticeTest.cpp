// The player is told in the game when the progress is not being saved.
#include "GameFixture.h"
#include "data/GameData.h"
#include "platform/Node.h"
#include "platform/SaveNotice.h"
#include "platform/SaveStore.h"
#include "platform/UI.h"

namespace tr::test {
namespace {

class SaveNoticeTest : public GameTest {
 protected:
  Node* Banner() { return engine().root()->Find("SaveNotice/Banner"); }
  std::string Reason() {
    Node* n = engine().root()->Find("SaveNotice/Banner/Reason_Text");
    return n && n->GetComponent<Text>() ? n->GetComponent<Text>()->text : "(no reason text)";
  }
};

TEST_F(SaveNoticeTest, AFailedSaveShowsOverTheGameUntilASaveWorks) {
  ASSERT_TRUE(Banner());
  EXPECT_FALSE(Banner()->activeSelf()) << "saving works: nothing to say";

  // The folder goes (a file stands in its place): the attempt counted by Start is not saved.
  std::filesystem::remove_all(saveDir_);
  std::ofstream(saveDir_) << "not a folder";
  StartGame();
  ASSERT_TRUE(Banner()->activeSelf());
  EXPECT_EQ(Reason(), "a save failed (Not a directory)");
  Node* title = engine().root()->Find("SaveNotice/Banner/Title_Text");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->GetComponent<Text>()->text, "Progress is not being saved");
  EXPECT_EQ(engine().root()->children().back()->name, "SaveNotice") << "drawn over every screen";

  // The way is clear again: the next save works and the notice goes.
  std::filesystem::remove(saveDir_);
  std::filesystem::create_directories(saveDir_);
  GameManager::Data()->ChangeMusic();
  Run("frames 1");
  EXPECT_FALSE(Banner()->activeSelf());

  // No lock: nothing is written at all, and the notice says why for the rest of the run.
  engine().saves().HoldWrites("the save folder cannot be locked");
  GameManager::Data()->ChangeMusic();
  Run("frames 1");
  EXPECT_TRUE(Banner()->activeSelf());
  EXPECT_EQ(Reason(), "the save folder cannot be locked");
}

}  // namespace
}  // namespace tr::test
