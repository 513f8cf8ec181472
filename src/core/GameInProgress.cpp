/*
 * Turns a game in progress into one JSON record and reads it back whole or not at all.
 * EncodeGameInProgress writes the fields as they stand and checks nothing; DecodeGameInProgress
 * does the checking, in two stages. First a Reader takes the fields by kind and range, the level
 * before the tiles, because the level's Rules set which tile types and pictures are allowed. Then
 * CheckWhole compares the filled fields with each other. Failures go through Reader::Fail, which
 * keeps the first reason and returns false, so one failed check ends the decoding with that
 * reason.
 */
#include "core/GameInProgress.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "core/PropTable.h"
#include "data/GameLevels.h"

namespace tr {

namespace {

using nlohmann::json;

// What the two deals can produce (BoardDeal): "Level1" is 18 tiles of pictures 0..17 on a 3 x 3
// grid in layers 1 and 2; "Level2" a pile of pictures 0..15 on layers 0..20 (20 layers and the
// top-up above them) within x -3..3, y -2..2, of at most 332 tiles, and two stacks of twelve.
// A level's record (GameLevels) names its deal.
constexpr int kLevel1Tiles = 18;
// Limits the Board list on its own and, with both stacks, the tiles of a whole "Level2" record:
// 332 + 2 * 12 = 356.
constexpr int kLevel2MaxPile = 332;
constexpr int kStackHeight = 12;
constexpr int kTrayMax = 7;
constexpr int kHeldMax = 3;
// Bounds the power of three in CheckWhole: a pet of level 12 stands for 3^11 = 177147 triples. The
// tile count there is tighter still, as a level 6 pet already needs 243 triples, or 729 tiles.
constexpr int kPetLevelMax = 12;
constexpr size_t kPetsMax = 256;
constexpr size_t kSummonsMax = 16;
constexpr float kBossHpMax = 1e6f;
// Pets stand in the battle area; anything far outside the canvas did not come from the rules.
constexpr float kPetReach = 720;

// DecodeGameInProgress compares "At" with these same words, so a word changed here must change
// there too, and records already written with the old one are then refused.
const char* AtName(GameInProgress::HeldAt at) {
  switch (at) {
    case GameInProgress::HeldAt::Row: return "row";
    case GameInProgress::HeldAt::Tray: return "tray";
    case GameInProgress::HeldAt::Gone: return "gone";
  }
  return "row";
}

// Fills the digits from the last one back, so 0x1f gives fourteen zeros and "1f". The leading
// zeros must stay: the decoder accepts exactly 16 lower-case digits.
std::string Hex(uint64_t v) {
  static const char* digits = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = digits[v & 15];
  return s;
}

// A tile is [x, y, z, PieceType, Image_Type]: a level-2 board is a few hundred of them, written
// after every move, and a list of numbers costs a fraction of an object with named fields.
json TileJson(const GameInProgress::Tile& t) { return json::array({t.x, t.y, t.z, static_cast<int32_t>(t.PieceType), t.Image_Type}); }

// Reading, with the first problem kept in `error`.
class Reader {
 public:
  explicit Reader(std::string* error) : error_(error) {}
  // Returns false in every case, so that a check can end with `return r.Fail(...)`.
  bool Fail(const std::string& why) {
    if (error_ && error_->empty()) *error_ = why;
    return false;
  }
  // The pointer leads into `obj` and is good only as long as that value lives. `where` is put
  // before the field's name to tell which entry or group the message means.
  const json* Field(const json& obj, const char* name, const std::string& where) {
    auto it = obj.find(name);
    if (it == obj.end()) {
      Fail(where + "'" + name + "' is missing");
      return nullptr;
    }
    return &*it;
  }
  bool Int(const json& obj, const char* name, const std::string& where, int64_t lo, int64_t hi, int32_t& out) {
    const json* v = Field(obj, name, where);
    if (!v) return false;
    if (!v->is_number_integer()) return Fail(where + "'" + name + "' is not a whole number");
    // An unsigned number above INT64_MAX would turn negative in the cast and could land inside the
    // range: 18446744073709551615 would read as -1. Capped at INT64_MAX it stays too large. The
    // limits passed in must themselves fit int32_t, as `out` does.
    const int64_t n = v->is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(v->get<uint64_t>(), INT64_MAX)) : v->get<int64_t>();
    if (n < lo || n > hi)
      return Fail(where + "'" + name + "' is " + std::to_string(n) + ", outside " + std::to_string(lo) + ".." + std::to_string(hi));
    out = static_cast<int32_t>(n);
    return true;
  }
  bool Bool(const json& obj, const char* name, const std::string& where, bool& out) {
    const json* v = Field(obj, name, where);
    if (!v) return false;
    if (!v->is_boolean()) return Fail(where + "'" + name + "' is not true or false");
    out = v->get<bool>();
    return true;
  }
  bool Float(const json& obj, const char* name, const std::string& where, float lo, float hi, float& out) {
    const json* v = Field(obj, name, where);
    if (!v) return false;
    if (!v->is_number()) return Fail(where + "'" + name + "' is not a number");
    const float f = static_cast<float>(v->get<double>());
    // Both limits are allowed values. The finite test is needed on its own, because NaN compares
    // false with either limit and would pass.
    if (!std::isfinite(f) || f < lo || f > hi) return Fail(where + "'" + name + "' is out of range");
    out = f;
    return true;
  }
  // An empty list gives a valid pointer; null means missing, not a list, or too long. Callers can
  // therefore treat null as failure without looking at the size.
  const json* Array(const json& obj, const char* name, size_t most) {
    const json* v = Field(obj, name, "");
    if (!v) return nullptr;
    if (!v->is_array()) {
      Fail(std::string("'") + name + "' is not a list");
      return nullptr;
    }
    if (v->size() > most) {
      Fail(std::string("'") + name + "' holds " + std::to_string(v->size()) + " entries, more than " + std::to_string(most));
      return nullptr;
    }
    return v;
  }

