// Whole attempts played by the bot over many seeds, with the game's invariants checked on every
// frame; and a recorded run that replays to the identical state.
#include <array>
#include <cstdio>
#include <fstream>

#include "GameFixture.h"
#include "app/Bot.h"

namespace tr::test {
namespace {

// Exercises the game over long runs, both inside the test process and through the built program.
// The soak test drives an engine with the bot and sums up the invariant failures it counted. The
// replay tests start the program as a child process, record a run, replay it and compare the
// resulting JSON. Each run gets its own save directory, so a replay cannot lean on what the
// recorded run saved.
TEST(BotSoakTest, ThreeHundredAttemptsKeepEveryInvariant) {
  Log::SetEcho(false);
  long attempts = 0, failures = 0;
  std::vector<std::string> firstFailures;
  for (uint64_t seed = 101; seed <= 106; ++seed) {
    auto dir = FreshDir("soak");
    EngineConfig config;
    config.assetDir = TILE_ASSET_DIR;
    config.saveDir = dir;
    config.seed = seed;
    Engine engine(config);
    BootGame(engine);
    // Six seeds times 50 must reach the 300 attempts asserted below; odd seeds pass 1 and even
    // seeds 3.
    Bot bot(engine, 50, seed % 2 ? 1 : 3);
    // The cap is 1,800,000 frames, ten minutes of game time for each of the 50, so a stuck bot
    // fails the check below instead of hanging the test.
    for (uint64_t frames = 0; !bot.done() && frames < 50ull * 60 * 60 * 10; ++frames) {
      bot.BeforeFrame();
      engine.Frame(1.0f / 60.0f);
      bot.AfterFrame();
    }
    EXPECT_TRUE(bot.done()) << "seed " << seed << ": " << bot.Summary(0);
    attempts += bot.stats().attempts;
    failures += bot.stats().invariantFailures;
    for (auto& f : bot.stats().firstFailures) firstFailures.push_back("seed " + std::to_string(seed) + " " + f);
    EXPECT_GT(bot.stats().level1Wins, 0) << "the bot should beat the first boss now and then";
    std::filesystem::remove_all(dir);
  }
  EXPECT_GE(attempts, 300);
  EXPECT_EQ(failures, 0);
  for (auto& f : firstFailures) ADD_FAILURE() << f;
}

// Returns the program's standard output only. If the pipe cannot be opened the result is empty,
// LastState then yields null, and the callers' is_object check fails.
std::string RunProgram(const std::string& args) {
  std::string cmd = std::string(TILE_BINARY) + " " + args + " 2>/dev/null";
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buf{};
  while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

// Later JSON lines overwrite earlier ones, so the final state wins. Parsing does not throw: a
// malformed line leaves a value that is not an object. The log is left out of the comparison.
nlohmann::json LastState(const std::string& out) {
  nlohmann::json last;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line[0] == '{') last = nlohmann::json::parse(line, nullptr, false);
  if (last.is_object()) last.erase("log");
  return last;
}

TEST(ReplayTest, ARecordedRunReplaysToTheIdenticalState) {
  auto dir = FreshDir("replay");
  // The temporary stream closes at the end of the statement, so the script is complete on disk
  // before the program starts.
  std::ofstream(dir / "play.txt") << "wait 0.5\ntap RemoveGameMainPanel/Start_Button\nwait 0.3\n"
                                     "tap-piece board 3\ntap-piece board 4\nwait 0.2\ntap-at 0 -582\n"
                                     "tap-piece board 0\nkey k\nwait 6\nstate\n";
  std::ofstream(dir / "state.txt") << "state\n";
  auto recorded = LastState(RunProgram("--headless --seed 21 --save-dir " + (dir / "a").string() + " --script " +
                                       (dir / "play.txt").string() + " --record " + (dir / "run.rec").string()));
  auto replayed = LastState(RunProgram("--replay " + (dir / "run.rec").string() + " --save-dir " + (dir / "b").string() +
                                       " --script " + (dir / "state.txt").string()));
  ASSERT_TRUE(recorded.is_object());
  EXPECT_EQ(recorded, replayed);
  // Rules out two runs that agree only because both ended early.
  EXPECT_GT(recorded["frame"].get<int>(), 300);
  std::filesystem::remove_all(dir);
}

TEST(ReplayTest, ABotRunReplaysToTheSameSaveAndABrokenRecordingIsRefused) {
  auto dir = FreshDir("replaybot");
  std::ofstream(dir / "state.txt") << "state\n";
  RunProgram("--headless --bot --games 2 --seed 5 --ads always --save-dir " + (dir / "a").string() + " --record " +
             (dir / "bot.rec").string());
  auto replayed = LastState(RunProgram("--replay " + (dir / "bot.rec").string() + " --save-dir " + (dir / "b").string() +
                                       " --script " + (dir / "state.txt").string()));
  // The bot run prints no state to compare, so its save file stands for the original.
  std::ifstream saved(dir / "a" / "LocalData.json");
  auto original = nlohmann::json::parse(saved, nullptr, false);
  ASSERT_TRUE(replayed.is_object());
  EXPECT_EQ(replayed["save"], original);
  // The first line is a plausible header, so the refusal has to come from the unknown entry after
  // it.
  std::ofstream(dir / "bad.rec") << "{\"replay\":1,\"seed\":1}\n{\"f\":5,\"nonsense\":true}\n";
  int rc = std::system((std::string(TILE_BINARY) + " --replay " + (dir / "bad.rec").string() + " >/dev/null 2>&1").c_str());
  // std::system returns a wait status; the exit code has to be extracted from it.
  EXPECT_EQ(WEXITSTATUS(rc), 2);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tr::test
