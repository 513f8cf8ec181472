#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "PlatformTestSupport.h"
#include "platform/Node.h"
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

// The folder is made at a save that finds it missing (the first one, or after it was removed while
// the game ran), however deep; where a file stands in its way the save fails and says so.
TEST_F(SaveStoreTest, AMissingFolderIsMadeByTheSave) {
  SaveStore nested(saveDir_ / "a" / "b");
  ASSERT_TRUE(nested.Save("LocalData", record_));
  fs::remove_all(saveDir_ / "a");
  ASSERT_TRUE(nested.Save("LocalData", record_, SaveStore::Durability::Quick));
  EXPECT_EQ(nested.Load("LocalData").value, record_);

  WriteFile(saveDir_ / "c", "not a folder");
  SaveStore blocked(saveDir_ / "c" / "d");
  EXPECT_FALSE(blocked.Save("LocalData", record_));
  EXPECT_FALSE(blocked.trouble().empty());
}

// Removing a record (the game in progress, once it ended): the file goes; a link under its name
// goes itself, never what it points at; a folder under its name stays; no record is no fault.
TEST_F(SaveStoreTest, RemoveTakesTheRecordFileAndNothingElse) {
  ASSERT_TRUE(saves().Save("GameInProgress", record_, SaveStore::Durability::Quick));
  EXPECT_EQ(saves().Load("GameInProgress").value, record_);
  EXPECT_TRUE(saves().Remove("GameInProgress"));
  EXPECT_FALSE(saves().HasKey("GameInProgress"));
  EXPECT_TRUE(saves().Remove("GameInProgress")) << "nothing there: nothing left";

  const fs::path elsewhere = saveDir_ / "elsewhere.txt";
  WriteFile(elsewhere, "keep me");
  fs::create_symlink(elsewhere, saveDir_ / "GameInProgress.json");
  EXPECT_TRUE(saves().Remove("GameInProgress"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(saveDir_ / "GameInProgress.json")));
  EXPECT_TRUE(fs::exists(elsewhere));

  fs::create_directory(saveDir_ / "GameInProgress.json");
  EXPECT_FALSE(saves().Remove("GameInProgress"));
  EXPECT_TRUE(fs::is_directory(saveDir_ / "GameInProgress.json"));
  EXPECT_FALSE(saves().Remove("../LocalData")) << "a key, not a path";
}

TEST_F(SaveStoreTest, SaveReplacesTheRecordAndLeavesNoTemporaryFile) {
  ASSERT_TRUE(saves().Save("LocalData", record_));
  EXPECT_EQ(Files(), std::vector<std::string>{"LocalData.json"});
  // A crash mid-write of an earlier run left a half temporary file: it is never read as the record ...
  WriteFile(saveDir_ / "LocalData.json.tmp", "{\"BossHp\": 1");
  EXPECT_EQ(saves().Load("LocalData").value, record_);
  // ... and the next save neither uses it nor leaves a temporary file of its own.
  nlohmann::json next = record_;
  next["BossHp"] = 7;
  ASSERT_TRUE(saves().Save("LocalData", next));
  EXPECT_EQ(saves().Load("LocalData").value, next);
  EXPECT_EQ(Files(), (std::vector<std::string>{"LocalData.json", "LocalData.json.tmp"}));
  EXPECT_EQ(ReadFile(saveDir_ / "LocalData.json.tmp"), "{\"BossHp\": 1");
}

// Files anyone could have placed in the folder beforehand: links at the names a save writes
// through, pointing at a file of the player's elsewhere.
TEST_F(SaveStoreTest, PlantedLinksAreNeverFollowed) {
  const fs::path outside = MakeTempDir("victim");
  const fs::path victim = outside / "precious.txt";
  WriteFile(victim, "the player's own file");
  for (const char* name : {"LocalData.json.tmp", "LocalData.json.tmp-000000", "LocalData.json.temp"})
    fs::create_symlink(victim, saveDir_ / name);

  ASSERT_TRUE(saves().Save("LocalData", record_));
  ASSERT_TRUE(saves().Save("LocalData", record_));
  EXPECT_EQ(ReadFile(victim), "the player's own file");
  EXPECT_FALSE(fs::is_symlink(saveDir_ / "LocalData.json")) << "the record is a file of its own";
  EXPECT_EQ(saves().Load("LocalData").value, record_);
  fs::remove_all(outside);
}

