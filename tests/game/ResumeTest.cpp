// The game in progress kept beside the save and continued at the next start: round trips at each
// phase, the moments it is written and dropped, the attempt count, the random source's state, and
// kept records that cannot be used.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "GameFixture.h"
#include "battle/RemoveGamePet.h"
#include "core/KeptGame.h"
#include "vocabulary/Messages.h"
#include "platform/Panel.h"
#include "platform/EventBus.h"

namespace tr::test {
namespace {

namespace fs = std::filesystem;

class ResumeTest : public GameTest {
 protected:
  fs::path KeptPath() const { return saveDir_ / "GameInProgress.json"; }
  std::string KeptText() const {
    std::ifstream in(KeptPath(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  nlohmann::json Kept() const { return nlohmann::json::parse(KeptText(), nullptr, false); }
  void WriteKept(const std::string& text) const { std::ofstream(KeptPath(), std::ios::binary | std::ios::trunc) << text; }
  // The rules' state a kept game must bring back (not the clock, the log or the panels' texts).
  nlohmann::json Field() {
    auto s = State();
    nlohmann::json f;
    for (const char* k : {"phase", "gameLevel", "passLevel", "board", "hard", "slots", "held", "props", "boss", "pets", "save"}) f[k] = s[k];
    return f;
  }
  // The window closed (the game keeps what the last frame changed) and the program started again.
  void Reopen(uint64_t seed = 99) {
    if (RemoveGameManager::Exists()) gm()->KeepGame();
    Log::TakeCaptured();
    Boot(seed, /*resume=*/true);
    for (auto& line : Log::TakeCaptured())
      if (line.find("cannot be continued") != std::string::npos) ADD_FAILURE() << line;
    Run("frames 1");  // the first frame shown: the tiles take taps from here on
  }
  bool Open(const std::string& panel) {
    auto panels = State()["panels"];
    return std::find(panels.begin(), panels.end(), panel) != panels.end();
  }
  // The first free tile of the board whose picture is not in the tray yet (no triple made).
  void PickNewPicture() {
    auto& list = gm()->PieceItemList;
    for (size_t i = 0; i < list.size(); ++i) {
      bool inTray = false;
      for (auto& r : gm()->RemoveItemList) inTray |= r->Image_Type == list[i]->Image_Type;
      if (list[i]->CanMove && !inTray) {
        Run("tap-piece board " + std::to_string(i));
        return;
      }
    }
    FAIL() << "no free tile of a new picture";
  }
  // What `script` leads to from the game as it stands, and from the same game kept and
  // continued in a new program: the two must be the same game.
  void ExpectTheSameGameAfter(const std::string& script) {
    gm()->KeepGame();
    const std::string kept = KeptText();
    Run(script);
    auto straight = Field();
    WriteKept(kept);
    Reopen(1234);  // another launch seed: the kept game's own random state decides
    Run(script);
    auto resumed = Field();
    for (auto& [key, value] : straight.items()) EXPECT_EQ(resumed[key], value) << key << " after: " << script;
  }
  // Three free tiles of one picture, picked (the level-1 deal has one on its top layer at least);
  // its picture, or -1.
  int PickTriple() {
    std::map<int, std::vector<size_t>> free;
    auto& list = gm()->PieceItemList;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->CanMove) free[list[i]->Image_Type].push_back(i);
    for (auto& [picture, tiles] : free) {
      if (tiles.size() < 3) continue;
      std::vector<PieceItemPtr> records;
      for (size_t k = 0; k < 3; ++k) records.push_back(list[tiles[k]]);
      for (auto& r : records) {
        auto at = std::find(list.begin(), list.end(), r) - list.begin();
        Run("tap-piece board " + std::to_string(at));
      }
      return picture;
    }
    ADD_FAILURE() << "no three free tiles of one picture";
    return -1;
  }
  // A battle with one pet and the board as the rules dealt it: a triple, then the debug key once
  // its pet has landed.
  void BattleWithATriple() {
    ASSERT_GE(PickTriple(), 0);
    Run("wait 0.6\nkey k");
  }
  // Earns the props as the reward screen does once the video was watched.
  void EarnProps() { engine().bus().Send(RemoveGameGetProp{}); }
};

// A level-1 puzzle with a tray, a holding row (one tile of it tapped back), props earned and
// used: all of it comes back, each tile where it was, and the undo prop takes back the same pick.
TEST_F(ResumeTest, PuzzleWithTrayHoldingRowAndPropsComesBackWhole) {
  StartGame();
  PickNewPicture();
  Run("wait 0.3");
  PickNewPicture();
  Run("wait 0.3");
  EarnProps();
  Run("tap RemoveGamePanel/RemoveProp\nwait 0.6");
  ASSERT_EQ(State()["held"].size(), 2u);
  PickNewPicture();
  Run("wait 0.3\ntap-piece held 1\nwait 0.6");
  ASSERT_EQ(State()["slots"].size(), 2u);
  const auto before = Field();
  const auto attempts = before["save"]["ChallengeNum"];

  Reopen();
  EXPECT_TRUE(Open("RemoveGamePanel"));
  EXPECT_FALSE(Open("RemoveGameMainPanel")) << "straight back into the game";
  EXPECT_EQ(Field(), before);
  EXPECT_EQ(State()["save"]["ChallengeNum"], attempts) << "the same attempt, not a new one";
  for (size_t i = 0; i < gm()->RemoveObjList.size(); ++i)
    EXPECT_EQ(gm()->RemoveObjList[i].get()->rect.anchoredPosition.x, gm()->SlotPosition(i).x);
  Node* row = gm()->PropRemoveObjList[0].get();
  ASSERT_TRUE(row);
  EXPECT_EQ(row->parent(), gm()->PropRemoveArea.get());
  EXPECT_EQ(row->rect.anchoredPosition.x, gm()->HoldingPosition(0).x);
  // The prop buttons show what is left: remove used (masked), undo and shuffle in hand.
  Node* panel = engine().panels().Find("RemoveGamePanel")->node();
  EXPECT_TRUE(panel->FindDeep("RemoveProp")->Find("Mask")->GetComponent<Image>()->enabled);
  EXPECT_FALSE(panel->FindDeep("ShuffleProp")->Find("Mask")->GetComponent<Image>()->enabled);
  EXPECT_TRUE(panel->FindDeep("ShufflePropNum")->activeSelf());

  // The undo takes back the latest pick still in the tray (the tile tapped back from the row),
  // and the shuffle deals the same pictures, as they would have without the break.
  ExpectTheSameGameAfter("tap RemoveGamePanel/RevocationProp\nwait 0.6\ntap RemoveGamePanel/ShuffleProp\nwait 0.6");
}

// A triple still landing when the game stopped: its pet comes with the kept game, at the spot
// and with the draws the game would have made.
TEST_F(ResumeTest, ATripleStillLandingSummonsItsPetOnTheReturn) {
  StartGame();
  const int picture = PickTriple();
  Run("frames 1");
  ASSERT_TRUE(gm()->PetItemList.empty()) << "the triple is still on its way";
  gm()->KeepGame();  // the page hidden now
  ASSERT_EQ(Kept()["Summons"], nlohmann::json::array({picture}));
  ExpectTheSameGameAfter("wait 1");
  EXPECT_EQ(State()["pets"].size(), 1u);
}

// Closed during its battle, the game comes back to that battle from its start: the pets and the
// boss as the battle found them, the 3 s wait, then the same fight at every return.
TEST_F(ResumeTest, BattleComesBackFromItsStart) {
  StartGame();
  BattleWithATriple();
  Run("frames 1");
  const auto atStart = Field();
  ASSERT_EQ(atStart["phase"], "Battle");
  // A pet that stands the boss's shots a while, so the fight is well under way when it stops.
  gm()->PetObjList.front().get()->GetComponent<RemoveGamePet>()->Hp = 1000;
  Run("wait 5");
  ASSERT_LT(State()["boss"]["hp"].get<float>(), 36.f) << "the fight is under way";
  ASSERT_EQ(State()["phase"], "Battle");
  const std::string kept = KeptText();
  const std::string progress = (std::ostringstream() << std::ifstream(saveDir_ / "LocalData.json").rdbuf()).str();

  Reopen();
  EXPECT_EQ(Field(), atStart) << "the pets and the boss as the battle found them";
  Run("wait 2.8");
  EXPECT_FLOAT_EQ(State()["boss"]["hp"].get<float>(), 36.f) << "the attack waits its 3 s again";
  Run("wait 5");
  const auto fought = Field();
  // Another return to the same battle (the progress as it was then), from another launch seed:
  // the same fight.
  WriteKept(kept);
  std::ofstream(saveDir_ / "LocalData.json", std::ios::trunc) << progress;
  Reopen(555);
  Run("wait 7.8");
  EXPECT_EQ(Field(), fought);
}

// Level 2 with a hard-stack tile and board tiles in the tray: the boss with the saved hit points,
// the props as level 1 left them.
TEST_F(ResumeTest, LevelTwoComesBackWithItsStacksAndTheSavedBoss) {
  StartGame();
  BattleWithATriple();
  Run("wait 3.1");
  engine().bus().Send(RemoveGameGetAttack{gm()->Boss, 1000.f});
  Run("wait 0.6");
  ASSERT_EQ(State()["gameLevel"], 2);
  Run("tap-piece hard " + std::to_string(gm()->HardItemList.size() - 1) + "\nwait 0.3");
  PickNewPicture();
  Run("wait 0.6");
  const auto before = Field();
  ASSERT_EQ(before["slots"].size(), 2u);
  Reopen();
  EXPECT_EQ(Field(), before);
  EXPECT_EQ(State()["boss"]["maxHp"], State()["save"]["BossMaxHp"]);
  ExpectTheSameGameAfter("tap RemoveGamePanel/RevocationProp\nwait 0.6");
  EXPECT_EQ(State()["slots"].size(), 1u) << "the undo took back the latest pick";
  ExpectTheSameGameAfter("tap-piece hard " + std::to_string(gm()->HardItemList.size() - 1) + "\nwait 0.6");
}

// When it is written and when it is dropped: after each move (a kill loses at most the moves of
// the last moment), not once the game has ended; a restart keeps the new game instead.
TEST_F(ResumeTest, KeptAfterEachMoveAndDroppedWhenTheGameEnds) {
  EXPECT_FALSE(fs::exists(KeptPath())) << "nothing kept on the main screen";
  StartGame();
  EXPECT_EQ(Kept()["Board"].size(), 18u) << "kept as soon as the board is dealt";
  Run("wait 0.5");
  PickNewPicture();
  Run("frames 1");
  EXPECT_EQ(Kept()["Tray"].size(), 1u) << "kept in the frame of the move";
  // A second move right after: kept a moment later, with whatever else came by then.
  PickNewPicture();
  Run("frames 1");
  EXPECT_EQ(Kept()["Tray"].size(), 1u);
  Run("wait 0.2");
  EXPECT_EQ(Kept()["Tray"].size(), 2u);
  Run("wait 0.5");
  PickNewPicture();
  Boot(3, /*resume=*/true);  // killed before the frame of this move ended: that move is lost
  EXPECT_EQ(State()["slots"].size(), 2u);

  // A restart counts one attempt and keeps the new game.
  const int attempts = State()["save"]["ChallengeNum"]["0"];
  Run("tap RemoveGamePanel/Setting_Button\ntap RemoveGameSettingPanel/ReStart_Button\nframes 1");
  EXPECT_EQ(State()["save"]["ChallengeNum"]["0"], attempts + 1);
  EXPECT_TRUE(Kept()["Tray"].empty());
  // A lost battle: nothing to come back to.
  OnePetBattle();
  Run("wait 3.1");
  for (auto& p : std::vector<NodeRef>(gm()->PetObjList)) engine().bus().Send(RemoveGameGetAttack{p, 1000.f});
  Run("frames 2");
  ASSERT_TRUE(Open("RemoveGameOverPanel"));
  EXPECT_FALSE(fs::exists(KeptPath()));
  Reopen();
  EXPECT_TRUE(Open("RemoveGameMainPanel"));
  EXPECT_EQ(State()["save"]["ChallengeNum"]["0"], attempts + 1) << "no attempt counted by a start";
}

// A front end that keeps the game itself between frames (the browser): the frames write nothing,
// its call after a frame writes what changed, and not twice within the interval.
TEST_F(ResumeTest, KeptBetweenFramesByTheFrontEndWhenItSaysSo) {
  StartGame();
  Run("wait 0.5");
  RemoveGameManager::KeepsBetweenFrames = true;
  PickNewPicture();
  Run("frames 2");
  EXPECT_TRUE(Kept()["Tray"].empty()) << "the frames leave it to the front end";
  EXPECT_TRUE(gm()->keepPending());
  gm()->KeepGameIfDue();
  EXPECT_EQ(Kept()["Tray"].size(), 1u);
  EXPECT_FALSE(gm()->keepPending());
  PickNewPicture();
  Run("frames 1");
  gm()->KeepGameIfDue();
  EXPECT_EQ(Kept()["Tray"].size(), 1u) << "a moment after the last write";
  Run("wait 0.2");
  gm()->KeepGameIfDue();
  EXPECT_EQ(Kept()["Tray"].size(), 2u);
  RemoveGameManager::KeepsBetweenFrames = false;
}

// A kept game that cannot be used whole is set aside like a bad save, and the game starts afresh
// on the main screen; the progress is untouched.
TEST_F(ResumeTest, KeptGameThatCannotBeUsedIsSetAsideAndTheGameStartsAfresh) {
  StartGame();
  PickNewPicture();
  Run("wait 0.6");
  gm()->KeepGame();
  const nlohmann::json good = Kept();
  ASSERT_TRUE(good.is_object());
  auto edited = [&](auto change) {
    nlohmann::json j = good;
    change(j);
    return j.dump();
  };
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"not JSON", R"({"Version": 1, "Board": [[0, 0)"},
      {"a list, not a record", "[]"},
      {"nested too deep", std::string(80, '[') + std::string(80, ']')},
      {"larger than any record", edited([](auto& j) { j["Padding"] = std::string(1100000, 'x'); })},
      {"another version", edited([](auto& j) { j["Version"] = 2; })},
      {"a field missing", edited([](auto& j) { j.erase("Tray"); })},
      {"a tile out of the grid", edited([](auto& j) { j["Board"][0][0] = 7; })},
      {"a picture out of range", edited([](auto& j) { j["Board"][0][4] = 18; })},
      {"a number too large", edited([](auto& j) { j["Board"][0][2] = 1e300; })},
      {"a tile lost", edited([](auto& j) {
         for (int i = 0; i < 3; ++i) j["Board"].erase(j["Board"].size() - 1);
       })},
      {"pictures not in threes", edited([](auto& j) { j["Board"][0][4] = (j["Board"][0][4].template get<int>() + 1) % 18; })},
      {"two tiles in one place", edited([](auto& j) { j["Board"][1] = j["Board"][0]; })},
      {"a tray slot named twice", edited([](auto& j) { j["PickOrder"] = {0, 0}; })},
      {"a prop used but never earned", edited([](auto& j) { j["Props"]["canUseShuffleProp"] = false; })},
      {"a phase the game does not have", edited([](auto& j) { j["Phase"] = "Battle\u0000"; })},
      {"a random state of zeros", edited([](auto& j) { j["Random"] = {"0000000000000000", "0000000000000000", "0000000000000000", "0000000000000000"}; })},
      {"another princess", edited([](auto& j) { j["Princess"] = 1; })},
      {"a level the game does not have", edited([](auto& j) { j["Level"] = 3; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(saveDir_ / "GameInProgress.json.bad-1");
    const auto progress = fs::exists(saveDir_ / "LocalData.json") ? State()["save"] : nlohmann::json();
    WriteKept(c.text);
    Log::TakeCaptured();
    Boot(5, /*resume=*/true);
    int said = 0;
    for (auto& line : Log::TakeCaptured()) said += line.find("cannot be continued") != std::string::npos;
    EXPECT_EQ(said, 1);
    EXPECT_TRUE(Open("RemoveGameMainPanel"));
    EXPECT_FALSE(fs::exists(KeptPath()));
    std::ifstream aside(saveDir_ / "GameInProgress.json.bad-1", std::ios::binary);
    std::ostringstream text;
    text << aside.rdbuf();
    EXPECT_EQ(text.str(), c.text) << "kept aside as it was";
    EXPECT_EQ(State()["save"], progress) << "the progress is untouched";
  }
  // The good record itself continues (the table's cases each differ from it in one thing only).
  WriteKept(good.dump());
  Boot(5, /*resume=*/true);
  EXPECT_TRUE(Open("RemoveGamePanel"));
}

std::string RunTheProgram(const std::string& args) {
  std::string out;
  FILE* p = ::popen((std::string(TILE_BINARY) + " " + args + " 2>/dev/null").c_str(), "r");
  if (!p) return out;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  ::pclose(p);
  return out;
}

nlohmann::json LastStateOf(const std::string& out) {
  nlohmann::json last;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '{') last = nlohmann::json::parse(line, nullptr, false);
  return last;
}

// The program run headless twice on one save folder: the first run ends in the middle of a game
// (a window closed), the second goes on with it, whatever its seed; and a run recorded from a
// kept game replays to the same state.
TEST(ResumeProgramTest, AHeadlessRunClosedMidGameIsContinuedByTheNext) {
  const fs::path dir = FreshDir("resume-program");
  fs::create_directories(dir / "a");
  std::ofstream(dir / "a" / "Settings.json") << R"({"hintShown": true})";
  std::ofstream(dir / "play.txt") << "frames 1\ntap RemoveGameMainPanel/Start_Button\nwait 0.3\n"
                                     "tap-piece board 3\nwait 0.3\ntap-piece board 9\nframes 1\nstate\n";
  std::ofstream(dir / "look.txt") << "frames 1\nstate\n";
  std::ofstream(dir / "more.txt") << "frames 2\ntap-piece board 3\nwait 0.6\ntap RemoveGamePanel/RevocationProp\nwait 1\nstate\n";
  const auto base = "--headless --save-dir " + (dir / "a").string();
  auto left = LastStateOf(RunTheProgram(base + " --seed 21 --script " + (dir / "play.txt").string()));
  ASSERT_TRUE(left.is_object());
  ASSERT_EQ(left["slots"].size(), 2u);
  ASSERT_TRUE(fs::exists(dir / "a" / "GameInProgress.json"));
  fs::copy(dir / "a", dir / "copy", fs::copy_options::recursive);
  fs::remove(dir / "copy" / "tile-rescue.lock");

  auto back = LastStateOf(RunTheProgram(base + " --seed 5 --script " + (dir / "look.txt").string()));
  ASSERT_TRUE(back.is_object());
  for (const char* key : {"phase", "gameLevel", "board", "hard", "slots", "held", "props", "boss", "pets", "save"})
    EXPECT_EQ(back[key], left[key]) << key;
  EXPECT_EQ(back["panels"], nlohmann::json::array({"RemoveGamePanel"}));

  // Go on, recorded; the same from the copy with another seed; and the recording replayed.
  auto further = LastStateOf(RunTheProgram(base + " --seed 6 --script " + (dir / "more.txt").string() + " --record " +
                                           (dir / "run.rec").string()));
  auto again = LastStateOf(RunTheProgram("--headless --save-dir " + (dir / "copy").string() + " --seed 77 --script " +
                                         (dir / "more.txt").string()));
  auto replayed = LastStateOf(RunTheProgram("--replay " + (dir / "run.rec").string() + " --script " + (dir / "look.txt").string()));
  ASSERT_EQ(further["slots"].size(), 2u) << "one more pick, then the undo took it back";
  ASSERT_EQ(further["props"]["canUseRevocationProp"], false);
  for (const char* key : {"phase", "board", "slots", "props", "pets", "save"}) {
    EXPECT_EQ(again[key], further[key]) << key;
    EXPECT_EQ(replayed[key], further[key]) << key;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tr::test
