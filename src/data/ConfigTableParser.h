// Turns the JSON text of a balancing table (an array of objects) into its records.
//
// Every field of a record must be present with the right kind of value: integers as JSON whole
// numbers within 32 bits, reals as finite numbers (within float range), strings as strings,
// enumerations as their number or member name (see EnumNames). Keys the record does not have
// are ignored. On the first problem the whole table is refused and *error says where, counting
// records from 1: "field 'Drop_num' of record 2 is not an integer".
//
// These take untrusted text and never throw.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/ConfigRecords.h"
#include "data/GameLevels.h"

namespace tr {

std::optional<std::vector<LevelData>> ParseLevelConfig(std::string_view text, std::string* error);
std::optional<std::vector<CharacterData>> ParseCharacterConfig(std::string_view text, std::string* error);
std::optional<std::vector<DropData>> ParseDropConfig(std::string_view text, std::string* error);
std::optional<std::vector<Enemy_AttributeData>> ParseEnemy_AttributeConfig(std::string_view text, std::string* error);
std::optional<std::vector<SkillData>> ParseSkillConfig(std::string_view text, std::string* error);
std::optional<std::vector<SummonData>> ParseSummonConfig(std::string_view text, std::string* error);
std::optional<std::vector<PropData>> ParsePropConfig(std::string_view text, std::string* error);
// The records of the levels table, field by field; GameLevels::Parse also checks their order.
std::optional<std::vector<GameLevelData>> ParseGameLevels(std::string_view text, std::string* error);

}  // namespace tr
