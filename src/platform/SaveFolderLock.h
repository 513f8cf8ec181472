// One program at a time owns a save folder. Two would each keep their own copy of the record in
// memory and write it whole, so the last writer would silently undo the other's progress.
// The lock is advisory: flock on the file "tile-rescue.lock" in the folder. The system drops it
// when the process ends, a crash included, so a stale lock never locks the player out.
#pragma once
#include <filesystem>
#include <string>

namespace tr {

class SaveFolderLock {
 public:
  enum class Result {
    Owned,        // this process owns the folder until the lock is destroyed
    InUse,        // another running program owns it: touch nothing in it
    Unavailable,  // no lock can be had here (*error says why); the caller may go on unguarded
  };

  SaveFolderLock() = default;
  ~SaveFolderLock();
  SaveFolderLock(const SaveFolderLock&) = delete;
  SaveFolderLock& operator=(const SaveFolderLock&) = delete;

  // Makes the folder when it is missing, then takes its lock without waiting.
  Result Acquire(const std::filesystem::path& dir, std::string* error);
  void Release();

  static constexpr const char* kFileName = "tile-rescue.lock";

 private:
  int fd_ = -1;
};

}  // namespace tr
