// The program as a whole, run as a separate process: its command line, its replays and
// recordings, the save folder it owns, and the files it writes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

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

  // A file system of its own for one command, `size` big, at `mount` (a tmpfs in a private
  // mount namespace: gone with the command). Empty when this machine cannot make one (not root).
  static std::string OnTinyDisk(const fs::path& mount, const std::string& options, const std::string& command) {
    if (std::system("unshare --mount --propagation private true >/dev/null 2>&1") != 0) return "";
    fs::create_directories(mount);
    return "unshare --mount --propagation private sh -c 'mount -t tmpfs -o " + options + " tmpfs " + mount.string() +
           " && " + command + "'";
  }

  // The program started with a pipe at its standard input and output, to be signalled.
  struct Child {
    pid_t pid = -1;
    int in = -1, out = -1;
  };
  Child Start(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env = {}) {
    int in[2], out[2];
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const std::string err = (dir_ / "stderr.txt").string();
    Child c;
    c.pid = ::fork();
    if (c.pid == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(e, 2);
      for (auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
      std::vector<char*> argv{const_cast<char*>(TILE_BINARY)};
      for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(TILE_BINARY, argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    c.in = in[1];
    c.out = out[0];
    return c;
  }
  // One line of the child's output, waiting at most half a minute.
  static std::string ReadLine(const Child& c) {
    std::string line;
    char ch;
    while (true) {
      pollfd p{c.out, POLLIN, 0};
      if (::poll(&p, 1, 30000) <= 0 || ::read(c.out, &ch, 1) != 1 || ch == '\n') return line;
      line.push_back(ch);
    }
  }
  // The exit status of the child (-1 when a signal ended it), waiting at most half a minute.
  static int Wait(Child& c) {
    int status = 0;
    for (int i = 0; i < 3000; ++i) {
      if (::waitpid(c.pid, &status, WNOHANG) == c.pid) {
        ::close(c.in);
        ::close(c.out);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(c.pid, SIGKILL);
    ::waitpid(c.pid, &status, 0);
    ::close(c.in);
    ::close(c.out);
    return -2;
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
      // Empty is not left out: no screenshot, the default folder, no replay.
      {{"--screenshot", ""}, false},              {{"--replay", ""}, false},     {{"--save-dir", ""}, false},
      {{"--script", ""}, false},                  {{"--record", ""}, false},     {{"--assets", ""}, false},
      {{"--ads", ""}, false},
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
  // The running game's log and a save of its in flight: a refused start touches neither.
  WriteFile(saves / "tile-rescue.log", "the running game's log\n");
  WriteFile(saves / "LocalData.json.tmp-Ab12Cd", "{\"BossHp\": 5");
  const std::string state = File("state.txt", "state\n");
  // Headless, and a window (there is no display here: the line on stderr is what remains).
  for (const std::string& args : {"--headless --script " + state, std::string("--quiet")}) {
    Outcome o = Run(args + " --save-dir " + saves.string(), "SDL_VIDEODRIVER=dummy");
    EXPECT_EQ(o.status, 2) << args;
    EXPECT_NE(o.err.find("another Tile Rescue is running on the save folder " + saves.string()), std::string::npos)
        << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(fs::exists(saves / "LocalData.json")) << "the saves were not touched";
    EXPECT_EQ(ReadFile(saves / "tile-rescue.log"), "the running game's log\n") << args;
    EXPECT_FALSE(fs::exists(saves / "tile-rescue.log.1")) << args;
    EXPECT_TRUE(fs::exists(saves / "LocalData.json.tmp-Ab12Cd")) << args;
  }
  running.Release();
  EXPECT_EQ(Run("--headless --script " + state + " --save-dir " + saves.string()).status, 0) << "free once it ends";
  EXPECT_FALSE(fs::exists(saves / "LocalData.json.tmp-Ab12Cd")) << "the owner clears what a killed run left";
  EXPECT_TRUE(fs::exists(saves / "LocalData.json"));
}

// Where the folder's lock cannot be had, another program may be writing there unseen: this one
// plays, writes nothing (the attempt it counts would be undone by the other's next save, or
// undo it), says so, and a headless run ends with status 2.
TEST_F(ProgramTest, ALockThatCannotBeHadMeansNothingIsWritten) {
  const fs::path saves = dir_ / "saves", lock = saves / SaveFolderLock::kFileName, nowhere = dir_ / "nowhere";
  const std::string record = R"({"CurrentPrinvess": 1, "ChallengeNum": {"1": 5}})";
  WriteFile(dir_ / "victim.txt", "keep");
  const std::string script = File("start.txt", "frames 1\ntap RemoveGameMainPanel/Start_Button\nwait 0.2\nstate\n");
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"a link", [&] { fs::create_symlink(dir_ / "victim.txt", lock); }},
      {"a dangling link", [&] { fs::create_symlink(nowhere, lock); }},
      {"a folder", [&] { fs::create_directory(lock); }},
  };
  for (const auto& c : cases) {
    fs::remove_all(saves);
    WriteFile(saves / "LocalData.json", record);
    c.plant();
    Outcome o = Run("--headless --seed 3 --script " + script + " --save-dir " + saves.string());
    EXPECT_EQ(o.status, 2) << c.name << ": " << o.err;
    EXPECT_NE(o.out.find("RemoveGamePanel"), std::string::npos) << c.name << ": it plays";
    EXPECT_NE(o.err.find("nothing was saved in " + saves.string() + ": tile-rescue.lock is not a plain file"),
              std::string::npos)
        << c.name << ": " << o.err;
    EXPECT_EQ(ReadFile(saves / "LocalData.json"), record) << c.name;
    EXPECT_FALSE(fs::exists(saves / "Settings.json")) << c.name;
    EXPECT_FALSE(fs::exists(nowhere)) << c.name;
    EXPECT_EQ(ReadFile(dir_ / "victim.txt"), "keep") << c.name;
    size_t files = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(saves)) ++files;
    EXPECT_EQ(files, 2u) << c.name << ": the record and the lock's name, nothing more";
  }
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

// A headless run told to stop (a terminal's Ctrl+C, a service manager's SIGTERM) finishes what it
// writes and cleans up before it goes, with the status a shell gives a process ended by it.
TEST_F(ProgramTest, StopSignalsEndHeadlessRunsCleanly) {
  const std::string rec = Recorded();
  fs::create_directories(dir_ / "tmp");
  for (int signal : {SIGTERM, SIGINT}) {
    const std::string name = signal == SIGTERM ? "SIGTERM" : "SIGINT";
    // A recorded run driven through standard input: its recording keeps its end.
    const fs::path out = dir_ / ("stopped-" + name + ".rec");
    Child run = Start({"--headless", "--seed", "5", "--save-dir", (dir_ / ("saves-" + name)).string(), "--script", "-",
                       "--record", out.string()});
    ASSERT_EQ(::write(run.in, "frames 30\nstate\n", 16), 16);
    EXPECT_NE(ReadLine(run).find("\"frame\":30"), std::string::npos) << name;
    ::kill(run.pid, signal);
    EXPECT_EQ(Wait(run), 128 + signal) << name << ": " << ReadFile(dir_ / "stderr.txt");
    const std::string text = ReadFile(out);
    EXPECT_NE(text.find("{\"end\":true,\"f\":30}\n"), std::string::npos) << name << ": " << text;

    // A replay in a private folder: the folder goes with it.
    Child replay = Start({"--replay", rec, "--script", "-"}, {{"TMPDIR", (dir_ / "tmp").string()}});
    ASSERT_EQ(::write(replay.in, "state\n", 6), 6);
    EXPECT_NE(ReadLine(replay).find("RemoveGameMainPanel"), std::string::npos) << name;
    EXPECT_FALSE(fs::is_empty(dir_ / "tmp"));
    ::kill(replay.pid, signal);
    EXPECT_EQ(Wait(replay), 128 + signal) << name << ": " << ReadFile(dir_ / "stderr.txt");
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp")) << name << ": the replay's folder is gone";
  }
  // A bot run stops too, its recording whole.
  const fs::path botRec = dir_ / "bot.rec";
  Child bot = Start({"--bot", "--headless", "--games", "100000", "--seed", "2", "--save-dir", (dir_ / "bot").string(),
                     "--record", botRec.string()});
  for (int i = 0; i < 500 && !fs::exists(dir_ / "bot" / "LocalData.json"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ::kill(bot.pid, SIGTERM);
  EXPECT_EQ(Wait(bot), 128 + SIGTERM) << ReadFile(dir_ / "stderr.txt");
  std::string error;
  auto played = LoadRecording(botRec.string(), &error);
  ASSERT_TRUE(played) << error;
  EXPECT_NE(ReadFile(botRec).find("\"end\":true"), std::string::npos);
  // Stopped in the middle of a game, the bot leaves none to be continued by the next start.
  EXPECT_FALSE(fs::exists(dir_ / "bot" / "GameInProgress.json"));
}

// With no video to watch the bot turns the prop offer down, as a player would, and plays on.
TEST_F(ProgramTest, TheBotFinishesWhenNoVideoFills) {
  // The ad settings' own fill rate of 0, in a copy of the assets.
  const fs::path assets = dir_ / "assets";
  fs::copy(TILE_ASSET_DIR, assets, fs::copy_options::recursive);
  auto ads = nlohmann::json::parse(ReadFile(fs::path(TILE_ASSET_DIR) / "ads.json"));
  ads["fillRate"] = 0;
  WriteFile(assets / "ads.json", ads.dump());
  for (const std::string& args : {std::string("--ads never"), std::string("--ads 0.001"), "--assets " + assets.string()}) {
    fs::remove_all(dir_ / "bot");
    Outcome o = Run("--bot --headless --games 3 --seed 1 --save-dir " + (dir_ / "bot").string() + " " + args);
    EXPECT_EQ(o.status, 0) << args << ": " << o.err;
    EXPECT_NE(o.out.find("attempts 3 |"), std::string::npos) << args << ": " << o.out;
  }
}

// On a full disk nothing half written stays behind, and the log says the real cause.
TEST_F(ProgramTest, AFullOrReadOnlyDiskLeavesNoHalfFiles) {
  const fs::path disk = dir_ / "disk";
  const std::string bin = TILE_BINARY;
  const std::string fill = "head -c 1000000 /dev/zero > " + disk.string() + "/filler 2>/dev/null; ";
  const std::string wait = File("wait.txt", "wait 0.1\n");
  struct Case {
    const char* name;
    std::string options, command, says;
  };
  const Case cases[] = {
      {"screenshot", "size=64k", fill + bin + " --screenshot " + disk.string() + "/shot.png --save-dir " + (dir_ / "s1").string(),
       "screenshot to '" + disk.string() + "/shot.png' failed"},
      {"recording", "size=64k",
       fill + bin + " --headless --script " + wait + " --save-dir " + (dir_ / "s2").string() + " --record " + disk.string() +
           "/run.rec",
       "the incomplete file is removed"},
      {"saves", "size=64k", fill + bin + " --headless --script " + wait + " --save-dir " + disk.string() + "/saves",
       "the progress is not saved in " + disk.string() + "/saves: the disk is full"},
      {"read-only saves", "size=64k",
       "mkdir " + disk.string() + "/saves && mount -o remount,ro " + disk.string() + " && " + bin +
           " --headless --script " + wait + " --save-dir " + disk.string() + "/saves",
       std::strerror(EROFS)},
  };
  for (const auto& c : cases) {
    const std::string inside = OnTinyDisk(disk, c.options, c.command + " >" + (dir_ / "out.txt").string() + " 2>" +
                                                                  (dir_ / "err.txt").string() + "; echo $? > " +
                                                                  (dir_ / "status.txt").string() + "; ls -A " +
                                                                  disk.string() + " > " + (dir_ / "left.txt").string());
    if (inside.empty()) GTEST_SKIP() << "no file system of its own can be mounted here";
    ASSERT_EQ(std::system(inside.c_str()), 0) << c.name;
    const std::string err = ReadFile(dir_ / "err.txt"), left = ReadFile(dir_ / "left.txt");
    EXPECT_NE(err.find(c.says), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(left.find("shot.png"), std::string::npos) << c.name << ": " << left;
    EXPECT_EQ(left.find("run.rec"), std::string::npos) << c.name << ": " << left;
    EXPECT_EQ(err.find(std::strerror(ENOENT)), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(ReadFile(dir_ / "status.txt"), "2\n") << c.name << ": " << err;
  }
}

}  // namespace
}  // namespace tr::test
