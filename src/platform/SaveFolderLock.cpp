#include "platform/SaveFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tr {

SaveFolderLock::~SaveFolderLock() { Release(); }

void SaveFolderLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the lock
  fd_ = -1;
}

SaveFolderLock::Result SaveFolderLock::Acquire(const std::filesystem::path& dir, std::string* error) {
  Release();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const auto file = dir / kFileName;
  // The lock file holds nothing; never follow a link planted in its place.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EACCES) fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + file.string() + " (" + std::strerror(errno) + ")";
    return Result::Unavailable;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK) return Result::InUse;
    *error = "cannot lock " + file.string() + " (" + std::strerror(e) + ")";
    return Result::Unavailable;
  }
  fd_ = fd;
  return Result::Owned;
}

}  // namespace tr