 private:
  std::string* error_;
};

// The deal of a level, as the game screen runs it (a name it does not know deals "Level1").
struct Rules {
  int level;
  bool small;  // the "Level1" deal
  explicit Rules(int level) : level(level), small(GameLevels::Of(level).Deal != "Level2") {}
  // The small deal takes Level_1 tiles alone, the other deal each type but that one, so tiles of
  // the two deals cannot mix in a record.
  bool Allows(PieceType t) const { return small ? t == PieceType::Level_1 : t != PieceType::Level_1; }
  int MaxPicture() const { return small ? 17 : 15; }
};

// Reads by position, in the order TileJson writes: 0 to 2 are the coordinates, 3 the type, 4 the
// picture. The type is checked first, because the ranges of the coordinates depend on it.
bool ReadTile(Reader& r, const json& v, const std::string& where, const Rules& rules, GameInProgress::Tile& t) {
  if (!v.is_array() || v.size() != 5) return r.Fail(where + "is not a tile [x, y, z, PieceType, Image_Type]");
  int64_t n[5];
  for (size_t i = 0; i < 5; ++i) {
    if (!v[i].is_number_integer()) return r.Fail(where + "holds something that is not a whole number");
    n[i] = v[i].is_number_unsigned() ? static_cast<int64_t>(std::min<uint64_t>(v[i].get<uint64_t>(), INT64_MAX)) : v[i].get<int64_t>();
  }
  // Checks one number of the tile against inclusive limits and names it in the reason; the `&&`
  // chains below stop at the first that is out.
  auto in = [&](size_t i, int64_t lo, int64_t hi, const char* name) {
    if (n[i] >= lo && n[i] <= hi) return true;
    return r.Fail(where + name + " " + std::to_string(n[i]) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi));
  };
  // Must come before the cast, so that only the four known types reach the switch.
  if (!in(3, 0, 3, "PieceType")) return false;
  t.PieceType = static_cast<PieceType>(n[3]);
  if (!rules.Allows(t.PieceType)) return r.Fail(where + "is of type " + std::to_string(n[3]) + ", not a tile of level " + std::to_string(rules.level));
  if (!in(4, 0, rules.MaxPicture(), "Image_Type")) return false;
  bool ok = false;
  switch (t.PieceType) {
    case PieceType::Level_1: ok = in(0, -1, 1, "x") && in(1, -1, 1, "y") && in(2, 1, 2, "z"); break;
    case PieceType::Level_2_Normal: ok = in(0, -3, 3, "x") && in(1, -2, 2, "y") && in(2, 0, 20, "z"); break;
    case PieceType::Level_2_LeftHard:
    // Both stacks use x 0 and y 0 with z from 0 at the bottom to 11; the type alone tells left
    // from right.
    case PieceType::Level_2_RightHard: ok = in(0, 0, 0, "x") && in(1, 0, 0, "y") && in(2, 0, kStackHeight - 1, "z"); break;
  }
  if (!ok) return false;
  t.x = static_cast<int32_t>(n[0]);
  t.y = static_cast<int32_t>(n[1]);
  t.z = static_cast<int32_t>(n[2]);
  t.Image_Type = static_cast<int32_t>(n[4]);
  return true;
}

