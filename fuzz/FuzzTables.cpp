// The balancing tables: the first byte picks the table (Level, Character, Drop, Enemy_Attribute,
// Skill, Summon, Prop; a byte from 0xF0 up, the levels table), the rest is its JSON text. The parser must never crash or throw, must
// say why it refuses a table, and every record it returns must hold exactly the values of the
// matching JSON object (32-bit whole numbers, finite floats, known enumeration members).
#include <cmath>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "data/ConfigTableParser.h"
#include "data/GameLevels.h"

namespace {

using nlohmann::json;

// Checks the fields of one parsed record against its JSON object.
class Compare {
 public:
  explicit Compare(const json& object) : o_(object) {}
  // A field missing from the object makes at() throw, which ends the run, so the parser must have
  // refused any row that lacks one.
  void Int(const char* name, int32_t v) {
    const json& j = o_.at(name);
    FUZZ_CHECK(j.is_number_integer());
    // The reader stores a non-negative whole number as unsigned, hence the two branches. Without v
    // >= 0, a JSON value of 18446744073709551615 would equal -1 cast to uint64_t and pass as a
    // match.
    FUZZ_CHECK(j.is_number_unsigned() ? j.get<uint64_t>() == static_cast<uint64_t>(v) && v >= 0
                                      : j.get<int64_t>() == v);
  }
  // The comparison is exact: the JSON double is narrowed to float in the same way, so 0.1 must
  // give the float nearest to 0.1. Whole numbers such as 5 count as well, because is_number covers
  // them.
  void Real(const char* name, float v) {
    const json& j = o_.at(name);
    FUZZ_CHECK(j.is_number() && std::isfinite(v));
    FUZZ_CHECK(static_cast<float>(j.get<double>()) == v);
  }
  // Compared as JSON values, so the number 5 does not match the text "5".
  void Str(const char* name, const std::string& v) { FUZZ_CHECK(o_.at(name) == v); }
  template <class E>
  void Enum(const char* name, E v) {
    // An enumeration field may be written as a member's name or as its number: for the member at
    // position 2, both kNames[2] and 2 are right. This needs the members to be numbered from 0 in
    // the order of kNames.
    const auto& names = tr::EnumNames<E>::kNames;
    const auto n = static_cast<size_t>(v);
    // Must come before names[n] is read; a negative value turns into a huge size_t and fails here
    // too.
    FUZZ_CHECK(n < names.size());
    const json& j = o_.at(name);
    if (j.is_string()) FUZZ_CHECK(j.get<std::string>() == names[n]);
    else FUZZ_CHECK(j.is_number_integer() && j.get<int64_t>() == static_cast<int64_t>(n));
  }

