/*
 * Lets a second process signal the one that owns a save folder through a Unix socket in the
 * abstract namespace. Both sides derive the same address from the folder with AddressOf: Listen
 * binds it, AskOwnerToRaise connects to it, and Pending drains the queued connections. On other
 * platforms each call simply reports false.
 */
#include "platform/RaiseRequest.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#endif

namespace tr {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)

namespace {

// The abstract name (a leading NUL) of the folder's socket, or nothing when the folder is not there.
std::optional<sockaddr_un> AddressOf(const std::filesystem::path& saveDir, socklen_t* length) {
  struct stat st;
  if (::stat(saveDir.c_str(), &st) != 0) return std::nullopt;
  const std::string name = "tile-rescue-raise-" + std::to_string(::getuid()) + "-" + std::to_string(st.st_dev) + "-" +
                           std::to_string(st.st_ino);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // One byte goes to the leading NUL; a name that does not fit is refused, not cut.
  if (name.size() + 1 > sizeof address.sun_path) return std::nullopt;
  // An abstract name spans exactly the length passed on, trailing zeros included, so the length
  // has to cover this name and no more.
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return address;
}

}  // namespace

RaiseListener::~RaiseListener() {
  if (fd_ >= 0) ::close(fd_);
}

bool RaiseListener::Listen(const std::filesystem::path& saveDir) {
  socklen_t length = 0;
  auto address = AddressOf(saveDir, &length);
  // An open listener is kept, and a repeated call reports true.
  if (!address || fd_ >= 0) return fd_ >= 0;
  // SOCK_NONBLOCK is what lets Pending's accept loop end when the queue is empty.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), length) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  return true;
}

bool RaiseListener::Pending() {
  bool asked = false;
  if (fd_ < 0) return false;
  for (;;) {
    int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) return asked;  // nothing more waiting (EAGAIN), or an error: try again next time
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(c, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid()) asked = true;
    ::close(c);
  }
}

bool AskOwnerToRaise(const std::filesystem::path& saveDir) {
  socklen_t length = 0;
  auto address = AddressOf(saveDir, &length);
  if (!address) return false;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Connecting succeeds once the request is queued, possibly before the owner calls Pending.
  const bool asked = ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), length) == 0;
  ::close(fd);
  return asked;
}

#else

RaiseListener::~RaiseListener() = default;
bool RaiseListener::Listen(const std::filesystem::path&) { return false; }
bool RaiseListener::Pending() { return false; }
bool AskOwnerToRaise(const std::filesystem::path&) { return false; }

#endif

}  // namespace tr
