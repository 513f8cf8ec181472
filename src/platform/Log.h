// The platform log: six levels, UTF-8 lines to stderr, optionally captured for the script runner.
// Process-wide, like the platform log it stands for. A line is written when its level is at or
// below the current level (None writes nothing; Max writes everything).
#pragma once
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
// Keep written lines for TakeCaptured (the runner's `state` reports them).
void SetCapture(bool capture);
std::vector<std::string> TakeCaptured();
}  // namespace Log

}  // namespace tr
