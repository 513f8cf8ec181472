#include "platform/SaveFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tr {

namespace {
const char* KindOf(mode_t mode) {
  if (S_ISLNK(mode)) return "a link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "a device";
}
}  // namespace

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
  auto notPlain = [&](mode_t mode) {
    *error = file.string() + " is " + KindOf(mode) + ", not a plain file";
    return Result::Unavailable;
  };
  // The lock file holds nothing; never follow a link planted in its place, and never wait on a
  // pipe (O_NONBLOCK). What was opened is checked again: the name may change under us.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EACCES) fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    struct stat st;
    if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return notPlain(st.st_mode);
    *error = "cannot open " + file.string() + " (" + std::strerror(e) + ")";
    return Result::Unavailable;
  }
  struct stat st{};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    const mode_t mode = st.st_mode;
    ::close(fd);
    return notPlain(mode);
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
