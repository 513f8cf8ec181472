// The program as a whole, run as a separate process: its command line, its replays and
// recordings, the save folder it owns, and the files it writes.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>

#include "GameFixture.h"
#include "TestFiles.h"
#include "app/Options.h"
#include "app/Replay.h"
#include "platform/Node.h"
#include "platform/SaveFolderLock.h"

namespace tr::test {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out, err;
};

class ProgramTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program with `args` (and `env` before it), at most a minute.
  Outcome Run(const std::string& args, const std::string& env = "") {
    const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
    std::string cmd = env + " timeout 60 " + TILE_BINARY + " " + args + " >" + out.string() + " 2>" + err.string() +
                      " </dev/null";
    int rc = std::system(cmd.c_str());
    Outcome o;
    o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    o.out = ReadFile(out);
    o.err = ReadFile(err);
    return o;
  }
  std::string File(const std::string& name, const std::string& text) {
    WriteFile(dir_ / name, text);
    return (dir_ / name).string();
  }
  // A short recorded run (the first-run saves; the main screen, then a wait).
  std::string Recorded() {
    const std::string script = File("wait.txt", "wait 0.3\n");
    Outcome o = Run("--headless --seed 4 --save-dir " + (dir_ / "recorded").string() + " --script " + script +
                    " --record " + (dir_ / "run.rec").string());
    EXPECT_EQ(o.status, 0) << o.err;
    return (dir_ / "run.rec").string();
  }

  fs::path dir_ = FreshDir("program");
};

TEST(OptionsTest, NumbersMustBeWholeAndInRange) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
  };
  const Case cases[] = {
      {{"--seed", "18446744073709551615"}, true}, {{"--seed", "0"}, true},       {{"--games", "3"}, true},
      {{"--seed", "-1"}, false},                  {{"--seed", "+1"}, false},     {{"--seed", " 1"}, false},
      {{"--seed", "18446744073709551616"}, false}, {{"--seed", "1x"}, false},    {{"--seed", ""}, false},
      {{"--games", "1x"}, false},                 {{"--games", "0"}, false},     {{"--games", "-2"}, false},
      {{"--games", "2147483648"}, false},         {{"--games", "1.5"}, false},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv{const_cast<char*>("tile-rescue")};
    for (auto& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    std::string error;
    auto o = ParseOptions(static_cast<int>(argv.size()), argv.data(), &error);
    EXPECT_EQ(o.has_value(), c.ok) << c.args[0] << " '" << c.args[1] << "'";
    if (!c.ok) {
      EXPECT_NE(error.find(c.args[0]), std::string::npos) << error;
    }
  }
  std::vector<const char*> seed{"tile-rescue", "--seed", "18446744073709551615"};
  std::string error;
  EXPECT_EQ(ParseOptions(3, const_cast<char**>(seed.data()), &error)->seed, UINT64_MAX);
}

