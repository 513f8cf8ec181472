// Records of the seven balancing tables (assets/Config/*.json) and their enumerations.
// Field names are the JSON keys, letter for letter. Integers are 32-bit signed, reals 32-bit
// floats. Fields holding several values are strings: lists separated by ";" whose entries may
// hold "_"-separated numbers (OtherTools::GetStringList / GetStringList1 split them).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tr {

enum class Realm : int32_t { N = 0, R = 1, SR = 2, SSR = 3, UR = 4, Max = 5 };
enum class Occupation : int32_t { Null = 0, Zhanshi = 1, Fashi = 2, Cike = 3 };
enum class SummonType : int32_t { Null = 0, Normal = 1, Speace = 2, Weapon = 3 };

// Member names by number; the tables may give an enumeration field as its number or as one of
// these names ("Realm": 2 or "Realm": "SR").
template <class E>
struct EnumNames;
template <>
struct EnumNames<Realm> {
  static constexpr std::string_view kType = "Realm";
  static constexpr std::array<std::string_view, 6> kNames{"N", "R", "SR", "SSR", "UR", "Max"};
};
template <>
struct EnumNames<Occupation> {
  static constexpr std::string_view kType = "Occupation";
  static constexpr std::array<std::string_view, 4> kNames{"Null", "Zhanshi", "Fashi", "Cike"};
};
template <>
struct EnumNames<SummonType> {
  static constexpr std::string_view kType = "SummonType";
  static constexpr std::array<std::string_view, 4> kNames{"Null", "Normal", "Speace", "Weapon"};
};

struct LevelData {
  int32_t ID = 0;
  int32_t Chapter = 0;
  int32_t Level = 0;
  int32_t Number_limit = 0;
  std::string Occupation_limit;
  std::string Enemy_id;
  std::string Enemy_attribute;
  int32_t Drop_id = 0;
};

struct CharacterData {
  int32_t ID = 0;
  std::string Name;
  int32_t LV_Limit = 0;
  tr::Realm Realm = tr::Realm::N;
  int32_t suppress = 0;
  float HP = 0;
  float Attack = 0;
  float Defense = 0;
  float Attribute_add = 0;
  float Action = 0;
  std::string Compose_conmuse;
  std::string Compose_get;
  std::string Descompose_get;
};

struct DropData {
  int32_t ID = 0;
  int32_t Drop_num = 0;
  std::string Drop_prop;
  std::string Drop_text;
};

struct Enemy_AttributeData {
  int32_t ID = 0;
  int32_t Level = 0;
  float HP = 0;
  float Attack = 0;
  float Defense = 0;
  std::string Pianxiang;
};

struct SkillData {
  int32_t ID = 0;
  int32_t Skill_type = 0;
  int32_t Skill_conmuse = 0;
  int32_t Trigger_type = 0;
  int32_t Skill_effect = 0;
};

struct SummonData {
  int32_t ID = 0;
  std::string Summon_Name;
  SummonType Summon_Type = SummonType::Null;
  std::string Summon_Conmuse;
  std::string Summon_Realm;
  std::string Summon_Probability;
  std::string Summon_Get;
};

struct PropData {
  int32_t ID = 0;
  int32_t PropType = 0;
  int32_t Realm = 0;  // a plain number here, not the Realm enumeration
  std::string Icon;
  std::string Name;
  std::string Text;
  int32_t Use_Type = 0;
  int32_t Use_Effect = 0;
  std::string Sell_Price;
};

// Same vocabulary; no table loads it.
struct CharacterBattleData {
  int32_t ID = 0;
  std::string Name;
  int32_t LV = 0;
  tr::Realm Realm = tr::Realm::N;
  tr::Occupation Occupation = tr::Occupation::Null;
  int32_t Specialty = 0;
  int32_t Lihui = 0;
  int32_t suppress = 0;
  float HP = 0;
  float Attack = 0;
  float Defense = 0;
  float Attribute_add = 0;
  int32_t Attack_type = 0;
  int32_t Skill = 0;
  float Action = 0;
};

}  // namespace tr
