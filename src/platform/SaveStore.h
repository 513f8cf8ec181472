// Key-value store of whole JSON records, one file per key in the save folder.
// Save writes a temporary file, flushes it to disk and renames it over the old one, so a crash at
// any moment leaves either the old record or the new one, never half of one. The temporary file
// gets a fresh name and is created exclusively: nothing planted in the folder (a link to another
// file) is ever followed or written through.
// A record is read only up to kMaxRecordBytes and kMaxJsonDepth; anything larger or deeper is
// Corrupt, like a damaged file.
#pragma once
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tr {

// Far above any real record (a few hundred bytes); keeps a huge file from being read whole.
constexpr size_t kMaxRecordBytes = 1 << 20;

class SaveStore {
 public:
  explicit SaveStore(std::filesystem::path dir);
  enum class Status { Ok, Missing, Corrupt };
  struct Loaded {
    Status status = Status::Missing;
    nlohmann::json value;
    std::string error;  // why a record is Corrupt
  };

  bool HasKey(std::string_view key) const;
  Loaded Load(std::string_view key) const;
  // Quick: written whole and renamed into place all the same (a crash or a kill of the program
  // leaves the old record or the new one), but not waited for on the disk, so a power cut may
  // lose it. For a record written very often whose loss costs little (the game in progress).
  enum class Durability { Durable, Quick };
  // False (and one log line) when the record could not be written; the old record then stays.
  bool Save(std::string_view key, const nlohmann::json& value, Durability durability = Durability::Durable);
  // Off: records are still written whole and renamed into place, but not waited for on the disk
  // (a bot run's scratch saves need not outlive a power cut, and the waits were most of a save;
  // the browser's folder is in memory, where there is nothing to wait for).
  void SetDurable(bool durable) { durable_ = durable; }
  // Deletes the record (a game in progress that has ended); true when none is left. A folder or
  // anything else that is not a record file under that name is left alone (false), and so is
  // everything while the writes are held.
  bool Remove(std::string_view key);
  // Moves a bad record aside ("<key>.json.bad-<n>", n the lowest free number) so it is kept but
  // no longer read; returns the new path, or null when it could not be moved (it then stays).
  // A file already kept is never replaced.
  std::optional<std::filesystem::path> Quarantine(std::string_view key);
  // Stops every write into the folder for the rest of the run (its lock cannot be had, so
  // someone else may be writing there): Save and Quarantine then write nothing and fail.
  // `why` is in the player's words ("the save folder's lock file is a link, not a plain file").
  void HoldWrites(std::string why);
  bool writesHeld() const { return held_; }
  // Why the progress is not on disk right now, in the player's words: the writes are held, or
  // the latest save failed ("the disk is full"). Empty while saving works.
  const std::string& trouble() const { return trouble_; }
  // Removes the temporary files of this store's own naming ("<key>.json.tmp-XXXXXX", plain
  // files of this user) that a run killed mid-save left behind. Only for the folder's owner,
  // under its lock: another program's save in flight would look the same. Returns how many.
  int RemoveStaleTemporaries();
  std::filesystem::path PathOf(std::string_view key) const;
  const std::filesystem::path& dir() const { return dir_; }
  // Keys are plain names: letters, digits, '_' and '-'.
  static bool ValidKey(std::string_view key);
  // Counts the changes made to any save folder in this process (records written, records moved
  // aside): whoever mirrors a folder elsewhere looks at it again only when this has moved.
  static uint64_t Changes() { return changes_; }

 private:
  bool Write(std::string_view key, const nlohmann::json& value, bool durable);
  std::filesystem::path dir_;
  bool durable_ = true;
  bool held_ = false;
  std::string trouble_;
  static inline uint64_t changes_ = 0;
};

// The per-user data folder: $XDG_DATA_HOME/tile-rescue or ~/.local/share/tile-rescue (the home
// of the account when HOME is not set). Without any home, a new private folder in the temp
// directory, for this run only: a fixed name there could be made in advance by someone else.
std::filesystem::path DefaultSaveDir();
// A new folder under the system's temporary folder, named `tag-XXXXXX` (mkdtemp: a fresh name
// that only its owner may enter); empty when none could be made.
std::filesystem::path MakePrivateTempFolder(const std::string& tag);

}  // namespace tr
