// Tile Rescue: windowed by default; --headless for scripts, screenshots and the bot.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>

#include "app/Browser.h"
#include "app/Headless.h"
#include "app/Options.h"
#include "app/Replay.h"
#include "ads/AdsConfig.h"
#include "platform/Engine.h"
#include "platform/Log.h"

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
  if (options->quiet || (options->bot && options->headless)) Log::SetEcho(false);
  if (!options->script.empty()) Log::SetCapture(true);
  if (!options->screenshot.empty() || !options->script.empty() || !options->replay.empty()) options->headless = true;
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
    // A replay starts from the recorded saves, in a folder of its own unless told otherwise.
    if (options->saveDir.empty())
      options->saveDir = std::filesystem::temp_directory_path() / ("tile-rescue-replay-" + std::to_string(::getpid()));
    std::filesystem::remove_all(options->saveDir / "LocalData.json");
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
#if defined(__EMSCRIPTEN__)
  // The browser runs the loop after main has returned: the engine must outlive it.
  if (!options->headless) return RunInBrowser(std::make_unique<Engine>(config), *options);
#endif
  Engine engine(config);
  if (replay) RestoreSaves(engine, *replay);
  return options->headless ? RunHeadless(engine, *options, replay ? &*replay : nullptr) : RunWindowed(engine, *options);
}
