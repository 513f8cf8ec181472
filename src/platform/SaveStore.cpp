#include "platform/SaveStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/FileWrite.h"
#include "platform/JsonText.h"
#include "platform/Log.h"

namespace tr {

namespace {

std::filesystem::path TempDir() {
  std::error_code ec;
  auto dir = std::filesystem::temp_directory_path(ec);
  return ec ? std::filesystem::path("/tmp") : dir;
}

// Renames only when `to` does not exist (errno EEXIST otherwise), where the system can say so in
// one step; elsewhere the caller's check just before stands.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;  // else: a file system without the flag
#endif
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// A failed save in the player's words.
std::string TroubleOf(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "the disk is full";
    case EROFS: return "the save folder is read-only";
    case EACCES:
    case EPERM: return "the save folder may not be written";
    default: return std::string("a save failed (") + std::strerror(error) + ")";
  }
}

// mkstemp's names: the six characters it puts in place of XXXXXX.
bool IsTempSuffix(std::string_view s) {
  if (s.size() != 6) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

constexpr std::string_view kTempMark = ".json.tmp-";

}  // namespace

std::filesystem::path MakePrivateTempFolder(const std::string& tag) {
  std::string pattern = (TempDir() / (tag + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

std::filesystem::path DefaultSaveDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "tile-rescue";
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') {
    const passwd* account = ::getpwuid(::getuid());
    home = account ? account->pw_dir : nullptr;
  }
  if (home && *home == '/') return std::filesystem::path(home) / ".local" / "share" / "tile-rescue";
  const std::filesystem::path folder = MakePrivateTempFolder("tile-rescue");
  if (folder.empty()) {
    Log::Error("no home folder and no private folder could be made in " + TempDir().string() + ": nothing can be saved");
    return {};
  }
  Log::Warning("no home folder: progress is saved in " + folder.string() + " for this run only");
  return folder;
}

SaveStore::SaveStore(std::filesystem::path dir) : dir_(std::move(dir)) {}

bool SaveStore::ValidKey(std::string_view key) {
  if (key.empty() || key.size() > 64) return false;
  for (char c : key)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
  return true;
}

std::filesystem::path SaveStore::PathOf(std::string_view key) const { return dir_ / (std::string(key) + ".json"); }

bool SaveStore::HasKey(std::string_view key) const {
  std::error_code ec;
  return ValidKey(key) && std::filesystem::is_regular_file(PathOf(key), ec);
}

SaveStore::Loaded SaveStore::Load(std::string_view key) const {
  Loaded r;
  if (!HasKey(key)) return r;
  r.status = Status::Corrupt;
  std::ifstream in(PathOf(key), std::ios::binary);
  if (!in) {
    r.error = "cannot be read";
    return r;
  }
  // One byte past the limit tells a file at the limit from a larger one. Read in pieces: a
  // record is a few hundred bytes, and a buffer of the limit's size would be cleared at every load.
  std::string text;
  char piece[4096];
  while (text.size() <= kMaxRecordBytes && in) {
    const size_t want = std::min(sizeof piece, kMaxRecordBytes + 1 - text.size());
    in.read(piece, static_cast<std::streamsize>(want));
    text.append(piece, static_cast<size_t>(in.gcount()));
  }
  if (text.size() > kMaxRecordBytes) {
    r.error = "is larger than " + std::to_string(kMaxRecordBytes >> 20) + " MiB, far more than any record";
    return r;
  }
  if (in.bad()) {
    r.error = "cannot be read";
    return r;
  }
  std::string why;
  r.value = ParseJsonText(text, &why);
  if (r.value.is_discarded()) {
    r.error = why == "is not valid JSON" ? "is not valid JSON (unreadable or truncated)" : why;
    r.value = nullptr;
    return r;
  }
  r.status = Status::Ok;
  return r;
}

void SaveStore::HoldWrites(std::string why) {
  held_ = true;
  trouble_ = std::move(why);
}

int SaveStore::RemoveStaleTemporaries() {
  if (held_) return 0;
  int removed = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir_, ec)) {
    const std::string name = entry.path().filename().string();
    const size_t mark = name.find(kTempMark);
    if (mark == std::string::npos || !ValidKey(std::string_view(name).substr(0, mark)) ||
        !IsTempSuffix(std::string_view(name).substr(mark + kTempMark.size())))
      continue;
    struct stat st;
    if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (::unlink(entry.path().c_str()) == 0) ++removed;
  }
  if (removed > 0) Log::Info("removed " + std::to_string(removed) + " unfinished save file(s) from " + dir_.string());
  return removed;
}

