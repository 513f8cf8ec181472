/*
 * Checks the player's saved record from first run to damaged file: how GameData changes it, how it
 * reaches the disk, and what the codec accepts. Most tests change the model through Data(), then
 * compare it with Stored(), which decodes the file afresh, or call Restart() to load it in a new
 * engine. Tests that plant a file write it before the model is first asked for in that engine,
 * because that is when the record is read. The codec tests at the end need no engine and work on
 * JSON alone.
 */
#include <unistd.h>

#include <cmath>
#include <limits>

#include "DataTestSupport.h"
#include "data/DataManager.h"
#include "data/GameData.h"
#include "data/LocalDataCodec.h"
#include "data/SaveDataStringTools.h"

namespace tr::test {
namespace {

using P = RemoveGamePrincess;

class GameDataTest : public EngineTest {
 protected:
  // The DataManager is a throwaway; the model itself is shared, so repeated calls reach the same
  // record. After Restart() it has to be asked for again, as pointers from the earlier engine are
  // stale.
  GameData* Data() { return DataManager{}.GetData<GameData>(); }
  fs::path SavePath() { return engine_->saves().PathOf(SaveDataStringTools::LocalData); }
  // The record as it is on disk now.
  LocalData Stored() {
    // Goes through the file and not the model, so a change that was made in memory but not saved
    // is noticed. If decoding fails, the failure is recorded and an empty record returned, which
    // lets the test carry on.
    auto loaded = engine_->saves().Load(SaveDataStringTools::LocalData);
    EXPECT_EQ(loaded.status, SaveStore::Status::Ok);
    std::string error;
    auto d = DecodeLocalData(loaded.value, &error);
    EXPECT_TRUE(d) << error;
    return d.value_or(LocalData{});
  }
  // The files that bad records were moved to. The name must begin with the prefix, so
  // LocalData.json itself is not counted.
  std::vector<fs::path> KeptFiles() {
    std::vector<fs::path> kept;
    for (auto& e : fs::directory_iterator(saveDir_))
      if (e.path().filename().string().rfind("LocalData.json.bad", 0) == 0) kept.push_back(e.path());
    return kept;
  }
};

TEST_F(GameDataTest, FirstRunRecordIsWrittenAndReloaded) {
  // Nothing is on disk until the model is first asked for; that request alone writes the first-run
  // record, as the Stored() check below shows.
  EXPECT_FALSE(engine_->saves().HasKey("LocalData"));
  GameData* data = Data();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data, Data()) << "the registry hands out one model";

  const LocalData& d = data->LocalData;
  EXPECT_EQ(d.PrincessesDic, (std::map<P, bool>{{P::Binggan, false}, {P::Shuangmawei, false}, {P::Luoli, false}, {P::Monv, false}}));
  EXPECT_EQ(d.ChallengeNum, (std::map<P, int32_t>{{P::Binggan, 0}, {P::Shuangmawei, 0}, {P::Luoli, 0}, {P::Monv, 0}}));
  EXPECT_EQ(d.CurrentPrinvess, P::Binggan);
  EXPECT_EQ(d.BossHp, 550);
  EXPECT_EQ(d.BossMaxHp, 550);
  EXPECT_TRUE(d.IsOpenMusic);
  EXPECT_EQ(Stored(), d);

