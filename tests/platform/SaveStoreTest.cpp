#include <unistd.h>

#include "PlatformTestSupport.h"
#include "platform/SaveStore.h"

namespace tr::test {
namespace {

class SaveStoreTest : public PlatformTest {
 protected:
  SaveStore& saves() { return engine().saves(); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(saveDir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  const nlohmann::json record_ = {{"BossHp", 550}, {"Name", "Ünïcødé ✓"}, {"List", {1, 2, 3}}, {"Nested", {{"a", nullptr}}}};
};

TEST_F(SaveStoreTest, RecordsRoundTripWhole) {
  EXPECT_FALSE(saves().HasKey("LocalData"));
  EXPECT_EQ(saves().Load("LocalData").status, SaveStore::Status::Missing);
  ASSERT_TRUE(saves().Save("LocalData", record_));
  EXPECT_TRUE(saves().HasKey("LocalData"));
  auto loaded = saves().Load("LocalData");
  EXPECT_EQ(loaded.status, SaveStore::Status::Ok);
  EXPECT_EQ(loaded.value, record_);

  // A second store on the same folder (the next start of the game) reads the same.
  SaveStore again(saveDir_);
  EXPECT_EQ(again.Load("LocalData").value, record_);

  // Not waiting for the disk (bot runs) still writes the whole record in place.
  nlohmann::json next = record_;
  next["BossHp"] = 9;
  saves().SetDurable(false);
  ASSERT_TRUE(saves().Save("LocalData", next));
  EXPECT_EQ(again.Load("LocalData").value, next);
  EXPECT_EQ(Files(), std::vector<std::string>{"LocalData.json"});
}

TEST_F(SaveStoreTest, SaveReplacesTheRecordAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(saves().Save("LocalData", record_));
  EXPECT_EQ(Files(), std::vector<std::string>{"LocalData.json"});
  // A crash mid-write of an earlier run left a half temporary file: it is never read as the record ...
  WriteFile(saveDir_ / "LocalData.json.tmp", "{\"BossHp\": 1");
  EXPECT_EQ(saves().Load("LocalData").value, record_);
  // ... and the next save writes over it.
  nlohmann::json next = record_;
  next["BossHp"] = 7;
  ASSERT_TRUE(saves().Save("LocalData", next));
  EXPECT_EQ(saves().Load("LocalData").value, next);
  EXPECT_EQ(Files(), std::vector<std::string>{"LocalData.json"});
}

TEST_F(SaveStoreTest, FailedWriteKeepsTheOldRecord) {
  LogCapture log;
  ASSERT_TRUE(saves().Save("LocalData", record_));
  nlohmann::json next = {{"BossHp", 1}};

  // The temporary file cannot be made (its name is taken by a folder).
  fs::create_directory(saveDir_ / "LocalData.json.tmp");
  EXPECT_FALSE(saves().Save("LocalData", next));
  EXPECT_EQ(saves().Load("LocalData").value, record_);
  EXPECT_TRUE(log.Saw("LocalData"));
  fs::remove(saveDir_ / "LocalData.json.tmp");

  // The rename cannot replace the record (a folder stands where it would go).
  fs::create_directory(saveDir_ / "Other.json");
  EXPECT_FALSE(saves().Save("Other", next));
  EXPECT_TRUE(fs::is_directory(saveDir_ / "Other.json"));
  EXPECT_FALSE(fs::exists(saveDir_ / "Other.json.tmp")) << "the temporary file is cleaned up";

  EXPECT_TRUE(saves().Save("LocalData", next)) << "and saving works again once the way is clear";
}

TEST_F(SaveStoreTest, ReadOnlyFolderKeepsTheOldRecord) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  LogCapture log;
  ASSERT_TRUE(saves().Save("LocalData", record_));
  fs::permissions(saveDir_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(saves().Save("LocalData", {{"BossHp", 1}}));
  fs::permissions(saveDir_, fs::perms::owner_all);
  EXPECT_EQ(saves().Load("LocalData").value, record_);
}

TEST_F(SaveStoreTest, DamagedRecordIsCorruptAndCanBeQuarantined) {
  const std::string damaged[] = {"", "{", "{\"BossHp\": 55", "\xff\xfe{}", "{} trailing", "{\"s\": \"\xc3\"}", std::string("{\0}", 3)};
  for (const auto& bytes : damaged) {
    WriteFile(saveDir_ / "LocalData.json", bytes);
    auto loaded = saves().Load("LocalData");
    EXPECT_EQ(loaded.status, SaveStore::Status::Corrupt) << '"' << bytes << '"';
    EXPECT_FALSE(loaded.error.empty());
  }

  auto moved = saves().Quarantine("LocalData");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->filename(), "LocalData.json.bad-1");
  EXPECT_TRUE(fs::exists(*moved)) << "kept for a look, not deleted";
  EXPECT_FALSE(saves().HasKey("LocalData"));
  EXPECT_EQ(saves().Load("LocalData").status, SaveStore::Status::Missing);

  WriteFile(saveDir_ / "LocalData.json", "{");
  EXPECT_EQ(saves().Quarantine("LocalData")->filename(), "LocalData.json.bad-2") << "an earlier one is not overwritten";
  EXPECT_FALSE(saves().Quarantine("LocalData")) << "nothing left to move";
}

TEST_F(SaveStoreTest, KeysArePlainNames) {
  LogCapture log;
  for (const char* good : {"LocalData", "a", "slot_2", "x-1"}) EXPECT_TRUE(SaveStore::ValidKey(good)) << good;
  const std::string bad[] = {"", "..", "../LocalData", "a/b", "a\\b", "a.b", "a b", "/abs", std::string("a\0b", 3),
                             std::string(65, 'k'), "ä"};
  for (const auto& key : bad) {
    EXPECT_FALSE(SaveStore::ValidKey(key)) << key;
    EXPECT_FALSE(saves().Save(key, record_)) << key;
    EXPECT_FALSE(saves().HasKey(key)) << key;
    EXPECT_EQ(saves().Load(key).status, SaveStore::Status::Missing) << key;
    EXPECT_FALSE(saves().Quarantine(key)) << key;
  }
  EXPECT_TRUE(Files().empty()) << "nothing written";
  EXPECT_FALSE(fs::exists(saveDir_.parent_path() / "LocalData.json"));
}

}  // namespace
}  // namespace tr::test