bool SaveStore::Save(std::string_view key, const nlohmann::json& value, Durability durability) {
  if (!ValidKey(key)) {
    Log::Error("save refused: bad key '" + std::string(key) + "'");
    return false;
  }
  if (held_) return false;  // said once, when the writes were held
  const bool saved = Write(key, value, durable_ && durability == Durability::Durable);
  if (saved) trouble_.clear();
  return saved;
}

bool SaveStore::Write(std::string_view key, const nlohmann::json& value, bool durable) {
  const std::string what = "save of '" + std::string(key) + "' failed: ";
  std::error_code ec;
  const auto target = PathOf(key);
  // What stays when this save fails: say so only when there is something.
  auto kept = [&] { return HasKey(key) ? "; the previous record is kept" : "; nothing was saved"; };
  // A fresh name, created exclusively (mkstemp): a link or file planted under any name is never
  // opened, so the write cannot land anywhere but in a new file of ours.
  const std::string pattern = (dir_ / (std::string(key) + ".json.tmp-XXXXXX")).string();
  std::string tmp = pattern;
  int fd = ::mkstemp(tmp.data());
  // The folder is made when it is missing (the first save, or one removed while running): looked
  // for only then, since every file call is a cost where saves are frequent (the browser's).
  if (fd < 0 && errno == ENOENT) {
    std::filesystem::create_directories(dir_, ec);
    tmp = pattern;
    fd = ::mkstemp(tmp.data());
  }
  if (fd < 0) {
    const int e = errno;  // before anything else can change it
    trouble_ = TroubleOf(e);
    Log::Error(what + "cannot create a temporary file in " + dir_.string() + " (" + std::strerror(e) + ")" + kept());
    return false;
  }
  std::string data = value.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
  bool ok = WriteAll(fd, data) && (!durable || ::fsync(fd) == 0);
  int writeError = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    writeError = errno;
  }
  auto drop = [&] { ::unlink(tmp.c_str()); };
  if (!ok) {
    trouble_ = TroubleOf(writeError);
    drop();
    Log::Error(what + "writing " + tmp + " failed (" + std::strerror(writeError) + ")" + kept());
    return false;
  }
  if (std::rename(tmp.c_str(), target.c_str()) != 0) {
    const int e = errno;
    trouble_ = TroubleOf(e);
    drop();
    if (std::filesystem::is_directory(std::filesystem::symlink_status(target, ec)))
      Log::Error(what + target.string() + " is a folder, not a record; move it away to save again");
    else
      Log::Error(what + "cannot replace " + target.string() + " (" + std::strerror(e) + ")" + kept());
    return false;
  }
  ++changes_;
  // Make the rename itself durable.
  int dfd = durable ? ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool SaveStore::Remove(std::string_view key) {
  if (!ValidKey(key) || held_) return false;
  const auto path = PathOf(key);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    Log::Error("cannot remove the record " + path.string() + ": it is not a file");
    return false;
  }
  // A link is removed itself, never what it points at.
  if (::unlink(path.c_str()) != 0) {
    Log::Error("cannot remove the record " + path.string() + " (" + std::strerror(errno) + ")");
    return false;
  }
  ++changes_;
  // Made durable: a record that came back after a power cut would be read again.
  int dfd = durable_ ? ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::optional<std::filesystem::path> SaveStore::Quarantine(std::string_view key) {
  if (held_ || !HasKey(key)) return std::nullopt;
  const auto from = PathOf(key);
  for (unsigned long long n = 1;; ++n) {
    auto to = dir_ / (std::string(key) + ".json.bad-" + std::to_string(n));
    struct stat st;
    if (::lstat(to.c_str(), &st) == 0) continue;  // taken (a dangling link too): never replaced
    if (errno != ENOENT) return std::nullopt;
    if (RenameNoReplace(from, to)) {
      ++changes_;
      return to;
    }
    if (errno != EEXIST) return std::nullopt;
  }
}

}  // namespace tr
