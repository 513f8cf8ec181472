#include "PlatformTestSupport.h"
#include "platform/RaiseRequest.h"

namespace tr::test {
namespace {

// A second start asks the window on its save folder to the front: by any path to that folder,
// and only that folder's window.
TEST(RaiseRequestTest, TheWindowOnTheFolderHearsASecondStart) {
  const fs::path dir = MakeTempDir("raise");
  fs::create_directories(dir / "saves");
  fs::create_directories(dir / "other");
  fs::create_directory_symlink(dir / "saves", dir / "link");
  EXPECT_FALSE(AskOwnerToRaise(dir / "saves")) << "nobody listens yet";
  {
    RaiseListener window;
    ASSERT_TRUE(window.Listen(dir / "saves"));
    EXPECT_FALSE(window.Pending());
    RaiseListener twin;
    EXPECT_FALSE(twin.Listen(dir / "saves")) << "one listener per folder";
    EXPECT_TRUE(AskOwnerToRaise(dir / "link"));
    EXPECT_TRUE(AskOwnerToRaise(dir / "saves"));
    EXPECT_TRUE(window.Pending()) << "both requests at once";
    EXPECT_FALSE(window.Pending());
    EXPECT_FALSE(AskOwnerToRaise(dir / "other"));
    EXPECT_FALSE(AskOwnerToRaise(dir / "missing"));
  }
  EXPECT_FALSE(AskOwnerToRaise(dir / "saves")) << "gone with the window";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tr::test
