// The platform log: six levels, UTF-8 lines, optionally captured for the script runner.
// Process-wide, like the platform log it stands for. A line is written when its level is at or
// below the current level (None writes nothing; Max writes everything). A written line goes to
// each of three places:
//   - stderr, if it is at or below the echo level (a window shows warnings and errors only);
//   - the log file, if one is open: every written line, with the time of day;
//   - the capture, if on (the runner's `state` reports it).
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tr {

enum class LogLevel { None = 0, Exception = 1, Error = 2, Warning = 3, Normal = 4, Max = 5 };

namespace Log {
void SetLevel(LogLevel level);
LogLevel Level();
void Write(LogLevel level, std::string_view line);
inline void Info(std::string_view line) { Write(LogLevel::Normal, line); }
inline void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
inline void Error(std::string_view line) { Write(LogLevel::Error, line); }
inline void Exception(std::string_view line) { Write(LogLevel::Exception, line); }
// Echo to stderr (on by default); headless bots switch it off.
void SetEcho(bool echo);
// The most verbose level stderr shows (Max by default: every written line).
void SetEchoLevel(LogLevel level);
LogLevel EchoLevel();
// Keep written lines for TakeCaptured (the runner's `state` reports them).
void SetCapture(bool capture);
std::vector<std::string> TakeCaptured();
// Sends every written line to `path` as well, from now on; the log of the run before is kept
// as `path`.1. The file is made new and exclusively (mode 0600); a link at `path` is never
// followed and anything there but a plain file (a link, a pipe, a folder) is left alone: false
// then, as when the file cannot be written, with the reason in *error, and the log goes on
// without it. A file that grows past a few megabytes stops with a last line saying so.
bool OpenFile(const std::filesystem::path& path, std::string* error);
void CloseFile();
// "none", "exception", "error", "warning", "normal" (or "info"), "max" (or "debug").
std::optional<LogLevel> ParseLevel(std::string_view name);
}  // namespace Log

}  // namespace tr
