#include "platform/SaveStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/Log.h"

namespace tr {

std::filesystem::path DefaultSaveDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::filesystem::path(xdg) / "tile-rescue";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::filesystem::path(home) / ".local" / "share" / "tile-rescue";
  return std::filesystem::temp_directory_path() / "tile-rescue";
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
  std::ifstream in(PathOf(key), std::ios::binary);
  if (!in) {
    r.status = Status::Corrupt;
    r.error = "cannot be read";
    return r;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  r.value = nlohmann::json::parse(ss.str(), nullptr, false);
  if (r.value.is_discarded()) {
    r.status = Status::Corrupt;
    r.error = "is not valid JSON (unreadable or truncated)";
    r.value = nullptr;
    return r;
  }
  r.status = Status::Ok;
  return r;
}

static bool WriteAll(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    off += static_cast<size_t>(n);
  }
  return true;
}

bool SaveStore::Save(std::string_view key, const nlohmann::json& value) {
  if (!ValidKey(key)) {
    Log::Error("save refused: bad key '" + std::string(key) + "'");
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  auto target = PathOf(key);
  auto tmp = dir_ / (std::string(key) + ".json.tmp");
  std::string data = value.dump(1, '\t', false, nlohmann::json::error_handler_t::replace);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::Error("save of '" + std::string(key) + "' failed: cannot create " + tmp.string());
    return false;
  }
  bool ok = WriteAll(fd, data) && (!durable_ || ::fsync(fd) == 0);
  ok = (::close(fd) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), target.c_str()) != 0) {
    Log::Error("save of '" + std::string(key) + "' failed while writing; the previous record is kept");
    std::filesystem::remove(tmp, ec);
    return false;
  }
  // Make the rename itself durable.
  int dfd = durable_ ? ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::optional<std::filesystem::path> SaveStore::Quarantine(std::string_view key) {
  if (!HasKey(key)) return std::nullopt;
  auto from = PathOf(key);
  for (int n = 1; n < 1000; ++n) {
    auto to = dir_ / (std::string(key) + ".json.bad-" + std::to_string(n));
    std::error_code ec;
    if (std::filesystem::exists(to, ec)) continue;
    std::filesystem::rename(from, to, ec);
    if (ec) return std::nullopt;
    return to;
  }
  return std::nullopt;
}

}  // namespace tr