// Appends in the record's order, which matters for the tray, where a tile's index is its slot. On
// failure the tiles read so far stay in `out`; the decoder then drops the whole game. A null
// `fits` accepts any type the level allows.
bool ReadTiles(Reader& r, const json& record, const char* name, size_t most, const Rules& rules, std::vector<GameInProgress::Tile>& out,
               bool (*fits)(PieceType)) {
  const json* list = r.Array(record, name, most);
  if (!list) return false;
  for (size_t i = 0; i < list->size(); ++i) {
    const std::string where = std::string(name) + " entry " + std::to_string(i) + ": ";
    GameInProgress::Tile t;
    if (!ReadTile(r, (*list)[i], where, rules, t)) return false;
    if (fits && !fits(t.PieceType)) return r.Fail(where + "is not a tile of that place");
    out.push_back(t);
  }
  return true;
}

bool IsStack(PieceType t) { return t == PieceType::Level_2_LeftHard || t == PieceType::Level_2_RightHard; }
bool IsBoard(PieceType t) { return !IsStack(t); }

// The checks across fields: what the rules could have produced.
bool CheckWhole(Reader& r, const GameInProgress& g, const Rules& rules) {
  using Tile = GameInProgress::Tile;
  // These pointers lead into the lists of `g`, which stay unchanged throughout. A held tile tapped
  // back is left out because it already counts as a tray tile, and one gone in a triple because
  // its pet or summons stands for it.
  std::vector<const Tile*> inPlay;  // tiles still to be matched: board, stacks, tray, holding row
  for (auto* list : {&g.board, &g.hard, &g.tray})
    for (auto& t : *list) inPlay.push_back(&t);
  for (auto& h : g.held)
    if (h.at == GameInProgress::HeldAt::Row) inPlay.push_back(&h.tile);

  // Every tile lies in one place only (the ones gone in triples included).
  std::set<std::tuple<int, int, int, int>> places;
  // False when the place was taken already. The type belongs to the key: the bottom tiles of the
  // two stacks are both at 0, 0, 0 and would clash without it.
  auto place = [&](const Tile& t) { return places.insert({static_cast<int>(t.PieceType), t.x, t.y, t.z}).second; };
  for (auto* t : inPlay)
    if (!place(*t)) return r.Fail("two tiles lie in one place (x " + std::to_string(t->x) + ", y " + std::to_string(t->y) + ", z " + std::to_string(t->z) + ")");
  for (auto& h : g.held)
    if (h.at == GameInProgress::HeldAt::Gone && !place(h.tile)) return r.Fail("a held tile gone in a triple lies where another tile is");

  // Pictures in threes over everything still to be matched; never a whole triple in the tray.
  std::map<int32_t, int> count, inTray;
  // Counts across all the places together: three on the board, two in the tray and one in the row
  // make six, which passes, though no place but the board holds a full three.
  for (auto* t : inPlay) ++count[t->Image_Type];
  for (auto& [picture, n] : count)
    if (n % 3 != 0) return r.Fail("picture " + std::to_string(picture) + " is on " + std::to_string(n) + " tiles, not a multiple of three");
  for (auto& t : g.tray)
    if (++inTray[t.Image_Type] > 2) return r.Fail("the tray holds a whole triple of picture " + std::to_string(t.Image_Type));

  // Each stack is whole from the bottom up; its tiles elsewhere were taken from above it.
  for (PieceType side : {PieceType::Level_2_LeftHard, PieceType::Level_2_RightHard}) {
    // Sorted heights must equal their own index: 0, 1, 2 passes, while 0, 2 fails at index 1,
    // where 1 is expected.
    std::vector<int32_t> zs;
    for (auto& t : g.hard)
      if (t.PieceType == side) zs.push_back(t.z);
    std::sort(zs.begin(), zs.end());
    for (size_t i = 0; i < zs.size(); ++i)
      if (zs[i] != static_cast<int32_t>(i)) return r.Fail("a hard stack has a gap below its top");
    // With heights 0 to 4 still on the stack, a tile of that side in the tray or row must have z 5
    // or more. Finding it by value is enough, as no two tiles in play share a place by now.
    for (auto* t : inPlay)
      if (t->PieceType == side && std::find(g.hard.begin(), g.hard.end(), *t) == g.hard.end() && t->z < static_cast<int32_t>(zs.size()))
        return r.Fail("a tile taken from a hard stack lay below its top");
  }

  // The pets: never three of a picture and level (they would have merged).
  std::map<std::pair<int32_t, int32_t>, int> kind;
  // Each summons is one triple whose pet has not appeared yet, so it counts like a pet of level 1.
  int64_t triples = static_cast<int64_t>(g.summons.size());
  for (auto& p : g.pets) {
    if (++kind[{p.Image_Type, p.PetLevel}] > 2) return r.Fail("three pets of one picture and level that never merged");
    // Three equal pets merge into one of the next level, so each level is worth three times the
    // one before: level 1 is one triple, level 2 three, level 3 nine.
    triples += static_cast<int64_t>(std::pow(3, p.PetLevel - 1));
  }

  // The tile count the level deals.
  const int64_t tiles = static_cast<int64_t>(inPlay.size()) + 3 * triples;
  int64_t stackTiles = 0;
  for (auto* t : inPlay) stackTiles += IsStack(t->PieceType) ? 1 : 0;
  // Tiles gone from the holding row are the only matched ones whose type is still known, so they
  // join the stack count; the others have left only their picture with a pet.
  for (auto& h : g.held) stackTiles += h.at == GameInProgress::HeldAt::Gone && IsStack(h.tile.PieceType) ? 1 : 0;
  if (rules.small && tiles != kLevel1Tiles)
    return r.Fail("the level's deal lays " + std::to_string(kLevel1Tiles) + " tiles, the record accounts for " + std::to_string(tiles));
  // The small deal is matched exactly; here only upper limits apply, 356 tiles in all and 24 from
  // the stacks.
  if (!rules.small && (tiles > kLevel2MaxPile + 2 * kStackHeight || stackTiles > 2 * kStackHeight))
    return r.Fail("more tiles than the level's deal lays");

  // The phase: a puzzle goes on only with room in the tray and tiles left; a battle is kept only
  // with someone to fight it; a cleared board leaves nothing; a full tray is seven.
  const bool cleared = g.board.empty() && g.hard.empty() && g.tray.empty();
  if (!g.battle) {
    // ReadTiles lets seven tiles through, since a battle may begin with a full tray; a puzzle may
    // hold six at most.
    if (g.tray.size() >= kTrayMax) return r.Fail("a puzzle with a full tray");
    // (The remove prop can empty the tray of a cleared board: the puzzle then goes on from the row.)
    const bool rowLeft = std::any_of(g.held.begin(), g.held.end(), [](auto& h) { return h.at == GameInProgress::HeldAt::Row; });
    if (cleared && !rowLeft) return r.Fail("a puzzle with nothing left to pick");
    if (g.passLevel || g.trayFilled) return r.Fail("a puzzle already decided");
  } else {
    if (g.pets.empty() && g.summons.empty()) return r.Fail("a battle without pets");
    if (g.passLevel && (!cleared || g.trayFilled)) return r.Fail("a cleared board that is not clear");
    // Works both ways: the flag needs seven tiles, and seven tiles need the flag.
    if (g.trayFilled != (g.tray.size() == kTrayMax)) return r.Fail("the tray's fill does not match the battle's cause");
  }

  // The props: the remove and shuffle props are used only once earned; the holding row is filled
  // only by the remove prop; the core's flag for this level implies the screen's.
  for (const PropRule& rule : PropRules())
    if (rule.cost == PropCost::RewardedVideo && !g.panelGetProp && !g.unused.at(std::string(rule.flag)))
      return r.Fail("a prop used that was never earned");
  // The reverse is allowed, because the core's flag is cleared at each level while the screen's is
  // kept.
  if (g.getProp && !g.panelGetProp) return r.Fail("the props are earned in the core but not on the screen");
  // `at` throws for a flag that is not in the map, so the decoder must have filled one for each
  // row of the prop table before this runs.
  if (const PropRule* remove = FindPropRule(RemoveGameProp::RemoveProp); remove && !g.held.empty() && g.unused.at(std::string(remove->flag)))
    return r.Fail("a holding row without the remove prop used");

  // The undo order names each tray slot once; a tile tapped back names its slot once.
  if (g.pickOrder.size() != g.tray.size()) return r.Fail("'PickOrder' does not list every tray slot");
  std::vector<bool> seen(g.tray.size(), false);
  for (size_t s : g.pickOrder) {
    if (s >= g.tray.size() || seen[s]) return r.Fail("'PickOrder' names a slot twice or one that is not there");
    seen[s] = true;
  }
  std::vector<bool> backFromRow(g.tray.size(), false);
  for (auto& h : g.held)
    if (h.at == GameInProgress::HeldAt::Tray) {
      // The decoder has only held the slot below seven; here it is held to the tiles really in the
      // tray.
      if (h.slot >= g.tray.size() || backFromRow[h.slot]) return r.Fail("a held tile tapped back names a slot twice or one that is not there");
      backFromRow[h.slot] = true;
    }

  // The boss: a boss of its own hit points is whole until its battle; the saved boss has the
  // saved ones (the loader compares them with the save).
  if (!(g.bossHp > 0) || g.bossHp > g.bossMaxHp) return r.Fail("the boss's hit points are out of range");
  if (GameLevels::Of(g.level).BossHp == BossHpSource::Fresh && g.bossHp != g.bossMaxHp)
    return r.Fail("the level's boss is not whole before its battle");
  return true;
}

}  // namespace

