/*
 * Follows the configuration tables from JSON text to the static storage the game reads. The
 * manager tests run InitData and look at seven static optionals, which outlive a single test, so
 * the fixture clears them on both sides. The parser tests hand JSON text to the Parse functions,
 * which return the rows, or nothing plus a reason in an error string. Two rules are pinned down:
 * one bad record refuses its whole table, and the first table that fails ends the loading.
 */
#include "DataTestSupport.h"
#include "data/ConfigTableParser.h"
#include "data/StaticDataManager.h"
#include "platform/Node.h"

namespace tr::test {
namespace {

// These are also the file names without their extension; CopyShippedTables adds ".json".
const char* const kTables[] = {"LevelConfig", "CharacterConfig", "DropConfig", "Enemy_AttributeConfig",
                               "SkillConfig", "SummonConfig", "PropConfig"};

// Presence of the seven tables, in load order.
std::vector<bool> Present() {
  using S = StaticDataManager;
  // Absent and empty differ here: a table that loaded with no rows still counts as present.
  return {S::LevelDatas.has_value(), S::CharacterDatas.has_value(), S::DropDatas.has_value(),
          S::Enemy_AttributeDatas.has_value(), S::SkillDatas.has_value(), S::SummonDatas.has_value(),
          S::PropDatas.has_value()};
}

class StaticDataTest : public EngineTest {
 protected:
  void SetUp() override {
    // The tables are static, so rows from an earlier test would otherwise still be there.
    StaticDataManager::Clear();
    EngineTest::SetUp();
  }
  void TearDown() override {
    StaticDataManager::Clear();
    EngineTest::TearDown();
  }
  // A private assets folder holding copies of the shipped tables.
  fs::path CopyShippedTables() {
    fs::path dir = PrivateAssets();
    // Neither an existing folder nor an existing copy is an error, so this may run again on the
    // same folder.
    fs::create_directories(dir / "Config");
    for (const char* t : kTables)
      fs::copy_file(fs::path(TILE_ASSET_DIR) / "Config" / (std::string(t) + ".json"),
                    dir / "Config" / (std::string(t) + ".json"), fs::copy_options::overwrite_existing);
    return dir;
  }
};

TEST_F(StaticDataTest, ShippedTablesAllLoad) {
  LogCapture log;
  StaticDataManager::InitData();
  EXPECT_EQ(Present(), std::vector<bool>(7, true));
  EXPECT_TRUE(log.Take().empty());
  using S = StaticDataManager;
  // A lower bound, so adding rows to the shipped tables doesn't break the test.
  for (size_t n : {S::LevelDatas->size(), S::CharacterDatas->size(), S::DropDatas->size(),
                   S::Enemy_AttributeDatas->size(), S::SkillDatas->size(), S::SummonDatas->size(), S::PropDatas->size()})
    EXPECT_GE(n, 3u);
  const LevelData* l = S::GetLevelData(1, 2);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->ID, 2);
  // at() takes the position in the table, not the ID.
  EXPECT_EQ(S::CharacterDatas->at(2).Realm, Realm::SR);
  EXPECT_EQ(S::SummonDatas->at(0).Summon_Type, SummonType::Normal);
}

TEST_F(StaticDataTest, BrokenThirdTableLeavesItAndTheRestAbsent) {
  StaticDataManager::InitData();  // a good earlier load must not survive in the later tables
  ASSERT_EQ(Present(), std::vector<bool>(7, true));

  fs::path dir = CopyShippedTables();
  // The first record is valid and just the second is bad, which shows that no partly read table is
  // kept.
  WriteFile(dir / "Config/DropConfig.json",
            R"([{"ID": 1, "Drop_num": 1, "Drop_prop": "2001_5", "Drop_text": "a"},
                {"ID": 2, "Drop_num": "two", "Drop_prop": "2001_5", "Drop_text": "b"}])");
  Restart();
  LogCapture log;
  StaticDataManager::InitData();
  // Level and character tables come before the broken one and load; the four after it must be
  // absent although the earlier InitData had filled them.
  EXPECT_EQ(Present(), (std::vector<bool>{true, true, false, false, false, false, false}));
  EXPECT_EQ(log.Take(), std::vector<std::string>{"Config/DropConfig: field 'Drop_num' of record 2 is not an integer"});

