#include "PlatformTestSupport.h"
#include "platform/SaveFolderLock.h"

namespace tr::test {
namespace {

class SaveFolderLockTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_ = MakeTempDir("lock");
};

TEST_F(SaveFolderLockTest, OneOwnerAtATime) {
  std::string error;
  SaveFolderLock first, second;
  const fs::path saves = dir_ / "not yet made";
  ASSERT_EQ(first.Acquire(saves, &error), SaveFolderLock::Result::Owned) << error;
  EXPECT_TRUE(fs::is_directory(saves));
  EXPECT_EQ(second.Acquire(saves, &error), SaveFolderLock::Result::InUse);
  first.Release();
  EXPECT_EQ(second.Acquire(saves, &error), SaveFolderLock::Result::Owned) << "free again once the owner lets go";
  EXPECT_EQ(first.Acquire(saves, &error), SaveFolderLock::Result::InUse);
}

TEST_F(SaveFolderLockTest, APlantedLinkIsNotFollowed) {
  const fs::path victim = dir_ / "victim.txt";
  WriteFile(victim, "keep");
  fs::create_directories(dir_ / "saves");
  fs::create_symlink(victim, dir_ / "saves" / SaveFolderLock::kFileName);
  std::string error;
  SaveFolderLock lock;
  EXPECT_EQ(lock.Acquire(dir_ / "saves", &error), SaveFolderLock::Result::Unavailable);
  EXPECT_NE(error.find(SaveFolderLock::kFileName), std::string::npos) << error;
  EXPECT_EQ(ReadFile(victim), "keep");
}

}  // namespace
}  // namespace tr::test