json EncodeGameInProgress(const GameInProgress& g) {
  auto tiles = [](const std::vector<GameInProgress::Tile>& list) {
    json out = json::array();
    for (auto& t : list) out.push_back(TileJson(t));
    return out;
  };
  json held = json::array();
  for (auto& h : g.held) {
    // A tile tapped back is written as its slot only, since the tile itself is already in "Tray";
    // writing both would give two copies that could disagree.
    json e = h.at == GameInProgress::HeldAt::Tray ? json{{"Slot", h.slot}} : json{{"Tile", TileJson(h.tile)}};
    e["At"] = AtName(h.at);
    held.push_back(std::move(e));
  }
  json pets = json::array();
  for (auto& p : g.pets) pets.push_back({{"Image_Type", p.Image_Type}, {"PetLevel", p.PetLevel}, {"x", p.x}, {"y", p.y}});
  json random = json::array();
  for (uint64_t s : g.random) random.push_back(Hex(s));
  json props = json::object();
  // The flags of the prop table and the two earning flags share one object, so no row may be named
  // "GetProp" or "PanelGetProp".
  for (auto& [flag, unused] : g.unused) props[flag] = unused;
  props["GetProp"] = g.getProp;
  props["PanelGetProp"] = g.panelGetProp;
  return json{{"Version", GameInProgress::kVersion},
              {"Princess", g.princess},
              {"Level", g.level},
              {"Phase", g.battle ? "Battle" : "Puzzle"},
              {"PassLevel", g.passLevel},
              {"TrayFilled", g.trayFilled},
              {"Board", tiles(g.board)},
              {"Hard", tiles(g.hard)},
              {"Tray", tiles(g.tray)},
              {"Held", std::move(held)},
              {"PickOrder", g.pickOrder},
              {"Pets", std::move(pets)},
              {"Summons", g.summons},
              {"Props", std::move(props)},
              {"Boss", {{"Hp", g.bossHp}, {"MaxHp", g.bossMaxHp}}},
              {"Random", std::move(random)}};
}