TEST_F(SaveStoreTest, FailedWriteKeepsTheOldRecord) {
  LogCapture log;
  ASSERT_TRUE(saves().Save("LocalData", record_));
  nlohmann::json next = {{"BossHp", 1}, {"Padding", std::string(4096, 'x')}};

  // The write fails half way (a file size limit fails it as a full disk would).
  {
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit limit{}, saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    limit.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_FALSE(saves().Save("LocalData", next));
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
  }
  EXPECT_EQ(saves().Load("LocalData").value, record_);
  EXPECT_TRUE(log.Saw(std::strerror(EFBIG))) << "the line says why";
  EXPECT_EQ(Files(), std::vector<std::string>{"LocalData.json"}) << "the temporary file is cleaned up";

  // The rename cannot replace the record (a folder stands where it would go): the line says so,
  // and does not claim a previous record that is not there.
  fs::create_directory(saveDir_ / "Other.json");
  EXPECT_FALSE(saves().Save("Other", next));
  EXPECT_TRUE(fs::is_directory(saveDir_ / "Other.json"));
  auto lines = log.Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find((saveDir_ / "Other.json").string() + " is a folder"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("previous record"), std::string::npos) << lines[0];
  EXPECT_EQ(Files(), (std::vector<std::string>{"LocalData.json", "Other.json"})) << "the temporary file is cleaned up";

  EXPECT_TRUE(saves().Save("LocalData", next)) << "and saving works again once the way is clear";
}

// The player learns from trouble() why the progress is not on disk; the log line names the real
// cause, whatever was looked at after it.
TEST_F(SaveStoreTest, AFailedSaveSaysItsRealCauseUntilASaveWorks) {
  LogCapture log;
  EXPECT_EQ(saves().trouble(), "");
  // No temporary file can be made (no descriptor left; as a read-only folder, the record's
  // absence must not show through as "No such file or directory").
  {
    const int lowest = ::dup(0);
    ::close(lowest);
    rlimit saved{}, limit{};
    getrlimit(RLIMIT_NOFILE, &saved);
    limit = saved;
    limit.rlim_cur = static_cast<rlim_t>(lowest);
    setrlimit(RLIMIT_NOFILE, &limit);
    EXPECT_FALSE(saves().Save("LocalData", record_));
    setrlimit(RLIMIT_NOFILE, &saved);
  }
  auto lines = log.Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(std::string("(") + std::strerror(EMFILE) + ")"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find(std::strerror(ENOENT)), std::string::npos) << lines[0];
  EXPECT_EQ(saves().trouble(), std::string("a save failed (") + std::strerror(EMFILE) + ")");
  ASSERT_TRUE(saves().Save("LocalData", record_));
  EXPECT_EQ(saves().trouble(), "") << "saving works again";
}

// Where the folder's lock cannot be had nothing is written, however it is asked for.
TEST_F(SaveStoreTest, HeldWritesWriteNothing) {
  LogCapture log;
  ASSERT_TRUE(saves().Save("LocalData", record_));
  WriteFile(saveDir_ / "Other.json", "{ damaged");
  saves().HoldWrites("the save folder cannot be locked");
  EXPECT_FALSE(saves().Save("LocalData", {{"BossHp", 1}}));
  EXPECT_FALSE(saves().Quarantine("Other"));
  EXPECT_EQ(saves().RemoveStaleTemporaries(), 0);
  EXPECT_EQ(saves().trouble(), "the save folder cannot be locked");
  EXPECT_EQ(saves().Load("LocalData").value, record_);
  EXPECT_EQ(Files(), (std::vector<std::string>{"LocalData.json", "Other.json"}));
}

