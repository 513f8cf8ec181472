// "Show yourself": a second start of the game on a save folder that a running window owns asks
// that window to come to the front, instead of leaving the player with a message box only.
//
// The running window listens on a local socket named after its save folder's identity (device
// and inode, so any path to the folder finds it) and the user id: Linux's abstract socket names,
// so no file is made anywhere and nothing is left behind by a crash. The request is the
// connection itself; it carries nothing, and one from another user is ignored. Where there is no
// such socket (another system, the browser, a headless owner) nothing is raised.
#pragma once
#include <filesystem>

namespace tr {

class RaiseListener {
 public:
  RaiseListener() = default;
  ~RaiseListener();
  RaiseListener(const RaiseListener&) = delete;
  RaiseListener& operator=(const RaiseListener&) = delete;

  // Starts listening for the folder; false when it cannot (the name is taken, no such sockets).
  bool Listen(const std::filesystem::path& saveDir);
  // True when at least one request came since the last call (never waits).
  bool Pending();

 private:
  int fd_ = -1;
};

// Asks the window that owns `saveDir` to come to the front; true when one took the request.
bool AskOwnerToRaise(const std::filesystem::path& saveDir);

}  // namespace tr
