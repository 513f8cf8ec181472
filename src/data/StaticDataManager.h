// The seven balancing tables, loaded once at start-up (InitData) and held for the run.
//
// A table is absent (nullopt) until it has loaded. A missing or malformed table stops InitData
// at that table with one log line naming it ("Config/DropConfig: field 'Drop_num' of record 2
// is not an integer"); it and the tables after it stay absent and the game runs on, since no
// game rule reads them. See ConfigTableParser.h for what a table must look like.
#pragma once
#include <optional>
#include <vector>

#include "data/ConfigRecords.h"

namespace tr {

class StaticDataManager {
 public:
  static inline std::optional<std::vector<LevelData>> LevelDatas;
  static inline std::optional<std::vector<CharacterData>> CharacterDatas;
  static inline std::optional<std::vector<DropData>> DropDatas;
  static inline std::optional<std::vector<Enemy_AttributeData>> Enemy_AttributeDatas;
  static inline std::optional<std::vector<SkillData>> SkillDatas;
  static inline std::optional<std::vector<SummonData>> SummonDatas;
  static inline std::optional<std::vector<PropData>> PropDatas;

  // Loads the seven tables in order, stopping at the first that fails. Tables of an earlier
  // run are dropped first, so what is present is exactly what this call loaded.
  static void InitData();

  // One loader per table: reads the text resource and replaces the table. False (table absent,
  // one log line) when the resource is missing or malformed.
  static bool LevelConfig();
  static bool CharacterConfig();
  static bool DropConfig();
  static bool Enemy_AttributeConfig();
  static bool SkillConfig();
  static bool SummonConfig();
  static bool PropConfig();

  // The first level record of this chapter and level, or null (also when the table is absent).
  static const LevelData* GetLevelData(int chapter, int level);

  // Makes every table absent again.
  static void Clear();
};

}  // namespace tr
