/*
 * Each public Parse function only picks a record type for ParseTable, which parses the JSON and,
 * for each array entry, fills a fresh record through a RecordReader. Overload resolution on the
 * record type selects the Read function that lists its fields. The reader carries the error state,
 * so the Read functions run straight through without checks and ParseTable asks ok() once per
 * record. A new table needs a record type, a Read overload and a Parse function.
 */
#include "data/ConfigTableParser.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/JsonText.h"

namespace tr {
namespace {

using nlohmann::json;

// Reads the fields of one record; remembers the first problem and ignores the rest.
class RecordReader {
 public:
  // Holds the record by reference and error by pointer, so both must outlive the reader; error may
  // be null.
  RecordReader(const json& record, size_t number, std::string* error)
      : record_(record), number_(number), error_(error) {}

  bool ok() const { return ok_; }

  void Int(const char* name, int32_t& out) {
    const json* v = Field(name);
    if (!v) return;
    // nlohmann stores a whole number without a minus sign as unsigned, and is_number_integer() is
    // true for it as well, so this test has to come first: read as int64_t, a value of 2^63 or
    // more would turn negative. 2147483647 passes, 2147483648 is refused.
    if (v->is_number_unsigned()) {
      if (v->get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
        out = static_cast<int32_t>(v->get<uint64_t>());
        return;
      }
      return Fail(name, "is out of the 32-bit range");
    }
    if (v->is_number_integer()) {
      // Parsed text gets here only with a minus sign, so the lower bound is enough: -2147483648
      // passes, -2147483649 is refused.
      const int64_t n = v->get<int64_t>();
      if (n >= std::numeric_limits<int32_t>::min()) {
        out = static_cast<int32_t>(n);
        return;
      }
      return Fail(name, "is out of the 32-bit range");
    }
    // 3.0 ends here too, since nlohmann stores a number with a fraction or exponent as floating
    // point.
    Fail(name, "is not an integer");
  }

  void Real(const char* name, float& out) {
    const json* v = Field(name);
    if (!v) return;
    if (!v->is_number()) return Fail(name, "is not a number");
    // The finite check follows the narrowing because 1e39 is a finite double but becomes infinity
    // as a float. Whole numbers are accepted, so 100 reads as 100.0.
    const float f = static_cast<float>(v->get<double>());
    if (!std::isfinite(f)) return Fail(name, "is not a finite number");
    out = f;
  }

  void Str(const char* name, std::string& out) {
    const json* v = Field(name);
    if (!v) return;
    if (!v->is_string()) return Fail(name, "is not a string");
    out = v->get<std::string>();
  }

  // The position in kNames doubles as the enumerator's value, so the names must stand in value
  // order from 0 without gaps. For Realm, both 2 and "SR" give SR; matching is case-sensitive.
  template <class E>
  void Enum(const char* name, E& out) {
    const json* v = Field(name);
    if (!v) return;
    const auto& names = EnumNames<E>::kNames;
    if (v->is_number_integer()) {
      const int64_t n = v->get<int64_t>();
      // A number outside the list falls through to Fail below. An unsigned value too large for
      // int64_t comes out negative and is caught by n >= 0.
      if (n >= 0 && n < static_cast<int64_t>(names.size())) {
        out = static_cast<E>(n);
        return;
      }
    } else if (v->is_string()) {
      const auto& s = v->get_ref<const std::string&>();
      for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == s) {
          out = static_cast<E>(i);
          return;
        }
    }
    Fail(name, "is not a " + std::string(EnumNames<E>::kType) + " (a number 0.." +
                   std::to_string(names.size() - 1) + " or a member name)");
  }

 private:
  // Returns null once a field has failed, which turns the remaining reads of the record into
  // no-ops. The pointer refers into the parsed document and owns nothing.
  const json* Field(const char* name) {
    if (!ok_) return nullptr;
    auto it = record_.find(name);
    if (it == record_.end()) {
      Fail(name, "is missing");
      return nullptr;
    }
    return &*it;
  }
  // Keeps the first problem in the order of the Read calls, which need not be the order of keys in
  // the text.
  void Fail(const char* name, const std::string& what) {
    if (!ok_) return;
    ok_ = false;
    if (error_) *error_ = "field '" + std::string(name) + "' of record " + std::to_string(number_) + " " + what;
  }

