#include "data/LocalDataCodec.h"

#include <cmath>
#include <limits>

namespace tr {
namespace {

using nlohmann::json;

// Far above the strongest boss the game makes (650) and far below where float arithmetic would
// lose the tenths a loss takes off.
constexpr double kMaxBossHp = 1e6;

bool Fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

// A key quoted in a log line: at most 32 bytes, cut at a UTF-8 character boundary.
std::string Quoted(const std::string& key) {
  if (key.size() <= 32) return "\"" + key + "\"";
  size_t n = 32;
  while (n > 0 && (static_cast<unsigned char>(key[n]) & 0xC0) == 0x80) --n;
  return "\"" + key.substr(0, n) + "...\"";
}

bool ReadBool(const json& v, const std::string& where, bool& out, std::string* error) {
  if (!v.is_boolean()) return Fail(error, where + " is not true or false");
  out = v.get<bool>();
  return true;
}

bool ReadCount(const json& v, const std::string& where, int32_t& out, std::string* error) {
  if (v.is_number_unsigned()) {
    auto n = v.get<uint64_t>();
    if (n > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      return Fail(error, where + " is too large");
    out = static_cast<int32_t>(n);
    return true;
  }
  if (v.is_number_integer()) {
    // Parsed text gives signed numbers only below 0 (and for "-0"), but a record built in memory,
    // as EncodeLocalData builds it, holds every count as a signed number.
    const int64_t n = v.get<int64_t>();
    if (n < 0) return Fail(error, where + " is negative");
    if (n > std::numeric_limits<int32_t>::max()) return Fail(error, where + " is too large");
    out = static_cast<int32_t>(n);
    return true;
  }
  if (v.is_number_float()) {
    // A whole number written with a fraction part ("7.0", "7e2") is still that count.
    const double d = v.get<double>();
    if (!std::isfinite(d) || d != std::trunc(d)) return Fail(error, where + " is not a whole number");
    if (d < 0) return Fail(error, where + " is negative");
    if (d > std::numeric_limits<int32_t>::max()) return Fail(error, where + " is too large");
    out = static_cast<int32_t>(d);
    return true;
  }
  return Fail(error, where + " is not a whole number");
}

bool ReadHp(const json& v, const std::string& where, float& out, std::string* error) {
  if (!v.is_number()) return Fail(error, where + " is not a number");
  const double d = v.get<double>();
  if (!std::isfinite(static_cast<float>(d))) return Fail(error, where + " is not a finite number");
  if (std::fabs(d) > kMaxBossHp) return Fail(error, where + " is " + v.dump() + ", far beyond any boss");
  out = static_cast<float>(d);
  return true;
}

template <class V, class Read>
bool ReadMap(const json& record, const char* field, std::map<RemoveGamePrincess, V>& out, Read read,
             std::string* error) {
  auto it = record.find(field);
  if (it == record.end()) return true;  // keeps the first-run entries
  const std::string name = std::string("field '") + field + "'";
  if (!it->is_object()) return Fail(error, name + " is not an object");
  for (auto& [key, value] : it->items()) {
    auto princess = PrincessFromKey(key);
    if (!princess) return Fail(error, name + " has the unknown princess key " + Quoted(key));
    V v{};
    if (!read(value, name + " entry " + Quoted(key), v, error)) return false;
    out[*princess] = v;
  }
  return true;
}

}  // namespace

std::optional<LocalData> DecodeLocalData(const json& value, std::string* error) {
  if (!value.is_object()) {
    Fail(error, std::string("the record is a JSON ") + value.type_name() + ", not an object");
    return std::nullopt;
  }
  LocalData d = LocalData::FirstRun();
  if (!ReadMap(value, "PrincessesDic", d.PrincessesDic, ReadBool, error)) return std::nullopt;
  if (!ReadMap(value, "ChallengeNum", d.ChallengeNum, ReadCount, error)) return std::nullopt;
  if (auto it = value.find("CurrentPrinvess"); it != value.end()) {
    std::optional<RemoveGamePrincess> p;
    if (it->is_number_integer()) p = PrincessFromNumber(it->get<int64_t>());
    if (!p) {
      const std::string shown = it->is_number() ? it->dump() : std::string("a JSON ") + it->type_name();
      Fail(error, "field 'CurrentPrinvess' is " + shown + ", not a princess number 0..4");
      return std::nullopt;
    }
    d.CurrentPrinvess = *p;
  }
  if (auto it = value.find("BossHp"); it != value.end())
    if (!ReadHp(*it, "field 'BossHp'", d.BossHp, error)) return std::nullopt;
  if (auto it = value.find("BossMaxHp"); it != value.end())
    if (!ReadHp(*it, "field 'BossMaxHp'", d.BossMaxHp, error)) return std::nullopt;
  if (auto it = value.find("IsOpenMusic"); it != value.end())
    if (!ReadBool(*it, "field 'IsOpenMusic'", d.IsOpenMusic, error)) return std::nullopt;
  // A boss with no full strength, or with more hit points than its full strength, is no boss any
  // game made: a loss would take a negative amount off and the boss would grow.
  if (!(d.BossMaxHp > 0)) {
    Fail(error, "field 'BossMaxHp' is " + json(d.BossMaxHp).dump() + ", not above 0");
    return std::nullopt;
  }
  if (d.BossHp > d.BossMaxHp) {
    Fail(error, "field 'BossHp' " + json(d.BossHp).dump() + " is above 'BossMaxHp' " + json(d.BossMaxHp).dump());
    return std::nullopt;
  }
  return d;
}

json EncodeLocalData(const LocalData& data) {
  json princesses = json::object();
  for (auto& [p, freed] : data.PrincessesDic) princesses[PrincessKey(p)] = freed;
  json challenges = json::object();
  for (auto& [p, n] : data.ChallengeNum) challenges[PrincessKey(p)] = n;
  return json{{"PrincessesDic", std::move(princesses)},
              {"CurrentPrinvess", static_cast<int32_t>(data.CurrentPrinvess)},
              {"ChallengeNum", std::move(challenges)},
              {"BossHp", data.BossHp},
              {"BossMaxHp", data.BossMaxHp},
              {"IsOpenMusic", data.IsOpenMusic}};
}

}  // namespace tr
