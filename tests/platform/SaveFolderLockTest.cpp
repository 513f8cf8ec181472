/*
 * Checks that a save folder has one holder at a time, and that Acquire reports Unavailable when
 * something other than a plain file sits at the lock's name. The fixture gives each test its own
 * temporary folder and removes it afterwards.
 */
#include <sys/stat.h>

#include <functional>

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
  // Both locks live in this one process, so a lock counted per process, as POSIX record locks are,
  // would wrongly let the second in.
  EXPECT_EQ(second.Acquire(saves, &error), SaveFolderLock::Result::InUse);
  first.Release();
  EXPECT_EQ(second.Acquire(saves, &error), SaveFolderLock::Result::Owned) << "free again once the owner lets go";
  EXPECT_EQ(first.Acquire(saves, &error), SaveFolderLock::Result::InUse);
}

// Anything but a plain file at the lock's name: never followed nor waited on, and never taken for
// a lock this program holds.
TEST_F(SaveFolderLockTest, OnlyAPlainFileIsEverLocked) {
  const fs::path victim = dir_ / "victim.txt", nowhere = dir_ / "made-through-the-link";
  WriteFile(victim, "keep");
  const fs::path saves = dir_ / "saves", file = saves / SaveFolderLock::kFileName;
  fs::create_directories(saves);
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"a link to a file", [&] { fs::create_symlink(victim, file); }},
      {"a dangling link", [&] { fs::create_symlink(nowhere, file); }},
      {"a folder", [&] { fs::create_directory(file); }},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
  };
  for (const auto& c : cases) {
    c.plant();
    std::string error;
    SaveFolderLock lock;
    EXPECT_EQ(lock.Acquire(saves, &error), SaveFolderLock::Result::Unavailable) << c.name;
    EXPECT_FALSE(lock.owned()) << c.name;
    EXPECT_NE(error.find(file.string() + " is "), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(ReadFile(victim), "keep");
    // Opening a dangling link with a create flag would make its target, so the target must still
    // be missing.
    EXPECT_FALSE(fs::exists(nowhere)) << c.name;
    // The cases share one name, so it is freed for the next; remove_all deletes a link itself, not
    // its target, so victim.txt lasts through the loop.
    fs::remove_all(file);
  }
}

}  // namespace
}  // namespace tr::test
