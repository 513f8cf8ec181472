// Writing a whole file where a failure must not pass for success: every write and the close are
// checked, so a full disk (or /dev/full) is an error and not a truncated file.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace tr {

// Writes all of `data` to the open descriptor, going on after interruptions. False on an error
// (errno says which).
bool WriteAll(int fd, std::string_view data);

// Creates or truncates `file` and writes `data`. False, with *error naming the file and the
// cause, when any step failed; the part written is then removed (a plain file only: writing to
// a device such as /dev/full leaves the device).
bool WriteWholeFile(const std::filesystem::path& file, std::string_view data, std::string* error);
// Removes `file` when it is a plain file (not a link, a device or a folder); true when removed.
bool RemoveIfPlainFile(const std::filesystem::path& file);

}  // namespace tr