TEST(RecordingReaderTest, RefusesWhatNoRecorderWrites) {
  const std::string header = R"({"replay":1,"seed":3,"ads":"","save":null,"settings":null})";
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"end past ten hours", header + "\n{\"f\":18446744073709551615,\"end\":true}\n", "past the limit of 2160000 frames"},
      {"input past ten hours", header + "\n{\"f\":2160001,\"key\":\"k\"}\n", "past the limit of 2160000 frames"},
      {"deep save", R"({"replay":1,"seed":3,"save":{"x":)" + deep + "}}\n", "line 1: is nested deeper than 65 levels"},
      {"deep event", header + "\n{\"f\":1,\"key\":\"k\",\"x\":" + deep + "}\n", "line 2: is nested deeper than 65 levels"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseRecording(c.text, "bug.rec", &error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
  std::string error;
  auto longest = ParseRecording(header + "\n{\"f\":2160000,\"end\":true}\n", "bug.rec", &error);
  ASSERT_TRUE(longest) << error;
  EXPECT_EQ(longest->endFrame, kMaxRecordingFrames);
}

// The frames of a recording only go forward, and its end frame is the end line's, else the last
// input's: a reader that took frames out of order, or left the end unset, would replay a
// different game or stop at once.
TEST(RecordingReaderTest, FramesGoForwardAndTheEndIsWhereTheRecordingSaysIt) {
  const std::string header = R"({"replay":1,"seed":3})";
  std::string error;
  EXPECT_FALSE(ParseRecording(header + "\n{\"f\":9,\"key\":\"k\"}\n{\"f\":8,\"tap\":[1,2]}\n", "bug.rec", &error));
  EXPECT_NE(error.find("bug.rec line 3: frames out of order"), std::string::npos) << error;
  EXPECT_FALSE(ParseRecording(header + "\n{\"f\":9,\"key\":\"k\"}\n{\"f\":5,\"end\":true}\n", "bug.rec", &error))
      << "an end before the last input";

  struct Case {
    const char* name;
    std::string body;
    uint64_t endFrame;
    std::vector<uint64_t> frames;  // of the inputs, in order
  };
  const Case cases[] = {
      {"the end line's frame", "{\"f\":3,\"key\":\"k\"}\n{\"f\":40,\"end\":true}\n", 40, {3}},
      {"no end line: the last input's frame", "{\"f\":3,\"key\":\"k\"}\n{\"f\":7,\"tap\":[1,2]}\n", 7, {3, 7}},
      {"inputs of one frame keep their order", "{\"f\":5,\"key\":\"k\"}\n{\"f\":5,\"press\":\"0/1\"}\n{\"f\":6,\"end\":true}\n",
       6, {5, 5}},
      {"nothing after the end line is read", "{\"f\":2,\"end\":true}\n{\"f\":1,\"key\":\"k\"}\n", 2, {}},
      {"a header alone ends at frame 0", "", 0, {}},
  };
  for (const Case& c : cases) {
    auto r = ParseRecording(header + "\n" + c.body, "ok.rec", &error);
    ASSERT_TRUE(r) << c.name << ": " << error;
    EXPECT_EQ(r->endFrame, c.endFrame) << c.name;
    std::vector<uint64_t> frames;
    for (const auto& e : r->events) frames.push_back(e.frame);
    EXPECT_EQ(frames, c.frames) << c.name;
  }
  auto same = ParseRecording(header + "\n{\"f\":5,\"key\":\"k\"}\n{\"f\":5,\"press\":\"0/1\"}\n", "ok.rec", &error);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->events[0].kind, Recording::Event::Kind::Key);
  EXPECT_EQ(same->events[1].kind, Recording::Event::Kind::Press);
}

TEST_F(ProgramTest, RecordingLargerThanTheLimitIsRefusedUnread) {
  const fs::path file = dir_ / "huge.rec";
  {
    std::ofstream out(file, std::ios::binary);
    out << R"({"replay":1,"seed":3})" << "\n";
    const std::string line = "{\"f\":1,\"key\":\"k\"}\n";
    for (uint64_t written = 0; written <= kMaxRecordingBytes; written += line.size()) out << line;
  }
  std::string error;
  EXPECT_FALSE(LoadRecording(file.string(), &error));
  EXPECT_NE(error.find("larger than the limit of 64 MiB"), std::string::npos) << error;
}

TEST_F(ProgramTest, HostileRecordingEndsWithAClearLineAndStatus2) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string deepSave = File("deep.rec", R"({"replay":1,"seed":3,"save":{"x":)" + deep + "}}\n{\"f\":5,\"end\":true}\n");
  const std::string forever = File("forever.rec", "{\"replay\":1,\"seed\":3}\n{\"f\":18446744073709551615,\"end\":true}\n");
  for (const std::string& rec : {deepSave, forever}) {
    Outcome o = Run("--replay " + rec);
    EXPECT_EQ(o.status, 2) << rec << ": " << o.err;
    EXPECT_NE(o.err.find(rec + " line"), std::string::npos) << o.err;
  }
}

