// The game in progress, kept as a record of its own ("GameInProgress", beside the save) so that a
// game closed or sent away mid-play comes back where it stood. The rules' own record (LocalData)
// is never touched by it.
//
// What it holds: the level, the board, the hard stacks, the slot bar, the holding row, the order
// of the picks the undo prop can take back, the pets (and the pets of triples whose flight had not
// landed yet: they are summoned when the game comes back), the props, the boss's hit points, and
// the seeded random source's state. A game kept during its battle holds the field as the battle
// found it, so it comes back to that battle from its start.
//
//   {"Version": 1, "Princess": 0, "Level": 1, "Phase": "Puzzle", "PassLevel": false,
//    "TrayFilled": false,
//    "Board": [[-1, -1, 1, 0, 4], ...],            (tiles [x, y, z, PieceType, Image_Type])
//    "Hard": [...], "Tray": [...],                  (in list order; the tray in slot order)
//    "Held": [{"At": "row", "Tile": [...]}, {"At": "tray", "Slot": 2}, {"At": "gone", "Tile": [...]}],
//    "PickOrder": [1, 0, 2],                                (tray slots, oldest pick first)
//    "Pets": [{"Image_Type": 4, "PetLevel": 1, "x": -210.5, "y": 31.25}],
//    "Summons": [7],
//    "Props": {"canUseRemoveProp": true, "canUseRevocationProp": true, "canUseShuffleProp": true,
//              "GetProp": false, "PanelGetProp": false},     (one flag a prop, by its row's name)
//    "Boss": {"Hp": 36, "MaxHp": 36},
//    "Random": ["9e3779b97f4a7c15", "...", "...", "..."]}
//
// Decoding is strict: a record is used whole or not at all. Everything the rules could not have
// produced rejects it (a field missing or of the wrong kind, a value out of range, a tile in two
// places, pictures not in threes, a tile count the level does not deal, a triple left in the
// tray, three pets that should have merged, props used that were never earned...). A rejected
// record is moved aside by the caller like a bad save, and the next start begins afresh.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "vocabulary/GameEnums.h"

namespace tr {

struct GameInProgress {
  static constexpr int kVersion = 1;

  struct Tile {
    int32_t x = 0, y = 0, z = 0;
    tr::PieceType PieceType = tr::PieceType::Level_1;
    int32_t Image_Type = 0;
    bool operator==(const Tile&) const = default;
  };
  enum class HeldAt { Row, Tray, Gone };
  // One entry of the holding row's list: still there, tapped back into the tray (the tray's tile
  // at `slot`), or gone in a triple since.
  struct Held {
    HeldAt at = HeldAt::Row;
    Tile tile;          // Row and Gone
    size_t slot = 0;    // Tray
    bool operator==(const Held&) const = default;
  };
  struct Pet {
    int32_t Image_Type = 0;
    int32_t PetLevel = 1;
    float x = 0, y = 0;  // rect position in the battle area
    bool operator==(const Pet&) const = default;
  };

  int32_t princess = 0;  // the RemoveGamePrincess the game is played for
  int32_t level = 1;     // the GameLevels record in play
  bool battle = false;  // kept as its battle began: comes back to that battle's start
  bool passLevel = false;
  bool trayFilled = false;
  std::vector<Tile> board, hard, tray;
  std::vector<Held> held;
  std::vector<size_t> pickOrder;  // tray slots, oldest pick first
  std::vector<Pet> pets;
  std::vector<int32_t> summons;  // pictures of triples whose pet was still on its way
  // Whether each prop (its row of core/PropTable.h, by the row's flag name) is still unused.
  std::map<std::string, bool> unused;
  bool getProp = false;       // the game core's flag (cleared at each level)
  bool panelGetProp = false;  // the game screen's flag (kept into level 2)
  float bossHp = 0, bossMaxHp = 0;
  std::array<uint64_t, 4> random{};

  bool operator==(const GameInProgress&) const = default;
};

nlohmann::json EncodeGameInProgress(const GameInProgress& game);
// nullopt when the record cannot be used whole; *error then says why, naming the field.
std::optional<GameInProgress> DecodeGameInProgress(const nlohmann::json& value, std::string* error);

}  // namespace tr
