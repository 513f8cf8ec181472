// Key-value store of whole JSON records, one file per key in the save folder.
// Save writes a temporary file, flushes it to disk and renames it over the old one, so a crash at
// any moment leaves either the old record or the new one, never half of one.
#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tr {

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
  // False (and one log line) when the record could not be written; the old record then stays.
  bool Save(std::string_view key, const nlohmann::json& value);
  // Off: records are still written whole and renamed into place, but not waited for on the disk
  // (a bot run's scratch saves need not outlive a power cut, and the waits were most of a save).
  void SetDurable(bool durable) { durable_ = durable; }
  // Moves a bad record aside ("<key>.json.bad-<n>") so it is kept but no longer read; returns
  // the new path.
  std::optional<std::filesystem::path> Quarantine(std::string_view key);
  std::filesystem::path PathOf(std::string_view key) const;
  const std::filesystem::path& dir() const { return dir_; }
  // Keys are plain names: letters, digits, '_' and '-'.
  static bool ValidKey(std::string_view key);

 private:
  std::filesystem::path dir_;
  bool durable_ = true;
};

// The per-user data folder: $XDG_DATA_HOME/tile-rescue or ~/.local/share/tile-rescue.
std::filesystem::path DefaultSaveDir();

}  // namespace tr
