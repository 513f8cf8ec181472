#include "platform/Log.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>

namespace tr::Log {
namespace {
constexpr long kMaxFileBytes = 8L << 20;  // a log that long is a loop gone wrong, not a story

LogLevel gLevel = LogLevel::Warning;
LogLevel gEchoLevel = LogLevel::Max;
bool gEcho = true;
bool gCapture = false;
std::vector<std::string> gLines;
std::FILE* gFile = nullptr;
long gFileBytes = 0;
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

void WriteToFile(LogLevel level, std::string_view line) {
  if (!gFile) return;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char clock[16];
  std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
  int n = std::fprintf(gFile, "%s [%s] %.*s\n", clock, Tag(level), static_cast<int>(line.size()), line.data());
  if (n > 0) gFileBytes += n;
  if (n < 0 || gFileBytes > kMaxFileBytes) {
    std::fprintf(gFile, "%s [warning] the log file is full; later lines are not kept\n", clock);
    std::fclose(gFile);
    gFile = nullptr;
  }
}
}  // namespace

void SetLevel(LogLevel level) { gLevel = level; }
LogLevel Level() { return gLevel; }
void SetEcho(bool echo) { gEcho = echo; }
void SetEchoLevel(LogLevel level) { gEchoLevel = level; }
LogLevel EchoLevel() { return gEchoLevel; }
void SetCapture(bool capture) { gCapture = capture; }

void Write(LogLevel level, std::string_view line) {
  if (level == LogLevel::None || static_cast<int>(level) > static_cast<int>(gLevel)) return;
  std::lock_guard lock(gMutex);
  if (gEcho && static_cast<int>(level) <= static_cast<int>(gEchoLevel))
    std::fprintf(stderr, "[%s] %.*s\n", Tag(level), static_cast<int>(line.size()), line.data());
  WriteToFile(level, line);
  if (gCapture) gLines.emplace_back(line);
}

std::vector<std::string> TakeCaptured() {
  std::lock_guard lock(gMutex);
  std::vector<std::string> out;
  out.swap(gLines);
  return out;
}

bool OpenFile(const std::filesystem::path& path, std::string* error) {
  std::lock_guard lock(gMutex);
  if (gFile) std::fclose(gFile);
  gFile = nullptr;
  gFileBytes = 0;
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::filesystem::path previous = path;
  previous += ".1";
  if (std::filesystem::exists(path, ec)) std::filesystem::rename(path, previous, ec);
  gFile = std::fopen(path.c_str(), "w");
  if (!gFile) {
    if (error) *error = "cannot write " + path.string() + ": " + std::generic_category().message(errno);
    return false;
  }
  std::setvbuf(gFile, nullptr, _IOLBF, 0);  // a crash keeps every line written before it
  return true;
}

void CloseFile() {
  std::lock_guard lock(gMutex);
  if (gFile) std::fclose(gFile);
  gFile = nullptr;
}

std::optional<LogLevel> ParseLevel(std::string_view name) {
  static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
      {"none", LogLevel::None},       {"exception", LogLevel::Exception}, {"error", LogLevel::Error},
      {"warning", LogLevel::Warning}, {"normal", LogLevel::Normal},       {"info", LogLevel::Normal},
      {"max", LogLevel::Max},         {"debug", LogLevel::Max}};
  for (auto& [n, level] : kNames)
    if (n == name) return level;
  return std::nullopt;
}

}  // namespace tr::Log