  Restart();
  EXPECT_EQ(Data()->LocalData, LocalData::FirstRun());
}

TEST_F(GameDataTest, NewRecordIsEmptyUntilFilled) {
  // A plain LocalData is blank. The starting figures, such as 550 hit points and music on, come
  // from FirstRun().
  LocalData d;
  EXPECT_TRUE(d.PrincessesDic.empty());
  EXPECT_TRUE(d.ChallengeNum.empty());
  EXPECT_EQ(d.CurrentPrinvess, P::Binggan);
  EXPECT_EQ(d.BossHp, 0);
  EXPECT_EQ(d.BossMaxHp, 0);
  EXPECT_FALSE(d.IsOpenMusic);
}

TEST_F(GameDataTest, AttemptsCountForTheCurrentPrincessAndPersist) {
  for (int i = 0; i < 3; ++i) Data()->ChangeChallengeNum();
  EXPECT_EQ(Data()->CurrentChallengeNum(), 3);
  EXPECT_EQ(Stored().ChallengeNum, (std::map<P, int32_t>{{P::Binggan, 3}, {P::Shuangmawei, 0}, {P::Luoli, 0}, {P::Monv, 0}}));

  // The win moves the current princess from Binggan to Shuangmawei, so the fourth attempt counts
  // for her and Binggan stays at 3.
  Data()->PassBarrier();
  Data()->ChangeChallengeNum();
  Restart();
  EXPECT_EQ(Data()->LocalData.ChallengeNum[P::Binggan], 3);
  EXPECT_EQ(Data()->LocalData.ChallengeNum[P::Shuangmawei], 1);
  EXPECT_EQ(Data()->CurrentChallengeNum(), 1);
}

TEST_F(GameDataTest, PassBarrierFreesEachPrincessAndRaisesTheBoss) {
  // Each win adds 25 to the 550 the boss starts with: 575, 600, 625, 650.
  const float expected[] = {575, 600, 625, 650};
  for (int i = 0; i < 4; ++i) {
    Data()->PassBarrier();
    const LocalData s = Stored();
    // Win number i frees the princess with value i and makes i + 1 current, so the fourth win ends
    // on 4, which is Null.
    EXPECT_TRUE(s.PrincessesDic.at(static_cast<P>(i)));
    EXPECT_EQ(s.CurrentPrinvess, static_cast<P>(i + 1));
    EXPECT_EQ(s.BossHp, expected[i]);
    EXPECT_EQ(s.BossMaxHp, expected[i]);
  }
  EXPECT_EQ(Data()->LocalData.CurrentPrinvess, P::Null);
  // Arriving at Null does not yet enter it in the map; only the next win does.
  EXPECT_EQ(Data()->LocalData.PrincessesDic.count(P::Null), 0u);

  // Free play: another win marks Null and keeps the strongest boss.
  Data()->BossCurrentHp(10);
  // The loss left 640 of 650. The win fills the boss up again but adds no further 25.
  Data()->PassBarrier();
  const LocalData s = Stored();
  EXPECT_EQ(s.CurrentPrinvess, P::Null);
  EXPECT_TRUE(s.PrincessesDic.at(P::Null));
  EXPECT_EQ(s.BossHp, 650);
  EXPECT_EQ(s.BossMaxHp, 650);
}

TEST_F(GameDataTest, FreePlayCountsAttemptsAgainstNull) {
  for (int i = 0; i < 4; ++i) Data()->PassBarrier();
  EXPECT_EQ(Data()->CurrentChallengeNum(), 0) << "no Null entry yet";
  // Asking for the count must not create the entry, so a missing one reads as 0 and stays missing.
  EXPECT_EQ(Data()->LocalData.ChallengeNum.count(P::Null), 0u);
  Data()->ChangeChallengeNum();
  Data()->ChangeChallengeNum();
  EXPECT_EQ(Data()->CurrentChallengeNum(), 2);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Data()->LocalData.ChallengeNum[static_cast<P>(i)], 0);

  Restart();
  EXPECT_EQ(Data()->LocalData.CurrentPrinvess, P::Null);
  EXPECT_EQ(Data()->CurrentChallengeNum(), 2);
  // Null as current princess and as a map key must pass the decoder, or every player who finished
  // the story would lose the record at the next start.
  EXPECT_TRUE(KeptFiles().empty()) << "a free-play record must load as good";
}

TEST_F(GameDataTest, BossLosesHitPointsDownToOne) {
  // 550 - 7.5 = 542.5, then - 541 = 1.5, then - 0.6 = 0.9, which is raised to 1. The full strength
  // stays at 550 throughout.
  Data()->BossCurrentHp(7.5f);
  EXPECT_EQ(Stored().BossHp, 542.5f);
  EXPECT_EQ(Stored().BossMaxHp, 550);
  Data()->BossCurrentHp(541);
  EXPECT_EQ(Stored().BossHp, 1.5f);
  Data()->BossCurrentHp(0.6f);
  EXPECT_EQ(Stored().BossHp, 1.f) << "stops at one hit point";
  Data()->BossCurrentHp(std::numeric_limits<float>::max());
  EXPECT_EQ(Stored().BossHp, 1.f);

  // A non-finite amount would store an unreadable record; it is refused.
  Data()->BossCurrentHp(542.5f);
  // NaN would spread into the hit points, and taking away minus infinity would make them infinite;
  // JSON has no number for either.
  Data()->BossCurrentHp(std::numeric_limits<float>::quiet_NaN());
  Data()->BossCurrentHp(-std::numeric_limits<float>::infinity());
  EXPECT_EQ(Stored().BossHp, 1.f);

  // A loss never builds the boss up.
  Data()->BossCurrentHp(-28);
  EXPECT_EQ(Stored().BossHp, 1.f);
}