 private:
  // Only a reference, so the JSON document has to outlive the Compare.
  const json& o_;
};

// Check picks one of these overloads by record type. A field left out of its overload goes
// uncompared, so a new field needs a line here.
void Same(Compare& c, const tr::LevelData& d) {
  c.Int("ID", d.ID), c.Int("Chapter", d.Chapter), c.Int("Level", d.Level), c.Int("Number_limit", d.Number_limit);
  c.Str("Occupation_limit", d.Occupation_limit), c.Str("Enemy_id", d.Enemy_id);
  c.Str("Enemy_attribute", d.Enemy_attribute), c.Int("Drop_id", d.Drop_id);
}
void Same(Compare& c, const tr::CharacterData& d) {
  c.Int("ID", d.ID), c.Str("Name", d.Name), c.Int("LV_Limit", d.LV_Limit), c.Enum("Realm", d.Realm);
  c.Int("suppress", d.suppress), c.Real("HP", d.HP), c.Real("Attack", d.Attack), c.Real("Defense", d.Defense);
  c.Real("Attribute_add", d.Attribute_add), c.Real("Action", d.Action), c.Str("Compose_conmuse", d.Compose_conmuse);
  c.Str("Compose_get", d.Compose_get), c.Str("Descompose_get", d.Descompose_get);
}
void Same(Compare& c, const tr::DropData& d) {
  c.Int("ID", d.ID), c.Int("Drop_num", d.Drop_num), c.Str("Drop_prop", d.Drop_prop), c.Str("Drop_text", d.Drop_text);
}
void Same(Compare& c, const tr::Enemy_AttributeData& d) {
  c.Int("ID", d.ID), c.Int("Level", d.Level), c.Real("HP", d.HP), c.Real("Attack", d.Attack);
  c.Real("Defense", d.Defense), c.Str("Pianxiang", d.Pianxiang);
}
void Same(Compare& c, const tr::SkillData& d) {
  c.Int("ID", d.ID), c.Int("Skill_type", d.Skill_type), c.Int("Skill_conmuse", d.Skill_conmuse);
  c.Int("Trigger_type", d.Trigger_type), c.Int("Skill_effect", d.Skill_effect);
}
void Same(Compare& c, const tr::SummonData& d) {
  c.Int("ID", d.ID), c.Str("Summon_Name", d.Summon_Name), c.Enum("Summon_Type", d.Summon_Type);
  c.Str("Summon_Conmuse", d.Summon_Conmuse), c.Str("Summon_Realm", d.Summon_Realm);
  c.Str("Summon_Probability", d.Summon_Probability), c.Str("Summon_Get", d.Summon_Get);
}
void Same(Compare& c, const tr::PropData& d) {
  c.Int("ID", d.ID), c.Int("PropType", d.PropType), c.Int("Realm", d.Realm), c.Str("Icon", d.Icon);
  c.Str("Name", d.Name), c.Str("Text", d.Text), c.Int("Use_Type", d.Use_Type), c.Int("Use_Effect", d.Use_Effect);
  c.Str("Sell_Price", d.Sell_Price);
}
// BossHp and Win are enumerations, so they accept a name or a number, unlike the plain Int fields.
void Same(Compare& c, const tr::GameLevelData& d) {
  c.Int("Level", d.Level), c.Str("Deal", d.Deal), c.Str("Boss", d.Boss), c.Int("BossLevel", d.BossLevel);
  c.Enum("BossHp", d.BossHp), c.Enum("Win", d.Win);
}

template <class T>
void Check(std::optional<std::vector<T>> (*parse)(std::string_view, std::string*), std::string_view text) {
  std::string error;
  const auto rows = parse(text, &error);
  // Asking for no error text must not change the verdict.
  const auto quiet = parse(text, nullptr);
  FUZZ_CHECK(rows.has_value() == quiet.has_value());
  if (!rows) {
    FUZZ_CHECK(!error.empty());
    return;
  }
  // A second, independent reading without exceptions. Text that is not JSON gives a discarded
  // value, which is no array, so a parser that accepted it fails the next check.
  const json doc = json::parse(text, nullptr, false);
  // Equal sizes mean that no row was dropped or added, which lets row i be held against element i.
  FUZZ_CHECK(doc.is_array() && doc.size() == rows->size());
  for (size_t i = 0; i < rows->size(); ++i) {
    Compare c(doc[i]);
    Same(c, (*rows)[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text = tr::fuzz::AsText(data + 1, size - 1);
  // Tested before the remainder, since 0xF0 % 7 is 2 and would otherwise pick the Drop table.
  if (data[0] >= 0xF0) {
    Check(tr::GameLevels::Parse, text);
    return 0;
  }
  // For example, byte 9 leaves 2 and reads a Drop table; remainder 6 falls to the default.
  switch (data[0] % 7) {
    case 0: Check(tr::ParseLevelConfig, text); break;
    case 1: Check(tr::ParseCharacterConfig, text); break;
    case 2: Check(tr::ParseDropConfig, text); break;
    case 3: Check(tr::ParseEnemy_AttributeConfig, text); break;
    case 4: Check(tr::ParseSkillConfig, text); break;
    case 5: Check(tr::ParseSummonConfig, text); break;
    default: Check(tr::ParsePropConfig, text); break;
  }
  return 0;
}
