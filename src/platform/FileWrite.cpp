#include "platform/FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tr {

bool WriteAll(int fd, std::string_view data) {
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

bool RemoveIfPlainFile(const std::filesystem::path& file) {
  struct stat st;
  return ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(file.c_str()) == 0;
}

bool WriteWholeFile(const std::filesystem::path& file, std::string_view data, std::string* error) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot create " + file.string() + " (" + std::strerror(errno) + ")";
    return false;
  }
  bool ok = WriteAll(fd, data);
  int e = errno;
  // The close reports what the file system only found out late (a full disk on some of them).
  if (::close(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    *error = "writing " + file.string() + " failed (" + std::strerror(e) + ")";
    RemoveIfPlainFile(file);  // half a file would pass for a whole one; a device stays
  }
  return ok;
}

}  // namespace tr