TEST_F(GameDataTest, SavedBossBelowOneHitPointLoadsAsOne) {
  // Low or slightly negative hit points are corrected while loading and not treated as damage, so
  // no file is put aside. The fields absent from this record take their first-run values.
  for (const char* hp : {"-22.7", "0", "0.4"}) {
    WriteFile(SavePath(), std::string(R"({"BossHp": )") + hp + "}");
    Restart();
    EXPECT_EQ(Data()->LocalData.BossHp, 1.f) << hp;
    EXPECT_TRUE(KeptFiles().empty()) << "a good record: " << hp;
  }
  // The counterpart: from 1 upwards the saved figure is kept as it is.
  WriteFile(SavePath(), R"({"BossHp": 30.6})");
  Restart();
  EXPECT_EQ(Data()->LocalData.BossHp, 30.6f);
}

TEST_F(GameDataTest, ChangeMusicTogglesSwitchAndVolume) {
  // The first call switches music off and mutes it, the second restores the volume of 0.6. After
  // both, the record equals the first-run one again, so nothing else was touched.
  Data()->ChangeMusic();
  EXPECT_FALSE(Stored().IsOpenMusic);
  EXPECT_EQ(engine_->music().volume(), 0.f);
  Data()->ChangeMusic();
  EXPECT_TRUE(Stored().IsOpenMusic);
  EXPECT_FLOAT_EQ(engine_->music().volume(), 0.6f);
  EXPECT_EQ(Data()->LocalData, LocalData::FirstRun());
}

TEST_F(GameDataTest, FailedSaveDoesNotStopTheGame) {
  // The save folder is a file: nothing can be written.
  engine_.reset();
  // The engine is closed first, so that nothing holds the folder while it is swapped.
  fs::remove_all(saveDir_);
  // No file can be created below a plain file, whoever runs the test; read-only permissions would
  // not stop root.
  WriteFile(saveDir_, "not a folder");
  StartEngine();
  LogCapture log;
  Data()->ChangeChallengeNum();
  Data()->PassBarrier();
  // Progress goes on in memory although no save succeeds.
  EXPECT_EQ(Data()->LocalData.CurrentPrinvess, P::Shuangmawei);
  EXPECT_FALSE(log.Take().empty()) << "the store reports the failed write";
}

// One damaged save. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores. The bytes are a std::string because they may contain a zero
// byte.
struct BadSave {
  const char* name;
  std::string bytes;
};

class BadSaveTest : public GameDataTest, public ::testing::WithParamInterface<BadSave> {};

TEST_P(BadSaveTest, IsKeptAsideAndTheGameStartsFresh) {
  const std::string bytes = GetParam().bytes;
  // Planted before the first Data() call, which is where the record is read and found bad.
  WriteFile(SavePath(), bytes);
  LogCapture log;

  EXPECT_EQ(Data()->LocalData, LocalData::FirstRun());
  EXPECT_EQ(Stored(), LocalData::FirstRun()) << "the first-run record replaces the bad one";

  auto kept = KeptFiles();
  // Fatal, because kept[0] is used below.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadFile(kept[0]), bytes) << "the bad file is kept byte for byte";

  auto lines = log.Take();
  int mentions = 0;
  for (auto& line : lines)
    if (line.find(kept[0].string()) != std::string::npos) {
      // The line that names the kept file must name the original path too, so a reader can match
      // them.
      ++mentions;
      EXPECT_NE(line.find(SavePath().string()), std::string::npos) << line;
    }
  EXPECT_EQ(mentions, 1) << "one line says which file, what is wrong and where it was kept";

  // The fresh record is good: the next start neither complains nor keeps another file.
  Restart();
  EXPECT_EQ(Data()->LocalData, LocalData::FirstRun());
  EXPECT_EQ(KeptFiles().size(), 1u);
}

// A valid record as text. Its first half is an unclosed object, and with kMaxRecordBytes spaces
// added it is still valid JSON but over the size limit.
const std::string kGood = EncodeLocalData(LocalData::FirstRun()).dump();