  // There is no restart this time, so InitData has to look for the file again to notice that it
  // has gone.
  fs::remove(dir / "Config/DropConfig.json");
  StaticDataManager::InitData();
  EXPECT_EQ(Present(), (std::vector<bool>{true, true, false, false, false, false, false}));
  EXPECT_EQ(log.Take(), std::vector<std::string>{"Config/DropConfig: table not found"});
}

TEST_F(StaticDataTest, GetLevelDataReturnsTheFirstMatch) {
  EXPECT_EQ(StaticDataManager::GetLevelData(1, 1), nullptr) << "absent table";
  StaticDataManager::LevelDatas.emplace();
  EXPECT_EQ(StaticDataManager::GetLevelData(1, 1), nullptr) << "empty table";

  std::string error;
  // Records 2 and 3 share chapter 2, level 1, so the lookup has to stop at ID 2. Chapter 1, level
  // 2 has no record, but comparing the two numbers the wrong way round would find record 2.
  StaticDataManager::LevelDatas = ParseLevelConfig(R"([
    {"ID": 1, "Chapter": 1, "Level": 1, "Number_limit": 3, "Occupation_limit": "", "Enemy_id": "", "Enemy_attribute": "", "Drop_id": 0},
    {"ID": 2, "Chapter": 2, "Level": 1, "Number_limit": 3, "Occupation_limit": "", "Enemy_id": "", "Enemy_attribute": "", "Drop_id": 0},
    {"ID": 3, "Chapter": 2, "Level": 1, "Number_limit": 3, "Occupation_limit": "", "Enemy_id": "", "Enemy_attribute": "", "Drop_id": 0}
  ])", &error);
  ASSERT_TRUE(StaticDataManager::LevelDatas) << error;
  const LevelData* d = StaticDataManager::GetLevelData(2, 1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ID, 2);
  EXPECT_EQ(StaticDataManager::GetLevelData(1, 2), nullptr) << "chapter and level must both match";
}

TEST(ConfigTableParserTest, EnumerationsByNumberOrName) {
  // The same field accepts the number 3 or a member name, and the name must be spelled as in the
  // enumeration, here "Speace".
  const char* text = R"([
    {"ID": 1, "Summon_Name": "a", "Summon_Type": 3, "Summon_Conmuse": "", "Summon_Realm": "", "Summon_Probability": "", "Summon_Get": ""},
    {"ID": 2, "Summon_Name": "b", "Summon_Type": "Speace", "Summon_Conmuse": "", "Summon_Realm": "", "Summon_Probability": "", "Summon_Get": ""}
  ])";
  std::string error;
  auto rows = ParseSummonConfig(text, &error);
  ASSERT_TRUE(rows) << error;
  EXPECT_EQ(rows->at(0).Summon_Type, SummonType::Weapon);
  EXPECT_EQ(rows->at(1).Summon_Type, SummonType::Speace);
}

// Holds bare pointers, so the text behind them must live until the tests have run. The name
// becomes part of the test name and has to be unique, without spaces or punctuation.
struct BadTable {
  const char* name;
  const char* text;
  const char* error;
};

class BadTableTest : public ::testing::TestWithParam<BadTable> {};

TEST_P(BadTableTest, IsRefusedWithAClearReason) {
  std::string error;
  // The reason is compared in full, so changing the wording of a parser message means changing the
  // cases below.
  EXPECT_FALSE(ParseDropConfig(GetParam().text, &error));
  EXPECT_EQ(error, GetParam().error);
}

// The brackets match, so the depth and not the syntax is what gets refused; recursing through
// 100000 levels could exhaust the stack. It is a named constant because BadTable keeps just the
// pointer from c_str().
const std::string kDeepTable = "[{\"ID\": " + std::string(100000, '[') + std::string(100000, ']') + "}]";

// Works by joining neighbouring string literals, so the argument must itself be a literal:
// DROP("\"1\"") puts the text "1" where a number belongs.
#define DROP(num) R"({"ID": 1, "Drop_num": )" num R"(, "Drop_prop": "", "Drop_text": ""})"

