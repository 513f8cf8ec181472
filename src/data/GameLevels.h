// The levels of an attempt, one record each, in play order (assets/Config/GameLevels.json, read at
// start-up beside the balancing tables). A record says which deal lays its board, which boss
// fights it and with what, and what beating that boss leads to. The first level starts every
// game; losing at any level takes a tenth of the boss's damage off the saved boss hit points.
//
// Without a readable table the game plays the built-in one, which is the same as the shipped
// file: level 1, a small board and a boss of 36 hit points; level 2, the tall pile and the boss
// whose hit points the save carries from attempt to attempt.
//
// `Enemy_AttributeConfig` is not read for the bosses: its records (hit points, attack, defence per
// enemy level) belong to the larger game the balancing tables describe, and none of its values is
// a number these bosses fight with; one source per number is this table.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ConfigRecords.h"

namespace tr {

// Where a level's boss takes its hit points from at the level's start.
enum class BossHpSource : int32_t {
  Fresh = 0,  // its own: 18 per boss level, full at every start (the boss record's Level is 1)
  Saved = 1,  // the saved boss's (LocalData BossHp of BossMaxHp), worn down attempt by attempt
};
// What beating a level's boss leads to.
enum class LevelWin : int32_t {
  NextLevel = 0,     // half a second later the next level's board, the props as they stand
  FreePrincess = 1,  // the win screen; the current princess is freed (GameData::PassBarrier)
};
template <>
struct EnumNames<BossHpSource> {
  static constexpr std::string_view kType = "BossHpSource";
  static constexpr std::array<std::string_view, 2> kNames{"Fresh", "Saved"};
};
template <>
struct EnumNames<LevelWin> {
  static constexpr std::string_view kType = "LevelWin";
  static constexpr std::array<std::string_view, 2> kNames{"NextLevel", "FreePrincess"};
};

struct GameLevelData {
  int32_t Level = 0;      // 1, 2, ... in the order of the table (RemoveGameManager::GameLevel)
  std::string Deal;       // the board's deal by name (BoardDeal::Deal: "Level1", "Level2")
  std::string Boss;       // the boss's picture, "resources://Game/Boss/Boss1"
  int32_t BossLevel = 0;  // the boss record's PetLevel: attack 0.5 x it, attack speed 0.1 x it
  BossHpSource BossHp = BossHpSource::Fresh;
  LevelWin Win = LevelWin::NextLevel;
};

class GameLevels {
 public:
  // The table in play: the loaded one, or the built-in one. Never empty.
  static const std::vector<GameLevelData>& All();
  // The record of level `level`; a number outside the table gives its nearest end.
  static const GameLevelData& Of(int32_t level);
  // The first level: a start of it is the start of a new game.
  static bool StartsGame(int32_t level) { return level == 1; }
  // Whether beating the boss of `level` leads into the next level (else it frees the princess).
  static bool LeadsOn(int32_t level) { return Of(level).Win == LevelWin::NextLevel; }

  // Reads "Config/GameLevels". On a missing or broken table it logs one line naming the record
  // and the field, and the built-in table stays in play; false then.
  static bool Load();
  // Puts a table of the caller's in play (tests); refused (false, *error says why) as Load
  // refuses a broken file.
  static bool Use(std::vector<GameLevelData> levels, std::string* error = nullptr);
  // Back to the built-in table.
  static void Reset();

  // What a table must hold: at least one record; Level 1, 2, ... in order; a deal and a boss
  // picture named; a boss level of 1 to 100; NextLevel on every record but the last, which
  // frees the princess. Empty when it does, else the first fault.
  static std::string Check(const std::vector<GameLevelData>& levels);
  static std::optional<std::vector<GameLevelData>> Parse(std::string_view text, std::string* error);
};

}  // namespace tr
