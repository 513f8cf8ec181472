// Command-line options of the program.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Log.h"

namespace tr {

struct Options {
  bool headless = false;
  uint64_t seed = 0;
  bool seedGiven = false;
  std::filesystem::path saveDir;
  std::filesystem::path assetDir;
  std::string script;        // a file, or "-" for standard input
  std::string screenshot;    // one-shot offscreen render
  std::string ads;           // always | never | a fill rate
  bool bot = false;
  int games = 1;
  std::string record;
  std::string replay;
  bool quiet = false;
  bool sound = false;        // headless: play through the sound device, in real time
  std::optional<LogLevel> logLevel;  // what the terminal shows; unset: the run's default
  bool help = false;
};

// Null and a message in *error for a bad command line.
std::optional<Options> ParseOptions(int argc, char** argv, std::string* error);
std::string UsageText();
// Where the assets are: --assets, $TILE_RESCUE_ASSETS, the install layout next to the program,
// or the source tree it was built from.
std::filesystem::path FindAssetDir(const Options& options);

}  // namespace tr
