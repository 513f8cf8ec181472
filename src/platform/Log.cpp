#include "platform/Log.h"

#include <cstdio>
#include <mutex>

namespace tr::Log {
namespace {
LogLevel gLevel = LogLevel::Warning;
bool gEcho = true;
bool gCapture = false;
std::vector<std::string> gLines;
std::mutex gMutex;  // the game is single-threaded; the audio callback may still log
const char* Tag(LogLevel l) {
  switch (l) {
    case LogLevel::Exception: return "exception";
    case LogLevel::Error: return "error";
    case LogLevel::Warning: return "warning";
    case LogLevel::Normal: return "info";
    default: return "debug";
  }
}
}  // namespace

void SetLevel(LogLevel level) { gLevel = level; }
LogLevel Level() { return gLevel; }
void SetEcho(bool echo) { gEcho = echo; }
void SetCapture(bool capture) { gCapture = capture; }

void Write(LogLevel level, std::string_view line) {
  if (level == LogLevel::None || static_cast<int>(level) > static_cast<int>(gLevel)) return;
  std::lock_guard lock(gMutex);
  if (gEcho) std::fprintf(stderr, "[%s] %.*s\n", Tag(level), static_cast<int>(line.size()), line.data());
  if (gCapture) gLines.emplace_back(line);
}

std::vector<std::string> TakeCaptured() {
  std::lock_guard lock(gMutex);
  std::vector<std::string> out;
  out.swap(gLines);
  return out;
}

}  // namespace tr::Log