// The length 11 keeps the zero byte and what follows it. 1e39 fits a double but not a float, whose
// largest value is about 3.4e38. AboveFirstRunFullStrength gives no BossMaxHp, so 550.5 is
// measured against the first-run 550. NonBoolFreed shows that 1 does not pass for true. A slightly
// negative BossHp would load as 1, but -1e30 is refused as absurd.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSaveTest,
    ::testing::Values(BadSave{"UnreadableBytes", std::string("\xff\xfe\x00\x01garbage", 11)},
                      BadSave{"Empty", ""},
                      BadSave{"Truncated", kGood.substr(0, kGood.size() / 2)},
                      BadSave{"ArrayInsteadOfObject", "[1, 2, 3]"},
                      BadSave{"NaNAsString", R"({"BossHp": "NaN"})"},
                      BadSave{"InfinityAsString", R"({"BossMaxHp": "Infinity"})"},
                      BadSave{"NullHp", R"({"BossHp": null})"},
                      BadSave{"HugeHpOverflowsFloat", R"({"BossHp": 1e39})"},
                      BadSave{"HugeHpOverflowsDouble", R"({"BossHp": -1e999})"},
                      // Figures no game makes: a loss would then take a negative amount off.
                      BadSave{"NoFullStrength", R"({"BossHp": 300, "BossMaxHp": 0})"},
                      BadSave{"NegativeFullStrength", R"({"BossHp": -10, "BossMaxHp": -5})"},
                      BadSave{"AboveFullStrength", R"({"BossHp": 600, "BossMaxHp": 550})"},
                      BadSave{"AboveFirstRunFullStrength", R"({"BossHp": 550.5})"},
                      BadSave{"AbsurdHp", R"({"BossHp": 1e30, "BossMaxHp": 1e30})"},
                      BadSave{"AbsurdlyNegativeHp", R"({"BossHp": -1e30})"},
                      BadSave{"UnknownPrincessKey", R"({"PrincessesDic": {"0": true, "9": true}})"},
                      BadSave{"PrincessKeyNotDecimal", R"({"ChallengeNum": {"Binggan": 1}})"},
                      BadSave{"UnknownCurrentPrincess", R"({"CurrentPrinvess": 9})"},
                      BadSave{"CurrentPrincessAsText", R"({"CurrentPrinvess": "1"})"},
                      BadSave{"NonBoolFreed", R"({"PrincessesDic": {"1": 1}})"},
                      BadSave{"NonBoolMusic", R"({"IsOpenMusic": "yes"})"},
                      BadSave{"NegativeAttempts", R"({"ChallengeNum": {"2": -1}})"},
                      BadSave{"FractionalAttempts", R"({"ChallengeNum": {"2": 1.5}})"},
                      BadSave{"MapAsArray", R"({"ChallengeNum": [0, 0, 0, 0]})"},
                      BadSave{"LargerThanAnyRecord", kGood + std::string(kMaxRecordBytes, ' ')},
                      BadSave{"NestedTooDeep", R"({"Coins": )" + std::string(100000, '[') + std::string(100000, ']') + "}"}),
    [](const ::testing::TestParamInfo<BadSave>& info) { return std::string(info.param.name); });

// However many bad records were kept before, this one is kept too and none is written over.
TEST_F(GameDataTest, ThousandthBadRecordIsKeptToo) {
  // Takes the numbers 1 to 999, so the next free name has four digits.
  for (int n = 1; n <= 999; ++n) WriteFile(saveDir_ / ("LocalData.json.bad-" + std::to_string(n)), "old " + std::to_string(n));
  WriteFile(SavePath(), "{ damaged");
  LogCapture log;
  Data()->ChangeChallengeNum();
  EXPECT_EQ(ReadFile(saveDir_ / "LocalData.json.bad-1000"), "{ damaged");
  EXPECT_EQ(ReadFile(saveDir_ / "LocalData.json.bad-999"), "old 999");
  // The damaged file was moved away first, so the attempt just made could be saved under the usual
  // name.
  EXPECT_EQ(Stored().ChallengeNum.at(P::Binggan), 1) << "the game saves on from the first-run record";
}

TEST_F(GameDataTest, BadRecordThatCannotBeMovedAsideIsNeverWrittenOver) {
  // Root is not held back by folder permissions, so the move would succeed and the case could not
  // arise.
  if (geteuid() == 0) GTEST_SKIP() << "root renames in read-only folders";
  WriteFile(SavePath(), "{ damaged");
  // Renaming needs write permission on the folder. Read and execute are left, so the damaged file
  // can still be opened and found bad.
  fs::permissions(saveDir_, fs::perms::owner_read | fs::perms::owner_exec);
  LogCapture log;
  Data()->ChangeChallengeNum();
  Data()->PassBarrier();
  // The folder is writable again before the next change, which shows that saving stays off for the
  // rest of the run and did not merely fail. TearDown also needs the permission to delete the
  // folder.
  fs::permissions(saveDir_, fs::perms::owner_all);
  Data()->ChangeMusic();
  EXPECT_EQ(ReadFile(SavePath()), "{ damaged") << "the run went on without saving";
  EXPECT_EQ(Data()->LocalData.CurrentPrinvess, P::Shuangmawei);
}

