/*
 * Turns the command line into an Options value and finds the folder that holds the assets.
 * ParseOptions walks the arguments once, left to right, and gives up at the first bad one with a
 * message and no options. FindAssetDir takes the parsed result and tries its places in a fixed
 * order, so an explicit choice wins over the environment, and that over folders found from the
 * program's own path.
 */
#include "app/Options.h"

#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace tr {

std::string UsageText() {
  return "usage: tile-rescue [--headless] [--seed N] [--save-dir DIR] [--script FILE|-] [--screenshot FILE]\n"
         "                   [--ads always|never|RATE] [--bot [--games N]] [--record FILE] [--replay FILE]\n"
         "                   [--assets DIR] [--quiet] [--sound] [--log-level none|error|warning|info|debug]\n";
}

namespace {

// Digits only, the whole text, in range: std::stoull would take "-1" as 2^64 - 1, and std::stoi
// "1x" as 1.
bool ParseWhole(const std::string& text, uint64_t* out) {
  const char* end = text.data() + text.size();
  // For an unsigned type from_chars accepts no sign or leading space, and reports overflow in ec.
  // "1x" stores 1 and stops at the x, so the call fails although *out has changed.
  auto [ptr, ec] = std::from_chars(text.data(), end, *out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv, std::string* error) {
  Options o;
  // Leaves out the program name, so argc must be at least 1.
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        *error = a + " needs a value";
        return false;
      }
      // Moving i on keeps the loop from reading the value as an option. A leading dash is not
      // refused, which lets --script take "-".
      out = args[++i];
      // An empty value would read as the option left out (no screenshot, the default folder).
      if (out.empty()) {
        *error = a + " needs a value, not an empty one";
        return false;
      }
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--bot") o.bot = true;
    else if (a == "--quiet") o.quiet = true;
    else if (a == "--sound") o.sound = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      if (!ParseWhole(v, &o.seed)) {
        *error = "--seed needs a whole number from 0 to " + std::to_string(UINT64_MAX) + ", not '" + v + "'";
        return std::nullopt;
      }
      // Tells --seed 0 from no --seed at all, since seed is 0 either way.
      o.seedGiven = true;
    } else if (a == "--games") {
      if (!value(v)) return std::nullopt;
      uint64_t games = 0;
      // The upper bound makes the cast to int below lossless.
      if (!ParseWhole(v, &games) || games < 1 || games > static_cast<uint64_t>(INT32_MAX)) {
        *error = "--games needs a count of 1 or more, not '" + v + "'";
        return std::nullopt;
      }
      o.games = static_cast<int>(games);
    } else if (a == "--save-dir") {
      if (!value(v)) return std::nullopt;
      o.saveDir = v;
    } else if (a == "--assets") {
      if (!value(v)) return std::nullopt;
      o.assetDir = v;
    } else if (a == "--script") {
      if (!value(o.script)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
    } else if (a == "--ads") {
      if (!value(o.ads)) return std::nullopt;
    } else if (a == "--log-level") {
      if (!value(v)) return std::nullopt;
      o.logLevel = Log::ParseLevel(v);
      if (!o.logLevel) {
        *error = "--log-level needs none, exception, error, warning, info or debug, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--record") {
      if (!value(o.record)) return std::nullopt;
    } else if (a == "--replay") {
      if (!value(o.replay)) return std::nullopt;
    } else {
      *error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return o;
}

std::filesystem::path FindAssetDir(const Options& o) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A folder counts only if it holds art.json; with ec a file system error reads as no instead of
  // throwing.
  auto ok = [&](const fs::path& p) { return !p.empty() && fs::is_regular_file(p / "art.json", ec); };
  // Returned untested, so a mistyped --assets is not quietly replaced by another folder.
  if (!o.assetDir.empty()) return o.assetDir;
  if (const char* env = std::getenv("TILE_RESCUE_ASSETS"); env && ok(env)) return env;
  char buf[4096];
  // readlink adds no terminator, hence the spare byte; on failure exeDir stays empty.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  fs::path exeDir;
  if (n > 0) {
    buf[n] = 0;
    exeDir = fs::path(buf).parent_path();
    // For a program in /usr/bin the first try is /usr/share/tile-rescue/assets, once the ".." is
    // resolved.
    for (fs::path p : {exeDir / "../share/tile-rescue/assets", exeDir / "assets"})
      if (ok(p)) return fs::weakly_canonical(p, ec);
  }
#if defined(TILE_ASSET_DIR) && defined(TILE_BUILD_DIR)
  // The source tree's assets serve the program in its build folder only, never an installed copy.
  if (!exeDir.empty() && fs::equivalent(exeDir, TILE_BUILD_DIR, ec) && ok(TILE_ASSET_DIR)) return TILE_ASSET_DIR;
#endif
  // Last resort, untested and relative to the working directory.
  return "assets";
}

}  // namespace tr
