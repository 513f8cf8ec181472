// One program at a time owns a save folder. Two would each keep their own copy of the record in
// memory and write it whole, so the last writer would silently undo the other's progress.
// The lock is advisory: flock on the file "tile-rescue.lock" in the folder. The system drops it
// when the process ends, a crash included, so a stale lock never locks the player out.
//
// Only a plain file is ever locked. Anything else at the lock's name (a link, dangling or not, a
// folder, a pipe), or a file system where flock fails, means this program cannot know that it is
// alone: the folder counts as held by someone else, and nothing may be written in it.
#pragma once
#include <filesystem>
#include <string>

namespace tr {

class SaveFolderLock {
 public:
  enum class Result {
    Owned,        // this process owns the folder until the lock is destroyed
    InUse,        // another running program owns it: touch nothing in it
    Unavailable,  // no lock can be had here (*error says why): write nothing in the folder
  };

  SaveFolderLock() = default;
  ~SaveFolderLock();
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;

  // Makes the folder when it is missing, then takes its lock without waiting. Never follows a
  // link at the lock's name and never waits on what is there.
  Result Acquire(const std::filesystem::path& dir, std::string* error);
  void Release();
  bool owned() const { return fd_ >= 0; }

  static constexpr const char* kFileName = "tile-rescue.lock";

 private:
  int fd_ = -1;
};

}  // namespace tr