  const json& record_;
  size_t number_;
  std::string* error_;
  bool ok_ = true;
};

void Read(RecordReader& r, GameLevelData& d) {
  r.Int("Level", d.Level);
  r.Str("Deal", d.Deal);
  r.Str("Boss", d.Boss);
  r.Int("BossLevel", d.BossLevel);
  r.Enum("BossHp", d.BossHp);
  r.Enum("Win", d.Win);
}

// A member left out of its Read function would keep its default without any error, so each list
// must match its struct.
void Read(RecordReader& r, LevelData& d) {
  r.Int("ID", d.ID);
  r.Int("Chapter", d.Chapter);
  r.Int("Level", d.Level);
  r.Int("Number_limit", d.Number_limit);
  r.Str("Occupation_limit", d.Occupation_limit);
  r.Str("Enemy_id", d.Enemy_id);
  r.Str("Enemy_attribute", d.Enemy_attribute);
  r.Int("Drop_id", d.Drop_id);
}

void Read(RecordReader& r, CharacterData& d) {
  r.Int("ID", d.ID);
  r.Str("Name", d.Name);
  r.Int("LV_Limit", d.LV_Limit);
  // Read as an enumeration, so an unknown realm refuses the table.
  r.Enum("Realm", d.Realm);
  r.Int("suppress", d.suppress);
  r.Real("HP", d.HP);
  r.Real("Attack", d.Attack);
  r.Real("Defense", d.Defense);
  r.Real("Attribute_add", d.Attribute_add);
  r.Real("Action", d.Action);
  r.Str("Compose_conmuse", d.Compose_conmuse);
  r.Str("Compose_get", d.Compose_get);
  r.Str("Descompose_get", d.Descompose_get);
}

void Read(RecordReader& r, DropData& d) {
  r.Int("ID", d.ID);
  r.Int("Drop_num", d.Drop_num);
  r.Str("Drop_prop", d.Drop_prop);
  r.Str("Drop_text", d.Drop_text);
}

void Read(RecordReader& r, Enemy_AttributeData& d) {
  r.Int("ID", d.ID);
  r.Int("Level", d.Level);
  r.Real("HP", d.HP);
  r.Real("Attack", d.Attack);
  r.Real("Defense", d.Defense);
  r.Str("Pianxiang", d.Pianxiang);
}

void Read(RecordReader& r, SkillData& d) {
  r.Int("ID", d.ID);
  r.Int("Skill_type", d.Skill_type);
  r.Int("Skill_conmuse", d.Skill_conmuse);
  r.Int("Trigger_type", d.Trigger_type);
  r.Int("Skill_effect", d.Skill_effect);
}

// Only Summon_Type is checked against an enumeration; Summon_Realm is taken as text, whatever it
// holds.
void Read(RecordReader& r, SummonData& d) {
  r.Int("ID", d.ID);
  r.Str("Summon_Name", d.Summon_Name);
  r.Enum("Summon_Type", d.Summon_Type);
  r.Str("Summon_Conmuse", d.Summon_Conmuse);
  r.Str("Summon_Realm", d.Summon_Realm);
  r.Str("Summon_Probability", d.Summon_Probability);
  r.Str("Summon_Get", d.Summon_Get);
}

void Read(RecordReader& r, PropData& d) {
  r.Int("ID", d.ID);
  r.Int("PropType", d.PropType);
  // Int rather than Enum, as the member is an int32_t: "SR" is refused here, and no 0..5 limit
  // applies.
  r.Int("Realm", d.Realm);
  r.Str("Icon", d.Icon);
  r.Str("Name", d.Name);
  r.Str("Text", d.Text);
  r.Int("Use_Type", d.Use_Type);
  r.Int("Use_Effect", d.Use_Effect);
  r.Str("Sell_Price", d.Sell_Price);
}

template <class T>
std::optional<std::vector<T>> ParseTable(std::string_view text, std::string* error) {
  auto fail = [&](std::string what) {
    if (error) *error = std::move(what);
    return std::nullopt;
  };
  std::string why;
  json doc = ParseJsonText(text, &why);
  // The other reasons from ParseJsonText read on after "the table", so only this one is reworded.
  if (doc.is_discarded()) return fail(why == "is not valid JSON" ? "not valid JSON" : "the table " + why);
  if (!doc.is_array()) return fail(std::string("the table is a JSON ") + doc.type_name() + ", not an array");
  std::vector<T> rows;
  rows.reserve(doc.size());
  for (size_t i = 0; i < doc.size(); ++i) {
    const json& item = doc[i];
    if (!item.is_object()) return fail("record " + std::to_string(i + 1) + " is not an object");
    T row;
    RecordReader reader(item, i + 1, error);
    Read(reader, row);
    // The reader has already written the message; the rows read so far are dropped with the
    // vector.
    if (!reader.ok()) return std::nullopt;
    rows.push_back(std::move(row));
  }
  // An empty array succeeds with no rows, so a caller that needs at least one must check for it.
  return rows;
}

}  // namespace

std::optional<std::vector<LevelData>> ParseLevelConfig(std::string_view text, std::string* error) {
  return ParseTable<LevelData>(text, error);
}
std::optional<std::vector<CharacterData>> ParseCharacterConfig(std::string_view text, std::string* error) {
  return ParseTable<CharacterData>(text, error);
}
std::optional<std::vector<DropData>> ParseDropConfig(std::string_view text, std::string* error) {
  return ParseTable<DropData>(text, error);
}
std::optional<std::vector<Enemy_AttributeData>> ParseEnemy_AttributeConfig(std::string_view text, std::string* error) {
  return ParseTable<Enemy_AttributeData>(text, error);
}
std::optional<std::vector<SkillData>> ParseSkillConfig(std::string_view text, std::string* error) {
  return ParseTable<SkillData>(text, error);
}
std::optional<std::vector<SummonData>> ParseSummonConfig(std::string_view text, std::string* error) {
  return ParseTable<SummonData>(text, error);
}
std::optional<std::vector<PropData>> ParsePropConfig(std::string_view text, std::string* error) {
  return ParseTable<PropData>(text, error);
}

std::optional<std::vector<GameLevelData>> ParseGameLevels(std::string_view text, std::string* error) {
  return ParseTable<GameLevelData>(text, error);
}

}  // namespace tr
