// The levels table: the shipped file is the built-in table, and a broken one is refused with a
// line naming the record and the field, the built-in levels staying in play.
#include "DataTestSupport.h"
#include "data/GameLevels.h"

namespace tr::test {
namespace {

// Compares field by field; a field added to GameLevelData must be added here too, or a difference
// in it goes unnoticed.
bool Same(const GameLevelData& a, const GameLevelData& b) {
  return a.Level == b.Level && a.Deal == b.Deal && a.Boss == b.Boss && a.BossLevel == b.BossLevel &&
         a.BossHp == b.BossHp && a.Win == b.Win;
}

class GameLevelsTest : public EngineTest {
 protected:
  void TearDown() override {
    // The levels in play are static and outlive the engine, so a table left by one test would
    // reach the next.
    GameLevels::Reset();
    EngineTest::TearDown();
  }
  // Puts the text where the table is looked for and restarts, since the private assets folder only
  // counts from the next engine start. The table is not read in play until the test calls Load().
  void WriteTable(const std::string& text) {
    fs::path dir = PrivateAssets();
    fs::create_directories(dir / "Config");
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // restart.
    std::ofstream(dir / "Config" / "GameLevels.json") << text;
    Restart();
  }
};

TEST_F(GameLevelsTest, ShippedTableIsTheBuiltInOne) {
  // A copy, taken before Load() puts the file's table in the place of the built-in one.
  const std::vector<GameLevelData> builtIn = GameLevels::All();
  LogCapture log;
  ASSERT_TRUE(GameLevels::Load());
  EXPECT_TRUE(log.Take().empty());
  ASSERT_EQ(GameLevels::All().size(), builtIn.size());
  for (size_t i = 0; i < builtIn.size(); ++i) EXPECT_TRUE(Same(GameLevels::All()[i], builtIn[i])) << "level " << i + 1;

  const GameLevelData& one = GameLevels::Of(1);
  EXPECT_EQ(one.Deal, "Level1");
  EXPECT_EQ(one.Boss, "resources://Game/Boss/Boss1");
  EXPECT_EQ(one.BossLevel, 2);
  EXPECT_EQ(one.BossHp, BossHpSource::Fresh);
  // Level 1 is followed by another level; level 2 is the last.
  EXPECT_TRUE(GameLevels::LeadsOn(1));
  const GameLevelData& two = GameLevels::Of(2);
  EXPECT_EQ(two.Deal, "Level2");
  EXPECT_EQ(two.Boss, "resources://Game/Boss/Boss2");
  EXPECT_EQ(two.BossLevel, 4);
  EXPECT_EQ(two.BossHp, BossHpSource::Saved);
  EXPECT_FALSE(GameLevels::LeadsOn(2));
  // A number outside the table reads its nearest end rather than past it.
  EXPECT_EQ(&GameLevels::Of(0), &GameLevels::Of(1));
  // Comparing addresses shows that it is the very record of level 2, not a copy.
  EXPECT_EQ(&GameLevels::Of(9), &GameLevels::Of(2));
}

TEST_F(GameLevelsTest, BrokenTablesAreRefusedAndTheBuiltInLevelsPlayed) {
  // Two good records that would make a good table together. The cases below misuse them: cut off,
  // starting at 2, repeated, or ending on NextLevel.
  const std::string one = R"({"Level": 1, "Deal": "Level1", "Boss": "b", "BossLevel": 2, "BossHp": "Fresh", "Win": "NextLevel"})";
  const std::string last = R"({"Level": 2, "Deal": "Level2", "Boss": "b", "BossLevel": 4, "BossHp": "Saved", "Win": "FreePrincess"})";
  struct Case {
    std::string text;
    std::string why;  // a part of the log line
  };
  // The enum fields may be given by name or by number: BossHp 0 and Win 1 are accepted, so those
  // cases fail only on the field they are about. In the last case Win 1 means FreePrincess, which
  // is wrong for a level that has another after it.
  const Case cases[] = {
      {"[]", "no level"},
      {"{}", "not an array"},
      {"[" + one + ",", "not valid JSON"},
      {"[" + last + "]", "'Level' must be 1"},
      {"[" + one + "," + one + "]", "record 2: 'Level' must be 2"},
      {"[" + one + "]", "the last level must be FreePrincess"},
      {R"([{"Level": 1, "Deal": "", "Boss": "b", "BossLevel": 2, "BossHp": 0, "Win": 1}])", "'Deal' names no deal"},
      {R"([{"Level": 1, "Deal": "Level1", "Boss": "", "BossLevel": 2, "BossHp": 0, "Win": 1}])", "'Boss' names no picture"},
      {R"([{"Level": 1, "Deal": "Level1", "Boss": "b", "BossLevel": 0, "BossHp": 0, "Win": 1}])", "'BossLevel' must be 1 to 100"},
      {R"([{"Level": 1, "Deal": "Level1", "Boss": "b", "BossLevel": 2, "BossHp": "Half", "Win": 1}])", "field 'BossHp' of record 1"},
      {R"([{"Level": 1, "Deal": "Level1", "Boss": "b", "BossLevel": 2, "BossHp": 0}])", "field 'Win' of record 1 is missing"},
      {R"([{"Level": 1, "Deal": "Level1", "Boss": "b", "BossLevel": 2, "BossHp": 0, "Win": 1},)" + last + "]",
       "'Win' must be NextLevel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteTable(c.text);
    // Starts after the restart, so that only what Load() logs is counted.
    LogCapture log;
    EXPECT_FALSE(GameLevels::Load());
    auto lines = log.Take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Config/GameLevels: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("the built-in levels are played"), std::string::npos) << lines[0];
    // The refused table leaves no trace, not even its good records: both built-in levels are
    // there.
    ASSERT_EQ(GameLevels::All().size(), 2u);
    EXPECT_EQ(GameLevels::Of(2).Boss, "resources://Game/Boss/Boss2");
  }
}

TEST_F(GameLevelsTest, MissingTableKeepsTheBuiltInLevels) {
  // A valid one-level table is put in play first. Without it, finding two levels at the end would
  // not show that the failed load brought the built-in ones back.
  ASSERT_TRUE(GameLevels::Use({{1, "Level2", "x", 1, BossHpSource::Saved, LevelWin::FreePrincess}}));
  // Creates an empty assets folder, so the restarted engine has no table to find.
  PrivateAssets();
  Restart();
  LogCapture log;
  EXPECT_FALSE(GameLevels::Load());
  auto lines = log.Take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("table not found"), std::string::npos) << lines[0];
  EXPECT_EQ(GameLevels::All().size(), 2u) << "a table put in play before does not outlive a failed load";
}

TEST_F(GameLevelsTest, UseRefusesWhatLoadRefuses) {
  std::string why;
  EXPECT_FALSE(GameLevels::Use({}, &why));
  EXPECT_EQ(why, "the table has no level");
  // A single level that leads on to a next one has nowhere to go, so the last level must be
  // FreePrincess here as well.
  EXPECT_FALSE(GameLevels::Use({{1, "Level1", "b", 2, BossHpSource::Fresh, LevelWin::NextLevel}}, &why));
  EXPECT_EQ(GameLevels::All().size(), 2u);
}

}  // namespace
}  // namespace tr::test
