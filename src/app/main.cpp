// Tile Rescue: windowed by default; --headless for scripts, screenshots and the bot.

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "app/Browser.h"
#include "app/Headless.h"
#include "app/Options.h"
#include "app/Replay.h"
#include "ads/AdsConfig.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/RaiseRequest.h"
#include "platform/SaveFolderLock.h"
#include "platform/SaveStore.h"
#include "platform/StopSignal.h"
#include "platform/sdl/MessageBox.h"

namespace {

namespace fs = std::filesystem;

// A private folder of this run (mkdtemp: a new name, only its owner may enter), removed with
// everything in it when the run ends.
class ScratchFolder {
 public:
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  bool Make(const std::string& tag) {
    path_ = tr::MakePrivateTempFolder(tag);
    return !path_.empty();
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The first record a replay would write over, if the folder holds one.
std::optional<fs::path> RecordIn(const fs::path& dir) {
  for (const char* key : {"LocalData", "Settings", "GameInProgress"}) {
    std::error_code ec;
    fs::path p = dir / (std::string(key) + ".json");
    if (fs::exists(fs::symlink_status(p, ec))) return p;
  }
  return std::nullopt;
}

// What the player is told when the folder's lock cannot be had.
std::string UnlockedReason(const fs::path& saveDir) {
  struct stat st;
  const fs::path lock = saveDir / tr::SaveFolderLock::kFileName;
  if (::lstat(lock.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return std::string(tr::SaveFolderLock::kFileName) + " is not a plain file";
  return "the save folder cannot be locked";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tr;
  std::string error;
  auto options = ParseOptions(argc, argv, &error);
  if (!options) {
    std::cerr << error << "\n" << UsageText();
    return 2;
  }
  if (options->help) {
    std::cout << UsageText();
    return 0;
  }
  if (!options->script.empty()) Log::SetCapture(true);
  if (!options->screenshot.empty() || !options->script.empty() || !options->replay.empty()) options->headless = true;
  // A window hears them from SDL as a quit; a headless run stops at the next frame.
  if (options->headless) CatchStopSignals();
  if (options->quiet || (options->bot && options->headless)) Log::SetEcho(false);
  // A player's terminal shows what went wrong, not the traces; headless runs are for developers.
  Log::SetEchoLevel(options->logLevel.value_or(options->headless ? LogLevel::Max : LogLevel::Warning));
  ScratchFolder scratch;  // outlives the engine and the lock below
  std::optional<Recording> replay;
  if (!options->replay.empty()) {
    replay = LoadRecording(options->replay, &error);
    if (!replay) {
      std::cerr << error << std::endl;
      return 2;
    }
    options->seed = replay->seed;
    options->seedGiven = true;
    options->ads = replay->ads;
    // A replay starts from the recorded saves: in a private folder of its own, or in an empty
    // one it is given. It never replaces a record it did not write.
    if (options->saveDir.empty()) {
      if (!scratch.Make("tile-rescue-replay")) {
        std::cerr << "cannot make a folder for the replay's saves in the temp folder (" << std::strerror(errno) << ")"
                  << std::endl;
        return 2;
      }
      options->saveDir = scratch.path();
    } else if (auto held = RecordIn(options->saveDir)) {
      std::cerr << "--save-dir " << options->saveDir.string() << " already holds the record " << held->string()
                << "; a replay writes the recorded saves, so give it an empty folder" << std::endl;
      return 2;
    }
  }
  EngineConfig config;
  config.assetDir = FindAssetDir(*options);
  config.saveDir = options->saveDir.empty() ? DefaultSaveDir() : options->saveDir;
  config.seed = options->seedGiven ? options->seed
                                   : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  if (!options->ads.empty() && !SetAdsOverride(options->ads)) {
    std::cerr << "--ads needs always, never or a fill rate from 0 to 1, not '" << options->ads << "'\n" << UsageText();
    return 2;
  }
  // The lock first: until it is held nothing in the folder is touched, the log included (a
  // refused start would empty the running game's log).
  SaveFolderLock lock;
  std::string notSaving;  // why this run writes no records, in the player's words
  if (config.saveDir.empty()) {
    notSaving = "there is no folder to save in";
  } else {
    switch (lock.Acquire(config.saveDir, &error)) {
      case SaveFolderLock::Result::Owned:
        break;
      case SaveFolderLock::Result::InUse: {
        std::cerr << "another Tile Rescue is running on the save folder " << config.saveDir.string()
                  << "; this one leaves it alone (give it its own --save-dir)" << std::endl;
        // The running window comes to the front where it listens; else the player is told.
        if (!options->headless && !AskOwnerToRaise(config.saveDir))
          sdl::ShowMessageBox("Tile Rescue", "Tile Rescue is already running.\n\nSwitch to the open game; this one closes "
                                             "without touching the saves.");
        return 2;
      }
      case SaveFolderLock::Result::Unavailable:
        // Another program may be writing here unseen: this one must not write over it.
        notSaving = UnlockedReason(config.saveDir);
        Log::Warning("the save folder cannot be locked: " + error + "; this run plays without saving anything");
        break;
    }
  }
#if !defined(__EMSCRIPTEN__)  // in a page the console has it; a file in the browser's storage would only grow
  if (!options->headless && lock.owned()) {
    // The whole log of a window run, for a bug report: beside the save, the run before as .1.
    if (std::string why; !Log::OpenFile(config.saveDir / "tile-rescue.log", &why)) Log::Warning(why + "; the log goes to the terminal only");
  }
#endif
#if defined(__EMSCRIPTEN__)
  // The browser runs the loop after main has returned: the engine must outlive it.
  if (!options->headless) return RunInBrowser(std::make_unique<Engine>(config), *options);
#endif
  Engine engine(config);
  if (!notSaving.empty()) engine.saves().HoldWrites(notSaving);
  // What a run killed mid-save left: only the owner may tell it from a save in flight.
  if (lock.owned()) engine.saves().RemoveStaleTemporaries();
  if (replay && !RestoreSaves(engine, *replay)) {
    std::cerr << "the recorded saves could not be written into " << config.saveDir.string() << std::endl;
    return 2;
  }
  int status = options->headless ? RunHeadless(engine, *options, replay ? &*replay : nullptr) : RunWindowed(engine, *options);
  // A headless run is a check: progress that is not on disk at its end fails it, as a
  // screenshot that could not be written does.
  if (const std::string& trouble = engine.saves().trouble(); options->headless && !trouble.empty()) {
    std::cerr << (engine.saves().writesHeld() ? "nothing was saved in " : "the progress is not saved in ")
              << config.saveDir.string() << ": " << trouble << std::endl;
    if (status == 0) status = 2;
  }
  if (const int signal = StopSignalCaught()) status = 128 + signal;  // as a shell reports a process it ended
  return status;
}