TEST_F(ProgramTest, RecordingOverADeepSaveKeepsTheSaveAsideAndWorks) {
  WriteFile(dir_ / "saves" / "LocalData.json",
            R"({"BossHp": 500, "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}");
  const std::string script = File("wait.txt", "wait 0.2\n");
  Outcome o = Run("--headless --seed 4 --save-dir " + (dir_ / "saves").string() + " --script " + script + " --record " +
                  (dir_ / "run.rec").string());
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(fs::exists(dir_ / "saves" / "LocalData.json.bad-1"));
  std::string error;
  auto rec = LoadRecording((dir_ / "run.rec").string(), &error);
  ASSERT_TRUE(rec) << error;
  EXPECT_TRUE(rec->save.is_null()) << "the run started from the first-run record";
}

TEST_F(ProgramTest, ReplayWithoutASaveFolderUsesAPrivateOneAndRemovesIt) {
  const std::string rec = Recorded();
  fs::create_directories(dir_ / "tmp");
  const std::string state = File("state.txt", "state\n");
  Outcome o = Run("--replay " + rec + " --script " + state, "TMPDIR=" + (dir_ / "tmp").string());
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("RemoveGameMainPanel"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << "the replay's folder is gone";
}

TEST_F(ProgramTest, ReplayNeverReplacesARecordItDidNotWrite) {
  const std::string rec = Recorded();
  const std::string precious = R"({"CurrentPrinvess": 2, "BossHp": 12.5})";
  WriteFile(dir_ / "mine" / "LocalData.json", precious);
  Outcome o = Run("--replay " + rec + " --save-dir " + (dir_ / "mine").string());
  EXPECT_EQ(o.status, 2);
  EXPECT_NE(o.err.find("already holds the record"), std::string::npos) << o.err;
  EXPECT_EQ(ReadFile(dir_ / "mine" / "LocalData.json"), precious);
  EXPECT_EQ(Run("--replay " + rec + " --save-dir " + (dir_ / "empty").string()).status, 0) << "an empty folder is fine";
}

TEST_F(ProgramTest, SecondProgramOnTheSameSavesLeavesThemAlone) {
  const fs::path saves = dir_ / "saves";
  SaveFolderLock running;
  std::string error;
  ASSERT_EQ(running.Acquire(saves, &error), SaveFolderLock::Result::Owned) << error;
  const std::string state = File("state.txt", "state\n");
  // Headless, and a window (there is no display here: the line on stderr is what remains).
  for (const std::string& args : {"--headless --script " + state, std::string("--quiet")}) {
    Outcome o = Run(args + " --save-dir " + saves.string(), "SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(o.status, 2) << args;
    EXPECT_NE(o.err.find("another Tile Rescue is running on the save folder " + saves.string()), std::string::npos)
        << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(fs::exists(saves / "LocalData.json")) << "the saves were not touched";
  }
  running.Release();
  EXPECT_EQ(Run("--headless --script " + state + " --save-dir " + saves.string()).status, 0) << "free once it ends";
}

TEST_F(ProgramTest, FailedWritesAreErrors) {
  const std::string saves = " --save-dir " + (dir_ / "saves").string();
  const std::string shot = File("shot.txt", "wait 0.1\nscreenshot /dev/full\n");
  const std::string wait = File("wait.txt", "wait 0.1\n");
  struct Case {
    std::string args;
    const char* says;
  };
  const Case cases[] = {
      {"--headless --script " + shot, "screenshot to '/dev/full' failed"},
      {"--screenshot /dev/full", "screenshot to '/dev/full' failed"},
      {"--headless --script " + wait + " --record /dev/full", "writing the recording '/dev/full' failed"},
  };
  for (const auto& c : cases) {
    Outcome o = Run(c.args + saves);
    EXPECT_EQ(o.status, 2) << c.args << ": " << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << c.args << ": " << o.err;
  }
  // And a screenshot that could be written is a whole PNG.
  Outcome o = Run("--screenshot " + (dir_ / "main.png").string() + saves);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReadFile(dir_ / "main.png").substr(1, 3), "PNG");
}

}  // namespace
}  // namespace tr::test
