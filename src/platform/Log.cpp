#include "platform/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  // Only a plain file is a log: a link is not followed and a pipe not waited on (lstat, then
  // O_NOFOLLOW | O_NONBLOCK). Whatever else stands at the name is left as it is.
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return fail(path.string() + " is not a plain file; the log is not written there");
    std::filesystem::path previous = path;
    previous += ".1";
    // The run before is kept when it can be; a log that cannot be moved aside gives way.
    if (std::rename(path.c_str(), previous.c_str()) != 0 && ::unlink(path.c_str()) != 0 && errno != ENOENT)
      return fail("cannot replace " + path.string() + " (" + std::strerror(errno) + ")");
  }
  // Exclusively: a name planted between the move and here is not written through.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot write " + path.string() + ": " + std::strerror(errno));
  gFile = ::fdopen(fd, "w");
  if (!gFile) {
    const int e = errno;
    ::close(fd);
    return fail("cannot write " + path.string() + ": " + std::strerror(e));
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