// Records are numbered from 1 in the messages, so the stray 7 after one good record is record 2.
// 2147483648 and -2147483649 lie one step outside the 32-bit range and get a message of their own,
// apart from "not an integer".
INSTANTIATE_TEST_SUITE_P(
    Cases, BadTableTest,
    ::testing::Values(
        BadTable{"NotJson", "[{\"ID\": 1,", "not valid JSON"},
        BadTable{"Empty", "", "not valid JSON"},
        BadTable{"ObjectNotArray", R"({"ID": 1})", "the table is a JSON object, not an array"},
        BadTable{"RecordNotObject", "[" DROP("1") ", 7]", "record 2 is not an object"},
        BadTable{"MissingField", R"([{"ID": 1, "Drop_num": 1, "Drop_prop": ""}])", "field 'Drop_text' of record 1 is missing"},
        BadTable{"IntAsText", "[" DROP("\"1\"") "]", "field 'Drop_num' of record 1 is not an integer"},
        BadTable{"IntAsFraction", "[" DROP("1.5") "]", "field 'Drop_num' of record 1 is not an integer"},
        BadTable{"IntTooLarge", "[" DROP("2147483648") "]", "field 'Drop_num' of record 1 is out of the 32-bit range"},
        BadTable{"IntTooSmall", "[" DROP("-2147483649") "]", "field 'Drop_num' of record 1 is out of the 32-bit range"},
        BadTable{"StringAsNumber", R"([{"ID": 1, "Drop_num": 1, "Drop_prop": 5, "Drop_text": ""}])",
                 "field 'Drop_prop' of record 1 is not a string"},
        BadTable{"NestedTooDeep", kDeepTable.c_str(), "the table is nested deeper than 64 levels"}),
    [](const ::testing::TestParamInfo<BadTable>& info) { return std::string(info.param.name); });

TEST(ConfigTableParserTest, RealAndEnumerationProblems) {
  std::string error;
  // 1e39 is a valid JSON number but exceeds the largest float, about 3.4e38, so it can't be stored
  // as a finite value.
  EXPECT_FALSE(ParseEnemy_AttributeConfig(
      R"([{"ID": 1, "Level": 1, "HP": 1e39, "Attack": 1, "Defense": 1, "Pianxiang": ""}])", &error));
  EXPECT_EQ(error, "field 'HP' of record 1 is not a finite number");
  EXPECT_FALSE(ParseEnemy_AttributeConfig(
      R"([{"ID": 1, "Level": 1, "HP": 1, "Attack": "x", "Defense": 1, "Pianxiang": ""}])", &error));
  EXPECT_EQ(error, "field 'Attack' of record 1 is not a number");

  // REALM is a placeholder that makes this invalid JSON until it is replaced. The search is
  // case-sensitive, so it passes over the key "Realm".
  const std::string character =
      R"([{"ID": 1, "Name": "", "LV_Limit": 1, "Realm": REALM, "suppress": 0, "HP": 1, "Attack": 1, "Defense": 1,
           "Attribute_add": 0, "Action": 1, "Compose_conmuse": "", "Compose_get": "", "Descompose_get": ""}])";
  // 6 and -1 lie just outside 0..5, "sr" shows that names are case-sensitive, and 1.0 is refused
  // because it is not written as an integer.
  for (const char* bad : {"6", "-1", "\"Gold\"", "\"sr\"", "1.0"}) {
    std::string text = character;
    text.replace(text.find("REALM"), 5, bad);
    EXPECT_FALSE(ParseCharacterConfig(text, &error)) << bad;
    EXPECT_EQ(error, "field 'Realm' of record 1 is not a Realm (a number 0..5 or a member name)") << bad;
  }
  // The same record passes with a valid name, so the refusals above came from the Realm value
  // alone.
  std::string text = character;
  text.replace(text.find("REALM"), 5, "\"UR\"");
  auto rows = ParseCharacterConfig(text, &error);
  ASSERT_TRUE(rows) << error;
  EXPECT_EQ(rows->at(0).Realm, Realm::UR);
}

TEST(ConfigTableParserTest, EmptyArrayIsAnEmptyTableAndExtraKeysAreIgnored) {
  std::string error;
  auto empty = ParseSkillConfig("[]", &error);
  // Success with no rows is a filled optional holding an empty table, unlike a failure, which
  // returns no table.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  auto rows = ParseSkillConfig(
      R"([{"ID": 9, "Skill_type": 1, "Skill_conmuse": 2, "Trigger_type": 3, "Skill_effect": -4, "Note": "x"}])", &error);
  ASSERT_TRUE(rows) << error;
  EXPECT_EQ(rows->at(0).Skill_effect, -4);
}

}  // namespace
}  // namespace tr::test
