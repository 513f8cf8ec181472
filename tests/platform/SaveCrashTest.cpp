// The save store under sudden death: a child process saves the progress record over and over and
// is killed with SIGKILL at random moments. Whatever the moment, the next start must find a whole
// record, and never one older than the last save the child finished.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <thread>

#include "PlatformTestSupport.h"
#include "platform/SaveStore.h"

namespace tr::test {
namespace {

constexpr const char* kKey = "LocalData";
constexpr size_t kPadding = 16 * 1024;  // makes one save take a while, so kills land mid-write

char PaddingChar(int64_t counter) { return static_cast<char>('a' + counter % 26); }

// A progress record as the game writes it, with the save number and padding that depends on it
// (so a record stitched from two saves would show).
nlohmann::json Record(int64_t counter) {
  nlohmann::json princesses = nlohmann::json::object(), attempts = nlohmann::json::object();
  for (int p = 0; p < 4; ++p) {
    princesses[std::to_string(p)] = p < counter % 5;
    attempts[std::to_string(p)] = counter * (p + 1);
  }
  return {{"PrincessesDic", princesses},
          {"CurrentPrinvess", counter % 5},
          {"ChallengeNum", attempts},
          {"BossHp", 550.0 - static_cast<double>(counter % 550)},
          {"BossMaxHp", 550.0},
          {"IsOpenMusic", counter % 2 == 0},
          {"Counter", counter},
          {"Padding", std::string(kPadding, PaddingChar(counter))}};
}

// The save number of a whole record; fails the test (and returns -1) for anything else.
int64_t CheckWhole(const SaveStore::Loaded& loaded) {
  EXPECT_EQ(loaded.status, SaveStore::Status::Ok) << loaded.error;
  const nlohmann::json& v = loaded.value;
  if (loaded.status != SaveStore::Status::Ok || !v.is_object()) return -1;
  for (const char* field : {"PrincessesDic", "CurrentPrinvess", "ChallengeNum", "BossHp", "BossMaxHp", "IsOpenMusic"})
    EXPECT_TRUE(v.contains(field)) << field;
  if (!v.contains("Counter") || !v["Counter"].is_number_integer() || !v.contains("Padding") || !v["Padding"].is_string()) {
    ADD_FAILURE() << "no save number or padding";
    return -1;
  }
  const int64_t counter = v["Counter"].get<int64_t>();
  EXPECT_EQ(v, Record(counter)) << "record " << counter << " is not the one that save wrote";
  return counter;
}

// The child: saves records first+1, first+2, ... and reports each finished save on `report`.
// Never returns.
[[noreturn]] void SaveForever(const fs::path& dir, int64_t first, int report) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // no orphan if the test itself dies
  SaveStore store(dir);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int64_t counter = first + 1; std::chrono::steady_clock::now() < end; ++counter) {
    if (!store.Save(kKey, Record(counter))) _exit(3);
    if (::write(report, &counter, sizeof counter) != static_cast<ssize_t>(sizeof counter)) _exit(4);
  }
  _exit(0);
}

// The last save number the child reported, or `none` when it reported nothing more; reads the
// pipe to its end.
int64_t LastReported(int fd, int64_t none) {
  int64_t last = none, n = 0;
  ssize_t got;
  while ((got = ::read(fd, &n, sizeof n)) == static_cast<ssize_t>(sizeof n)) last = n;
  EXPECT_EQ(got, 0) << "the report pipe ended in the middle of a number";
  return last;
}

// Waits for the child's first finished save; -1 when it died first.
int64_t FirstReported(int fd) {
  int64_t n = 0;
  return ::read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n) ? n : -1;
}

TEST(SaveCrashTest, KilledMidSaveLeavesAWholeRecordNoOlderThanTheLastFinishedSave) {
  const fs::path dir = MakeTempDir("crash");
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> sleepMicros(0, 3000);

  SaveStore store(dir);
  ASSERT_TRUE(store.Save(kKey, Record(0)));
  int64_t onDisk = 0;
  int killedWhileWriting = 0;
  for (int round = 0; round < 200; ++round) {
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipeFds[0]);
      SaveForever(dir, onDisk, pipeFds[1]);
    }
    ::close(pipeFds[1]);
    // Every other round the clock starts at the first finished save, so that however slow the
    // disk is, half the kills come after progress the record must keep.
    int64_t finished = onDisk;
    if (round % 2 == 1) {
      finished = FirstReported(pipeFds[0]);
      ASSERT_EQ(finished, onDisk + 1) << "the child could not save";
    }
    std::this_thread::sleep_for(std::chrono::microseconds(sleepMicros(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child stopped on its own: " << status;
    finished = LastReported(pipeFds[0], finished);
    ::close(pipeFds[0]);

    const int64_t found = CheckWhole(SaveStore(dir).Load(kKey));
    ASSERT_GE(found, 0) << "round " << round;
    // The save that was under way may have got as far as its rename before the kill.
    ASSERT_GE(found, finished) << "round " << round << ": a finished save was lost";
    ASSERT_LE(found, finished + 1) << "round " << round << ": a record nobody wrote";
    // A kill mid-write leaves the child's temporary file (a fresh name each save): it is never read.
    bool leftOver = false;
    for (auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().starts_with(std::string(kKey) + ".json.tmp")) {
        leftOver = true;
        fs::remove(e.path());
      }
    killedWhileWriting += leftOver;
    onDisk = found;
  }
  // Not a requirement of the store, but the test only means something if kills land mid-save.
  EXPECT_GT(killedWhileWriting, 0) << "no kill landed in the middle of a save";
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
}  // namespace tr::test
