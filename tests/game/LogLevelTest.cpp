// What the program prints: the terminal follows --log-level, while a script's `state` still
// reports every line the game wrote.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "GameFixture.h"

namespace tr::test {
namespace {

// Keeps the two streams of one finished run apart, since the log lines are looked for on stderr
// and the script's `state` report on stdout.
struct Output {
  std::string out, err;
};

Output RunProgram(const std::filesystem::path& dir, const std::string& args) {
  // Each run overwrites the same two files in `dir`, so their text is read back before the next
  // run starts.
  const std::string cmd = std::string(TILE_BINARY) + " " + args + " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  auto read = [](const std::filesystem::path& p) {
    std::stringstream ss;
    // An empty file only sets the fail bit of `ss`; `str()` still returns an empty string.
    ss << std::ifstream(p).rdbuf();
    return ss.str();
  };
  return {read(dir / "out"), read(dir / "err")};
}

TEST(LogLevelTest, TheTerminalFollowsTheLogLevelAndTheScriptStillSeesEveryLine) {
  auto dir = FreshDir("loglevel");
  // The temporary stream closes at the end of this statement, so the script is on disk before the
  // program reads it.
  std::ofstream(dir / "s.txt") << "wait 0.2\nstate\n";
  const std::string common = "--headless --seed 3 --save-dir " + (dir / "save").string() + " --script " + (dir / "s.txt").string();
  Output everything = RunProgram(dir, common);
  EXPECT_NE(everything.err.find("[info] ADMod Init Complete"), std::string::npos) << "headless shows every line by default";
  Output warnings = RunProgram(dir, common + " --log-level warning");
  EXPECT_EQ(warnings.err.find("[info]"), std::string::npos) << warnings.err;
  EXPECT_NE(warnings.out.find("ADMod Init Complete"), std::string::npos) << "the state's log keeps it";
  // Called directly because `RunProgram` expects status 0, while an unknown level has to end in
  // another.
  EXPECT_NE(std::system((std::string(TILE_BINARY) + " --log-level loud >/dev/null 2>&1").c_str()), 0);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tr::test
