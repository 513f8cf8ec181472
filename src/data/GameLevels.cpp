/*
 * Keeps the table of levels in play, which starts as the built-in one and can be replaced as a
 * whole. Load and Use both put new rows through Check before they reach the table, so lookups can
 * rely on a non-empty list numbered from 1.
 */
#include "data/GameLevels.h"

#include <algorithm>

#include "data/ConfigTableParser.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace tr {

namespace {
std::vector<GameLevelData> BuiltIn() {
  return {
      {1, "Level1", "resources://Game/Boss/Boss1", 2, BossHpSource::Fresh, LevelWin::NextLevel},
      {2, "Level2", "resources://Game/Boss/Boss2", 4, BossHpSource::Saved, LevelWin::FreePrincess},
  };
}

std::vector<GameLevelData>& Table() {
  static std::vector<GameLevelData> table = BuiltIn();
  return table;
}
}  // namespace

const std::vector<GameLevelData>& GameLevels::All() { return Table(); }

// Clamps instead of failing: with the two built-in levels, 0 gives level 1 and 5 gives level 2.
// The reference points into the table, so don't keep it across Load, Use or Reset.
const GameLevelData& GameLevels::Of(int32_t level) {
  const auto& table = Table();
  const auto last = static_cast<int32_t>(table.size());
  return table[static_cast<size_t>(std::clamp(level, 1, last) - 1)];
}

// Returns the first problem, or an empty string when the table passes. A single-level table is its
// own last level and must have FreePrincess.
std::string GameLevels::Check(const std::vector<GameLevelData>& levels) {
  if (levels.empty()) return "the table has no level";
  for (size_t i = 0; i < levels.size(); ++i) {
    const GameLevelData& l = levels[i];
    const std::string where = "record " + std::to_string(i + 1) + ": ";
    const bool last = i + 1 == levels.size();
    if (l.Level != static_cast<int32_t>(i + 1)) return where + "'Level' must be " + std::to_string(i + 1) + " (levels count 1, 2, ... in order)";
    if (l.Deal.empty()) return where + "'Deal' names no deal";
    if (l.Boss.empty()) return where + "'Boss' names no picture";
    if (l.BossLevel < 1 || l.BossLevel > 100) return where + "'BossLevel' must be 1 to 100";
    if (last && l.Win != LevelWin::FreePrincess) return where + "'Win' of the last level must be FreePrincess";
    if (!last && l.Win != LevelWin::NextLevel) return where + "'Win' must be NextLevel (only the last level frees the princess)";
  }
  return "";
}

std::optional<std::vector<GameLevelData>> GameLevels::Parse(std::string_view text, std::string* error) {
  auto rows = ParseGameLevels(text, error);
  if (!rows) return std::nullopt;
  if (std::string why = Check(*rows); !why.empty()) {
    if (error) *error = why;
    return std::nullopt;
  }
  return rows;
}

bool GameLevels::Load() {
  constexpr const char* kResource = "Config/GameLevels";
  std::optional<std::string> text = ResLoader{}.LoadText(kResource);
  // Stands when the resource gives no text; otherwise Parse overwrites it on failure.
  std::string error = "table not found";
  std::optional<std::vector<GameLevelData>> rows;
  if (text) rows = Parse(*text, &error);
  if (!rows) {
    std::string line = kResource;
    line.append(": ").append(error).append("; the built-in levels are played");
    Log::Error(line);
    // Also drops a table set earlier through Use, whereas a refused Use leaves the current table
    // in place.
    Reset();
    return false;
  }
  Table() = std::move(*rows);
  return true;
}

bool GameLevels::Use(std::vector<GameLevelData> levels, std::string* error) {
  if (std::string why = Check(levels); !why.empty()) {
    if (error) *error = why;
    return false;
  }
  Table() = std::move(levels);
  return true;
}

void GameLevels::Reset() { Table() = BuiltIn(); }

}  // namespace tr