TEST_F(GameDataTest, MissingKeysTakeFirstRunValuesAndKeepTheRest) {
  // Gaps are filled key by key, inside the maps too: ChallengeNum lacks 1 and 3, which become 0,
  // while 0 and 2 keep 4 and 7. The unknown key Coins does not make the record bad.
  WriteFile(SavePath(), R"({"CurrentPrinvess": 2, "ChallengeNum": {"0": 4, "2": 7},
                            "PrincessesDic": {"0": true, "1": true}, "BossHp": 310.5, "Coins": 99})");
  const LocalData& d = Data()->LocalData;
  EXPECT_TRUE(KeptFiles().empty());
  EXPECT_EQ(d.CurrentPrinvess, P::Luoli);
  EXPECT_EQ(d.ChallengeNum, (std::map<P, int32_t>{{P::Binggan, 4}, {P::Shuangmawei, 0}, {P::Luoli, 7}, {P::Monv, 0}}));
  EXPECT_EQ(d.PrincessesDic, (std::map<P, bool>{{P::Binggan, true}, {P::Shuangmawei, true}, {P::Luoli, false}, {P::Monv, false}}));
  EXPECT_EQ(d.BossHp, 310.5f);
  EXPECT_EQ(d.BossMaxHp, 550);
  EXPECT_TRUE(d.IsOpenMusic);
  EXPECT_EQ(Data()->CurrentChallengeNum(), 7);
}

TEST(LocalDataCodecTest, EveryFieldSurvivesARoundTrip) {
  LocalData d;
  d.PrincessesDic = {{P::Binggan, true}, {P::Shuangmawei, true}, {P::Luoli, true}, {P::Monv, true}, {P::Null, true}};
  d.ChallengeNum = {{P::Binggan, 3}, {P::Shuangmawei, 0}, {P::Luoli, 12}, {P::Monv, 2147483647}, {P::Null, 5}};
  d.CurrentPrinvess = P::Null;
  // The codec hands back a negative figure unchanged, so the rise to 1 seen after a start is not
  // its doing. -12.25 is exact in binary, which allows comparing for equality.
  d.BossHp = -12.25f;
  d.BossMaxHp = 650;
  d.IsOpenMusic = false;
  const nlohmann::json j = EncodeLocalData(d);
  // Princesses are written as their numbers, and as text where they are map keys: "4" is Null, "2"
  // is Luoli.
  EXPECT_EQ(j["PrincessesDic"]["4"], true);
  EXPECT_EQ(j["ChallengeNum"]["2"], 12);
  EXPECT_EQ(j["CurrentPrinvess"], 4);
  std::string error;
  // Goes through text, as a real save does, and not just through the JSON object in memory.
  auto back = DecodeLocalData(nlohmann::json::parse(j.dump()), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, d);
}

TEST(LocalDataCodecTest, CountWrittenWithAFractionPartIsTheWholeNumber) {
  std::string error;
  // 7.0, 3e2 and -0.0 are stored as floating point by the parser but are whole, so they count as
  // 7, 300 and 0.
  auto d = DecodeLocalData(nlohmann::json::parse(R"({"ChallengeNum": {"0": 7.0, "1": 3e2, "2": -0.0}})"), &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->ChallengeNum, (std::map<P, int32_t>{{P::Binggan, 7}, {P::Shuangmawei, 300}, {P::Luoli, 0}, {P::Monv, 0}}));
  // Refused in turn: a fraction, a negative count, one more than the largest int32_t (2147483647),
  // and a number far beyond it.
  for (const char* bad : {R"({"ChallengeNum": {"0": 7.5}})", R"({"ChallengeNum": {"0": -1.0}})",
                          R"({"ChallengeNum": {"0": 2147483648.0}})", R"({"ChallengeNum": {"0": 1e300}})"})
    EXPECT_FALSE(DecodeLocalData(nlohmann::json::parse(bad), &error)) << bad;
}

TEST(LocalDataCodecTest, ErrorNamesTheField) {
  std::string error;
  EXPECT_FALSE(DecodeLocalData(nlohmann::json::parse(R"({"BossHp": 1e39})"), &error));
  EXPECT_EQ(error, "field 'BossHp' is not a finite number");
  // One past the largest int32_t, this time written as a whole number.
  EXPECT_FALSE(DecodeLocalData(nlohmann::json::parse(R"({"ChallengeNum": {"3": 2147483648}})"), &error));
  EXPECT_NE(error.find("ChallengeNum"), std::string::npos) << error;
  // Valid JSON, but a bare string at the top instead of a record.
  EXPECT_FALSE(DecodeLocalData(nlohmann::json::parse("\"text\""), &error));
  EXPECT_NE(error.find("not an object"), std::string::npos) << error;
}

}  // namespace
}  // namespace tr::test
