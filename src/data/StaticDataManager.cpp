/*
 * Loads the balancing tables from text resources into static optionals, which stay empty until
 * their own load succeeds. Each named loader hands its resource, destination and parser to one
 * shared routine that logs a failure and returns false. InitData runs the loaders in a fixed order
 * and stops at the first failure, so readers must check that a table is present.
 */
#include "data/StaticDataManager.h"

#include <string>

#include "data/ConfigTableParser.h"
#include "platform/Log.h"
#include "platform/Resources.h"

namespace tr {
namespace {

template <class T, class Parse>
bool LoadTable(const char* resource, std::optional<std::vector<T>>& table, Parse parse) {
  // Emptied before reading, so a failed reload leaves no old rows behind.
  table.reset();
  std::optional<std::string> text = ResLoader{}.LoadText(resource);
  if (!text) {
    Log::Error(std::string(resource) + ": table not found");
    return false;
  }
  std::string error;
  auto rows = parse(*text, &error);
  if (!rows) {
    Log::Error(std::string(resource) + ": " + error);
    return false;
  }
  table = std::move(*rows);
  return true;
}

}  // namespace

void StaticDataManager::InitData() {
  // A loader resets only its own table, so without this the tables after a failed one would keep
  // rows from an earlier run.
  Clear();
  // Order matters only for which tables a broken one leaves absent.
  constexpr bool (*kLoaders[])() = {LevelConfig, CharacterConfig, DropConfig, Enemy_AttributeConfig,
                                    SkillConfig, SummonConfig, PropConfig};
  for (auto load : kLoaders)
    if (!load()) return;
}

bool StaticDataManager::LevelConfig() { return LoadTable("Config/LevelConfig", LevelDatas, ParseLevelConfig); }
bool StaticDataManager::CharacterConfig() {
  return LoadTable("Config/CharacterConfig", CharacterDatas, ParseCharacterConfig);
}
bool StaticDataManager::DropConfig() { return LoadTable("Config/DropConfig", DropDatas, ParseDropConfig); }
bool StaticDataManager::Enemy_AttributeConfig() {
  return LoadTable("Config/Enemy_AttributeConfig", Enemy_AttributeDatas, ParseEnemy_AttributeConfig);
}
bool StaticDataManager::SkillConfig() { return LoadTable("Config/SkillConfig", SkillDatas, ParseSkillConfig); }
bool StaticDataManager::SummonConfig() { return LoadTable("Config/SummonConfig", SummonDatas, ParseSummonConfig); }
bool StaticDataManager::PropConfig() { return LoadTable("Config/PropConfig", PropDatas, ParsePropConfig); }

// Returns the first matching row. The pointer leads into the table itself, so Clear or a reload of
// the levels invalidates it.
const LevelData* StaticDataManager::GetLevelData(int chapter, int level) {
  if (!LevelDatas) return nullptr;
  for (const LevelData& d : *LevelDatas)
    if (d.Chapter == chapter && d.Level == level) return &d;
  return nullptr;
}

void StaticDataManager::Clear() {
  LevelDatas.reset();
  CharacterDatas.reset();
  DropDatas.reset();
  Enemy_AttributeDatas.reset();
  SkillDatas.reset();
  SummonDatas.reset();
  PropDatas.reset();
}

}  // namespace tr
