#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"

namespace tr::test {
namespace {

// Restores the process-wide log settings after each test.
class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    level_ = Log::Level();
    Log::TakeCaptured();
  }
  void TearDown() override {
    Log::SetLevel(level_);
    Log::SetCapture(false);
    Log::SetEcho(true);
    Log::TakeCaptured();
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

}  // namespace
}  // namespace tr::test