// Fields the record has beyond the expected ones are ignored. On success `error` is left as it
// was.
std::optional<GameInProgress> DecodeGameInProgress(const json& v, std::string* error) {
  std::string why;
  Reader r(&why);
  // `error` may be null; the reason is gathered in `why` either way and copied out only on
  // failure.
  auto fail = [&]() -> std::optional<GameInProgress> {
    if (error) *error = why.empty() ? "it cannot be read" : why;
    return std::nullopt;
  };
  if (!v.is_object()) {
    r.Fail(std::string("the record is a JSON ") + v.type_name() + ", not an object");
    return fail();
  }
  GameInProgress g;
  int32_t version = 0;
  if (!r.Int(v, "Version", "", 0, INT32_MAX, version)) return fail();
  // Comes before the other fields, so a record of another version is refused for its version and
  // not for some field that differs.
  if (version != GameInProgress::kVersion) {
    r.Fail("it is of version " + std::to_string(version) + ", this game reads version " + std::to_string(GameInProgress::kVersion));
    return fail();
  }
  const int32_t levels = static_cast<int32_t>(GameLevels::All().size());
  // Levels count from 1. The range must hold before Rules looks the level up.
  if (!r.Int(v, "Princess", "", 0, 4, g.princess) || !r.Int(v, "Level", "", 1, levels, g.level)) return fail();
  const json* phase = r.Field(v, "Phase", "");
  if (!phase) return fail();
  // A value that is not a string equals neither word, so a wrong kind ends here as well.
  if (*phase != "Puzzle" && *phase != "Battle") {
    r.Fail("'Phase' is neither \"Puzzle\" nor \"Battle\"");
    return fail();
  }
  g.battle = *phase == "Battle";
  if (!r.Bool(v, "PassLevel", "", g.passLevel) || !r.Bool(v, "TrayFilled", "", g.trayFilled)) return fail();
  const Rules rules{g.level};
  if (!ReadTiles(r, v, "Board", kLevel2MaxPile, rules, g.board, IsBoard) ||
      !ReadTiles(r, v, "Hard", 2 * kStackHeight, rules, g.hard, IsStack) ||
      !ReadTiles(r, v, "Tray", kTrayMax, rules, g.tray, nullptr))
    return fail();
  if (const json* held = r.Array(v, "Held", kHeldMax)) {
    for (size_t i = 0; i < held->size(); ++i) {
      const json& e = (*held)[i];
      const std::string where = "Held entry " + std::to_string(i) + ": ";
      if (!e.is_object()) {
        r.Fail(where + "is not an object");
        return fail();
      }
      GameInProgress::Held h;
      const json* at = r.Field(e, "At", where);
      if (!at) return fail();
      if (*at == "row") h.at = GameInProgress::HeldAt::Row;
      else if (*at == "tray") h.at = GameInProgress::HeldAt::Tray;
      else if (*at == "gone") h.at = GameInProgress::HeldAt::Gone;
      else {
        r.Fail(where + "'At' is not \"row\", \"tray\" or \"gone\"");
        return fail();
      }
      if (h.at == GameInProgress::HeldAt::Tray) {
        int32_t slot = 0;
        if (!r.Int(e, "Slot", where, 0, kTrayMax - 1, slot)) return fail();
        h.slot = static_cast<size_t>(slot);
      } else {
        const json* tile = r.Field(e, "Tile", where);
        if (!tile || !ReadTile(r, *tile, where, rules, h.tile)) return fail();
      }
      g.held.push_back(h);
    }
  } else {
    return fail();
  }
  if (const json* order = r.Array(v, "PickOrder", kTrayMax)) {
    for (auto& s : *order) {
      // Negative numbers and fractions are not unsigned, so they fail before the value is read;
      // slots run from 0 to 6.
      if (!s.is_number_unsigned() || s.get<uint64_t>() >= kTrayMax) {
        r.Fail("'PickOrder' holds something that is not a tray slot");
        return fail();
      }
      g.pickOrder.push_back(s.get<size_t>());
    }
  } else {
    return fail();
  }
  if (const json* pets = r.Array(v, "Pets", kPetsMax)) {
    for (size_t i = 0; i < pets->size(); ++i) {
      const json& e = (*pets)[i];
      const std::string where = "Pets entry " + std::to_string(i) + ": ";
      GameInProgress::Pet p;
      if (!e.is_object()) {
        r.Fail(where + "is not an object");
        return fail();
      }
      // A pet's picture may go up to 17 on either deal, while a summons must keep to the level's
      // own range, 0 to 15 on "Level2".
      if (!r.Int(e, "Image_Type", where, 0, 17, p.Image_Type) || !r.Int(e, "PetLevel", where, 1, kPetLevelMax, p.PetLevel) ||
          !r.Float(e, "x", where, -kPetReach, kPetReach, p.x) || !r.Float(e, "y", where, -kPetReach, kPetReach, p.y))
        return fail();
      g.pets.push_back(p);
    }
  } else {
    return fail();
  }
  if (const json* summons = r.Array(v, "Summons", kSummonsMax)) {
    for (auto& s : *summons) {
      // An unsigned value too large for int64_t comes out negative and is refused by the test for
      // below zero.
      if (!s.is_number_integer() || s.get<int64_t>() < 0 || s.get<int64_t>() > rules.MaxPicture()) {
        r.Fail("'Summons' holds something that is not a picture of this level");
        return fail();
      }
      g.summons.push_back(s.get<int32_t>());
    }
  } else {
    return fail();
  }
  const json* props = r.Field(v, "Props", "");
  if (!props) return fail();
  if (!props->is_object()) {
    r.Fail("'Props' is not an object");
    return fail();
  }
  for (const PropRule& rule : PropRules()) {
    const std::string flag(rule.flag);
    // Indexing creates the entry that CheckWhole later needs. Each row of the table is a required
    // field, so a new prop makes records written without its flag unreadable.
    if (!r.Bool(*props, flag.c_str(), "Props: ", g.unused[flag])) return fail();
  }
  if (!r.Bool(*props, "GetProp", "Props: ", g.getProp) || !r.Bool(*props, "PanelGetProp", "Props: ", g.panelGetProp)) return fail();
  const json* boss = r.Field(v, "Boss", "");
  if (!boss) return fail();
  if (!boss->is_object()) {
    r.Fail("'Boss' is not an object");
    return fail();
  }
  if (!r.Float(*boss, "Hp", "Boss: ", 0, kBossHpMax, g.bossHp) || !r.Float(*boss, "MaxHp", "Boss: ", 0, kBossHpMax, g.bossMaxHp)) return fail();
  const json* random = r.Field(v, "Random", "");
  if (!random) return fail();
  bool zero = true;
  if (!random->is_array() || random->size() != 4) {
    r.Fail("'Random' is not a list of four states");
    return fail();
  }
  for (size_t i = 0; i < 4; ++i) {
    const json& s = (*random)[i];
    // The kind is tested first because get_ref throws on anything but a string. Sixteen
    // hexadecimal digits fit 64 bits exactly, and the digit test keeps out signs, spaces and "0x",
    // so stoull below cannot throw.
    if (!s.is_string() || s.get_ref<const std::string&>().size() != 16 ||
        s.get_ref<const std::string&>().find_first_not_of("0123456789abcdef") != std::string::npos) {
      r.Fail("'Random' entry " + std::to_string(i) + " is not 16 hexadecimal digits");
      return fail();
    }
    g.random[i] = std::stoull(s.get<std::string>(), nullptr, 16);
    // Stays true only while each state so far is zero; a single state that is not zero makes the
    // four acceptable.
    zero = zero && g.random[i] == 0;
  }
  if (zero) {
    r.Fail("'Random' is all zeros, a state the random source never has");
    return fail();
  }
  // Must come last, as it relies on every field being filled and within its own range.
  if (!CheckWhole(r, g, rules)) return fail();
  return g;
}

}  // namespace tr