// A run killed mid-save leaves its temporary file; the folder's next owner clears what is of
// the store's own naming, and nothing else.
TEST_F(SaveStoreTest, StaleTemporariesOfOurNamingAreRemoved) {
  const char* stale[] = {"LocalData.json.tmp-AbC123", "Settings.json.tmp-000000", "Game_1.json.tmp-zzzzzz"};
  const char* others[] = {"LocalData.json.tmp",        "LocalData.json.tmp-12345", "LocalData.json.tmp-1234567",
                          "LocalData.json.tmp-12.456", "a.b.json.tmp-123456",      "LocalData.json.bad-1",
                          "notes.txt"};
  for (const char* name : stale) WriteFile(saveDir_ / name, "{\"BossHp\": 1");
  for (const char* name : others) WriteFile(saveDir_ / name, "kept");
  WriteFile(saveDir_ / "elsewhere", "kept");
  fs::create_symlink(saveDir_ / "elsewhere", saveDir_ / "LocalData.json.tmp-link00");
  fs::create_directory(saveDir_ / "LocalData.json.tmp-folder");
  EXPECT_EQ(saves().RemoveStaleTemporaries(), 3);
  for (const char* name : stale) EXPECT_FALSE(fs::exists(saveDir_ / name)) << name;
  for (const char* name : others) EXPECT_EQ(ReadFile(saveDir_ / name), "kept") << name;
  EXPECT_TRUE(fs::is_symlink(saveDir_ / "LocalData.json.tmp-link00")) << "not a file of ours";
  EXPECT_TRUE(fs::is_directory(saveDir_ / "LocalData.json.tmp-folder"));
  EXPECT_EQ(ReadFile(saveDir_ / "elsewhere"), "kept");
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

TEST_F(SaveStoreTest, KeptRecordsAreNeverReplacedHoweverMany) {
  for (int n = 1; n <= 1000; ++n) WriteFile(saveDir_ / ("LocalData.json.bad-" + std::to_string(n)), std::to_string(n));
  fs::create_symlink(saveDir_ / "nowhere", saveDir_ / "LocalData.json.bad-1001");  // taken, though it leads nowhere
  WriteFile(saveDir_ / "LocalData.json", "{");
  auto moved = saves().Quarantine("LocalData");
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->filename(), "LocalData.json.bad-1002");
  EXPECT_EQ(ReadFile(*moved), "{");
  for (int n : {1, 999, 1000}) EXPECT_EQ(ReadFile(saveDir_ / ("LocalData.json.bad-" + std::to_string(n))), std::to_string(n));
  EXPECT_TRUE(fs::is_symlink(saveDir_ / "LocalData.json.bad-1001"));
}

// What cannot be a record is Corrupt like a damaged file (and so kept aside by the game), and
// never read whole or into a value the JSON library would recurse through.
TEST_F(SaveStoreTest, HugeOrDeepRecordsAreCorrupt) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"larger than the limit", "{\"a\": 1}" + std::string(kMaxRecordBytes, ' '), "larger than 1 MiB"},
      {"nested 100000 deep", "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
       "nested deeper than 64 levels"},
      {"nested 65 deep", std::string(65, '[') + std::string(65, ']'), "nested deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    WriteFile(saveDir_ / "LocalData.json", c.bytes);
    auto loaded = saves().Load("LocalData");
    EXPECT_EQ(loaded.status, SaveStore::Status::Corrupt) << c.name;
    EXPECT_NE(loaded.error.find(c.error), std::string::npos) << c.name << ": " << loaded.error;
  }
  // At the limits a record still loads.
  const std::string deepest = std::string(63, '[') + "{}" + std::string(63, ']');
  WriteFile(saveDir_ / "LocalData.json", deepest + std::string(kMaxRecordBytes - deepest.size(), ' '));
  EXPECT_EQ(saves().Load("LocalData").status, SaveStore::Status::Ok);
}

TEST(DefaultSaveDirTest, WithoutHomeIsTheAccountsHomeNotASharedFolder) {
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  const std::string xdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  ::unsetenv("HOME");
  ::unsetenv("XDG_DATA_HOME");
  const fs::path dir = DefaultSaveDir();
  if (!home.empty()) ::setenv("HOME", home.c_str(), 1);
  if (!xdg.empty()) ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  EXPECT_NE(dir, fs::temp_directory_path() / "tile-rescue") << "a fixed name in the shared temp folder";
  const passwd* account = ::getpwuid(::getuid());
  ASSERT_TRUE(account && account->pw_dir);
  EXPECT_EQ(dir, fs::path(account->pw_dir) / ".local/share/tile-rescue");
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
