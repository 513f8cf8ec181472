/*
 * Checks where a log line ends up. A line first has to pass the log's level; what passes goes to
 * the open file, to the capture list if that is switched on, and to stderr if echo is on and the
 * line is within the echo level. The log is process-wide state, so the fixture resets it between
 * tests. Stderr is read through gtest's capture, started before the lines are written and
 * collected after. Further tests cover opening the file: rotating the previous one, failing with a
 * reason, and turning away what is not a plain file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tr::test {
namespace {

// Restores the process-wide log settings after each test.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    level_ = Log::Level();
    // Drops lines left from before this test, so that they are not counted here.
    Log::TakeCaptured();
  }
  void TearDown() override {
    // The level goes back to what SetUp found; the other settings go to fixed values, as they are
    // not saved.
    Log::SetLevel(level_);
    Log::SetCapture(false);
    Log::SetEcho(true);
    Log::SetEchoLevel(LogLevel::Max);
    Log::CloseFile();
    Log::TakeCaptured();
  }
  // A file that is missing or cannot be opened reads as an empty string, not as an error, so a
  // lost file shows up as a difference in contents.
  static std::string Read(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  LogLevel level_{};
};

TEST_F(LogTest, LinesAtOrBelowTheLevelAreWritten) {
  struct Case {
    LogLevel level;
    std::vector<std::string> written;  // of one line per kind, Exception first
  } cases[] = {
      {LogLevel::None, {}},
      {LogLevel::Exception, {"[exception] x"}},
      {LogLevel::Error, {"[exception] x", "[error] e"}},
      {LogLevel::Warning, {"[exception] x", "[error] e", "[warning] w"}},
      {LogLevel::Normal, {"[exception] x", "[error] e", "[warning] w", "[info] i"}},
      {LogLevel::Max, {"[exception] x", "[error] e", "[warning] w", "[info] i", "[debug] d"}},
  };
  for (const auto& c : cases) {
    Log::SetLevel(c.level);
    EXPECT_EQ(Log::Level(), c.level);
    testing::internal::CaptureStderr();
    Log::Exception("x");
    Log::Error("e");
    Log::Warning("w");
    Log::Info("i");
    Log::Write(LogLevel::Max, "d");
    // None is a threshold, not a kind of line. A plain at-or-below comparison would let it through
    // at each level, None included, so it needs a rule of its own.
    Log::Write(LogLevel::None, "never a line");
    std::string out = testing::internal::GetCapturedStderr();
    std::string expected;
    for (auto& l : c.written) expected += l + "\n";
    EXPECT_EQ(out, expected) << "level " << static_cast<int>(c.level);
  }
}

TEST_F(LogTest, CaptureKeepsTheLinesUntilTaken) {
  Log::SetLevel(LogLevel::Normal);
  Log::SetEcho(false);
  Log::SetCapture(true);
  testing::internal::CaptureStderr();
  Log::Info("first ✓");
  Log::Write(LogLevel::Max, "filtered");
  Log::Error("second");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "echo off";
  EXPECT_EQ(Log::TakeCaptured(), (std::vector<std::string>{"first ✓", "second"}));
  EXPECT_TRUE(Log::TakeCaptured().empty());
  Log::SetCapture(false);
  Log::Error("not kept");
  EXPECT_TRUE(Log::TakeCaptured().empty());
}

TEST_F(LogTest, TheTerminalShowsUpToItsLevelWhileFileAndCaptureKeepEveryWrittenLine) {
  const auto dir = std::filesystem::temp_directory_path() / ("tile-log-test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const auto file = dir / "game.log";
  std::string why;
  // The folder was just removed and is not made again here, so OpenFile has to make it.
  ASSERT_TRUE(Log::OpenFile(file, &why)) << why;
  Log::SetLevel(LogLevel::Normal);
  Log::SetEchoLevel(LogLevel::Warning);
  Log::SetCapture(true);
  testing::internal::CaptureStderr();
  Log::Info("admob event :banner_req");
  Log::Warning("picture 'x' is not in the art manifest");
  Log::Write(LogLevel::Max, "above the log's own level");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[warning] picture 'x' is not in the art manifest\n");
  // These are the info and the warning; the Max line is above Normal and is dropped before
  // capture.
  EXPECT_EQ(Log::TakeCaptured().size(), 2u);
  // The file is still open here, so its lines must have reached it without waiting for CloseFile.
  const std::string text = Read(file);
  EXPECT_NE(text.find("[info] admob event :banner_req\n"), std::string::npos) << text;
  EXPECT_NE(text.find("[warning] picture 'x'"), std::string::npos) << text;
  EXPECT_EQ(text.find("above the log's own level"), std::string::npos) << text;

  // The next run starts a new file and keeps this one beside it.
  ASSERT_TRUE(Log::OpenFile(file, &why)) << why;
  Log::Error("second run");
  Log::CloseFile();
  EXPECT_EQ(Read(dir / "game.log.1"), text);
  EXPECT_NE(Read(file).find("[error] second run"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST_F(LogTest, AFileThatCannotBeWrittenIsSaidAndTheLogGoesOn) {
  std::string why;
  // Ordinary folders cannot be made under /proc, whatever rights the test runs with, so the open
  // fails reliably.
  EXPECT_FALSE(Log::OpenFile("/proc/no-such-place/game.log", &why));
  EXPECT_NE(why.find("/proc/no-such-place/game.log"), std::string::npos) << why;
  Log::SetLevel(LogLevel::Warning);
  testing::internal::CaptureStderr();
  Log::Warning("still written");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[warning] still written\n");
}

// Whatever stands at the log's name but a plain file is left as it is: a link is not followed
// (nor its target made), a pipe is not waited on. The log then goes to the terminal only.
TEST_F(LogTest, OnlyAPlainFileIsEverALog) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tile-log-plant-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path log = dir / "game.log", victim = dir / "victim.txt", nowhere = dir / "made-through-the-link";
  std::ofstream(victim) << "the player's own file";
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"a link to a file", [&] { fs::create_symlink(victim, log); }},
      {"a dangling link", [&] { fs::create_symlink(nowhere, log); }},
      {"a folder", [&] { fs::create_directory(log); }},
      // With a folder where the run before is kept, so that the pipe cannot be moved aside.
      {"a pipe", [&] {
         // A failed ASSERT leaves just this lambda, not the test; it compiles because the lambda
         // returns void.
         ASSERT_EQ(::mkfifo(log.c_str(), 0600), 0);
         fs::create_directory(dir / "game.log.1");
       }},
  };
  for (const auto& c : cases) {
    c.plant();
    // A reader keeps the old fopen from waiting for ever, so that it fails here instead.
    int reader = ::open(log.c_str(), O_RDONLY | O_NONBLOCK);
    std::string why;
    EXPECT_FALSE(Log::OpenFile(log, &why)) << c.name;
    EXPECT_NE(why.find(log.string() + " is not a plain file"), std::string::npos) << c.name << ": " << why;
    Log::Error("not for the planted file");
    Log::CloseFile();
    // The dangling link gives no reader, as opening it for reading fails.
    if (reader >= 0) ::close(reader);
    EXPECT_EQ(Read(victim), "the player's own file") << c.name;
    EXPECT_FALSE(fs::exists(nowhere)) << c.name;
    // symlink_status looks at the link itself; a plain exists would follow the dangling link and
    // report nothing there.
    EXPECT_TRUE(fs::exists(fs::symlink_status(log))) << c.name << " is left where it was";
    // Removes a link without touching its target, so victim is still there for the next case.
    fs::remove_all(log);
    fs::remove_all(dir / "game.log.1");
  }
  // A plain file is rotated as ever, and the new log is the user's alone.
  std::ofstream(log) << "the run before\n";
  std::string why;
  ASSERT_TRUE(Log::OpenFile(log, &why)) << why;
  Log::CloseFile();
  EXPECT_EQ(Read(dir / "game.log.1"), "the run before\n");
  struct stat st;
  ASSERT_EQ(::lstat(log.c_str(), &st), 0);
  // Group and others get nothing. A file created with the usual 0666 under a umask of 022 would
  // show 0644 instead.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  fs::remove_all(dir);
}

TEST(LogLevelNames, TheSixLevelsAndTheirEverydayNames) {
  const std::pair<const char*, std::optional<LogLevel>> cases[] = {
      {"none", LogLevel::None},       {"exception", LogLevel::Exception}, {"error", LogLevel::Error},
      {"warning", LogLevel::Warning}, {"normal", LogLevel::Normal},       {"info", LogLevel::Normal},
      {"max", LogLevel::Max},         {"debug", LogLevel::Max},           {"Warning", std::nullopt},
      {"", std::nullopt},             {"3", std::nullopt}};
  // Case matters, so "Warning" is refused, and so are a number and an empty name. Two levels have
  // two names each: normal and info, max and debug.
  for (auto& [name, level] : cases) EXPECT_EQ(Log::ParseLevel(name), level) << name;
}

}  // namespace
}  // namespace tr::test
