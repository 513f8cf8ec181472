// The level-1 puzzle played through the real game: deal, slot bar, triples, end test, restart.
#include <map>
#include <set>

#include "GameFixture.h"
#include "SoundRecorder.h"
#include "board/Piece.h"
#include "platform/Audio.h"
#include "platform/EventBus.h"
#include "platform/Input.h"
#include "platform/Node.h"

namespace tr::test {
namespace {

// Plays level 1 through the running game and checks two views of it: the rules' lists, which
// change at the tap, and the nodes on screen, which follow when a flight ends. Tests first
// overwrite the dealt pictures so that each pick has a known result, then wait only where the
// landing matters. Pieces are named by their (x, y, z) cell, since an index in the board list goes
// stale once a piece leaves it.
class PuzzleTest : public GameTest {
 protected:
  // Index in the board list of the piece at (x, y, z), or -1.
  int BoardIndex(int x, int y, int z) {
    auto& list = gm()->PieceItemList;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->x == x && list[i]->y == y && list[i]->z == z) return static_cast<int>(i);
    return -1;
  }
  // A failed assert here ends only this helper, so the calling test runs on with the tap not made.
  void Pick(int x, int y, int z) {
    int i = BoardIndex(x, y, z);
    ASSERT_GE(i, 0);
    TapTile(gm()->PieceItemList[static_cast<size_t>(i)]);
  }
  // Gives the nine free layer-2 pieces these pictures, in the order (x, y) = (-1,-1), (-1,0), ...
  void SetTopPictures(const std::vector<int>& pictures) {
    // Call this while all nine top pieces are still on the board, because a missing one's -1 is
    // not checked here. Entry k belongs to (-1 + k / 3, -1 + k % 3), so k = 5 is (0, 1). A shorter
    // list leaves the remaining pieces as dealt.
    size_t k = 0;
    for (int x = -1; x <= 1; ++x)
      for (int y = -1; y <= 1; ++y)
        if (k < pictures.size()) gm()->PieceItemList[static_cast<size_t>(BoardIndex(x, y, 2))]->Image_Type = pictures[k++];
  }
  std::vector<int> Slots() { return State()["slots"].get<std::vector<int>>(); }
  Node* BoardNode(int x, int y, int z) {
    int i = BoardIndex(x, y, z);
    return i < 0 ? nullptr : TileOf(gm()->PieceItemList[static_cast<size_t>(i)]);
  }
  float SlotX(size_t i) { return gm()->RemoveObjList[i].get()->rect.anchoredPosition.x; }
};

TEST_F(PuzzleTest, LevelOneDealHasThreePicturesSixTimesWithLayerTwoFree) {
  // Several seeds, so that the counts are shown not to depend on one shuffle.
  for (uint64_t seed : {1u, 2u, 3u, 99u, 12345u}) {
    Boot(seed);
    StartGame();
    auto s = State();
    ASSERT_EQ(s["board"].size(), 18u) << "seed " << seed;
    std::map<int, int> pictures;
    std::set<std::tuple<int, int, int>> cells;
    for (auto& p : s["board"]) {
      int x = p["x"], y = p["y"], z = p["z"], image = p["image"];
      cells.insert({x, y, z});
      ++pictures[image];
      EXPECT_GE(image, 0);
      EXPECT_LE(image, 17);
      // Being covered clears only canMove. canOnClick is a separate flag, still true here for
      // covered pieces too.
      EXPECT_EQ(p["canMove"].get<bool>(), z == 2) << "seed " << seed << " piece " << p.dump();
      EXPECT_TRUE(p["canOnClick"].get<bool>());
      EXPECT_EQ(p["type"], 0);
    }
    // The set drops duplicates, so 18 entries mean that no two pieces share a cell.
    EXPECT_EQ(cells.size(), 18u);
    ASSERT_EQ(pictures.size(), 3u) << "seed " << seed;
    for (auto& [picture, count] : pictures) EXPECT_EQ(count, 6) << "picture " << picture;
    EXPECT_EQ(s["phase"], "Common");
    EXPECT_EQ(s["gameLevel"], 1);
  }
}

TEST_F(PuzzleTest, PickGoesRightOfItsPictureAndTheRestSlides) {
  StartGame();
  SetTopPictures({0, 1, 0, 1, 2, 3, 4, 5, 6});
  Pick(-1, -1, 2);  // A
  Pick(-1, 0, 2);   // B
  Pick(-1, 1, 2);   // A
  // Read without a wait, because the order is settled at the tap: the second A goes in at index 1
  // and pushes B to index 2.
  EXPECT_EQ(Slots(), (std::vector<int>{0, 0, 1}));
  Pick(0, -1, 2);  // B: right of the B
  EXPECT_EQ(Slots(), (std::vector<int>{0, 0, 1, 1}));
  Run("wait 0.6");
  // Places are 77 apart from -231, so index 3 lies at 0 and a seventh tile would lie at 231.
  for (size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(SlotX(i), -231.f + 77.f * static_cast<float>(i));
  // A, B, C in the bar and a pick of a new picture goes to the end; nothing else moves.
  Pick(0, 0, 2);
  EXPECT_EQ(Slots(), (std::vector<int>{0, 0, 1, 1, 2}));
}

TEST_F(PuzzleTest, TripleLeavesTheListsAtOnceAndItsNodesWhenThePickLands) {
  StartGame();
  SetTopPictures({0, 0, 1, 0, 2, 3, 4, 5, 6});
  Pick(-1, -1, 2);  // A
  Pick(-1, 0, 2);   // A
  Pick(-1, 1, 2);   // B
  Run("wait 0.6");
  size_t childrenBefore = gm()->RemoveArea.get()->ChildCount();
  Pick(0, -1, 2);  // A completes the triple
  EXPECT_EQ(Slots(), (std::vector<int>{1}));
  // Three landed tiles plus the one in flight make four nodes, although the list already holds
  // only B.
  EXPECT_EQ(gm()->RemoveArea.get()->ChildCount(), childrenBefore + 1) << "the triple's nodes stay until the landing";
  // The pet is absent at 0.3 s and present at 0.6 s, which ties its arrival to the landing and not
  // to the tap.
  Run("wait 0.3");
  EXPECT_TRUE(gm()->PetItemList.empty());
  Run("wait 0.3");
  EXPECT_EQ(gm()->PetItemList.size(), 1u);
  EXPECT_EQ(gm()->PetItemList[0]->Image_Type, 0);
  EXPECT_EQ(gm()->RemoveArea.get()->ChildCount(), 1u);
  Run("wait 0.6");
  // B had landed in the third place, at -77, and has to slide two places left.
  EXPECT_FLOAT_EQ(SlotX(0), -231.f) << "B closed the gap";
}

TEST_F(PuzzleTest, ATappedTileSoundsItsTapAndItsLandingATripleLandsTooButtonsClick) {
  SoundRecorder sounds({"tap", "land", "triple", "summon", "click"});
  engine().SetAudioDevice(&sounds);
  StartGame();
  EXPECT_EQ(sounds.Take(), (std::vector<std::string>{"click"})) << "the start button";
  SetTopPictures({0, 0, 1, 0, 2, 3, 4, 5, 6});
  TapAt(BoardNode(-1, -1, 2));
  EXPECT_EQ(sounds.Take(), (std::vector<std::string>{"tap"})) << "a tile does not click";
  Run("wait 0.4");
  EXPECT_TRUE(sounds.Take().empty()) << "still in flight";
  Run("wait 0.2");
  EXPECT_EQ(sounds.Take(), (std::vector<std::string>{"land"}));
  TapAt(BoardNode(-1, 0, 2));
  Run("wait 0.2");  // apart by more than a burst of one sound
  TapAt(BoardNode(0, -1, 2));  // the triple, while the second is still flying
  Run("wait 0.6");
  // The third tap comes 0.2 s after the second, so both landings fall in this wait, and the triple
  // sounds only after the later one.
  EXPECT_EQ(sounds.Take(), (std::vector<std::string>{"tap", "tap", "land", "land", "triple", "summon"}));
  // The recorder is a local of this test, so the engine must let go of its pointer before the test
  // returns.
  engine().SetAudioDevice(nullptr);
}

TEST_F(PuzzleTest, SeventhPieceWithoutTripleFailsAndLocksEveryPiece) {
  StartGame();
  // One triple first, so that a pet fights and the board is not cleared at once.
  SetTopPictures({0, 0, 0, 1, 2, 3, 4, 5, 6});
  // Picture 7 differs from the 1 to 6 that will fill the bar, so the seventh pick cannot complete
  // a triple.
  for (int y = -1; y <= 1; ++y) gm()->PieceItemList[static_cast<size_t>(BoardIndex(-1, y, 1))]->Image_Type = 7;
  for (int y = -1; y <= 1; ++y) Pick(-1, y, 2);
  Run("wait 0.6");
  for (int k = 3; k < 9; ++k) Pick(-1 + k / 3, -1 + k % 3, 2);
  Pick(-1, 0, 1);  // the seventh, freed by the triple
  auto s = State();
  EXPECT_EQ(s["slots"].size(), 7u);
  EXPECT_EQ(s["phase"], "Battle");
  EXPECT_FALSE(s["passLevel"].get<bool>());
  // Ten of the 18 pieces have been picked, so eight are left for this loop to check.
  for (auto& p : s["board"]) EXPECT_FALSE(p["canOnClick"].get<bool>());
  bool logged = false;
  // The text is Chinese for "game failed".
  for (auto& line : s["log"]) logged |= line == "游戏失败";
  EXPECT_TRUE(logged);
  // A tap on a free piece now sends nothing.
  Pick(-1, 1, 1);
  EXPECT_EQ(State()["slots"].size(), 7u);
}

TEST_F(PuzzleTest, SixInTheBarAndAMatchingSeventhGoesOn) {
  StartGame();
  SetTopPictures({0, 1, 2, 3, 4, 0, 0, 7, 8});
  for (int k = 0; k < 5; ++k) Pick(-1 + k / 3, -1 + k % 3, 2);  // 0 1 2 3 4
  Pick(0, 1, 2);                                                  // 0 again: six in the bar
  Pick(1, -1, 2);                                                 // the third 0
  auto s = State();
  // The three 0s leave before the bar counts as full, so 1, 2, 3 and 4 stay and play goes on.
  EXPECT_EQ(s["slots"].size(), 4u);
  EXPECT_EQ(s["phase"], "Common");
}

TEST_F(PuzzleTest, ClearingTheBoardStartsTheBattleWithPassLevel) {
  StartGame();
  // Greedy play: complete a pair first, then a single, else any free piece.
  for (int guard = 0; guard < 40 && !gm()->PieceItemList.empty(); ++guard) {
    std::map<int, int> inBar;
    for (auto& r : gm()->RemoveItemList) ++inBar[r->Image_Type];
    int best = -1, bestScore = -1;
    for (size_t i = 0; i < gm()->PieceItemList.size(); ++i) {
      auto& r = gm()->PieceItemList[i];
      if (!r->CanMove) continue;
      // A score of 2 completes a triple and 1 makes a pair. A picture not in the bar reads as 0,
      // which still beats the starting -1.
      int score = inBar[r->Image_Type];
      if (score > bestScore) best = static_cast<int>(i), bestScore = score;
    }
    ASSERT_GE(best, 0);
    TapTile(gm()->PieceItemList[static_cast<size_t>(best)]);
    // Shorter than a flight, so later picks are made while earlier tiles are still in the air.
    Run("wait 0.2");
    ASSERT_LT(gm()->RemoveItemList.size(), 7u);
  }
  auto s = State();
  EXPECT_TRUE(s["board"].empty());
  EXPECT_TRUE(s["slots"].empty());
  EXPECT_EQ(s["phase"], "Battle");
  EXPECT_TRUE(s["passLevel"].get<bool>());
  // The 18 pieces make six triples, but the last one's tile was tapped only 0.2 s ago and has not
  // landed.
  EXPECT_EQ(gm()->PetItemList.size(), 5u);
  Run("wait 0.6");
  EXPECT_EQ(gm()->PetItemList.size(), 6u) << "the last pet arrives before the attack starts";
}

TEST_F(PuzzleTest, CoveredPieceTakesNoTapAndIsFreedWhenTheTopLeaves) {
  StartGame();
  // Layer 2 lies half a piece lower: the top strip of the layer-1 piece at (0, 0) shows.
  Node* covered = BoardNode(0, 0, 1);
  ASSERT_TRUE(covered);
  const Vec2 strip{0, 25};
  // Without this check, a tap that missed the piece would also leave the bar empty and the test
  // would prove nothing.
  ASSERT_EQ(RaycastTop(engine().root(), covered->WorldPosition() + strip), covered) << "the tap lands on the covered piece";
  TapAt(covered, strip);
  EXPECT_TRUE(State()["slots"].empty());
  Pick(0, 0, 2);
  EXPECT_TRUE(gm()->PieceItemList[static_cast<size_t>(BoardIndex(0, 0, 1))]->CanMove);
  // The same point as before: only the piece's CanMove has changed, so that alone decides whether
  // the tap counts.
  TapAt(covered, strip);
  EXPECT_EQ(State()["slots"].size(), 2u);
}

TEST_F(PuzzleTest, RestartCountsAnAttemptAndDealsAFreshBoardWithAllProps) {
  StartGame();
  EXPECT_EQ(State()["save"]["ChallengeNum"]["0"], 1);
  Pick(-1, -1, 2);
  Pick(0, 0, 2);
  // Marked as used by hand, so that the restart has something to restore.
  gm()->canUseRemoveProp = false;
  engine().bus().Send(RemoveGameReStartGame{2});
  Run("frames 2");
  auto s = State();
  EXPECT_EQ(s["board"].size(), 18u);
  EXPECT_TRUE(s["slots"].empty());
  EXPECT_EQ(s["gameLevel"], 1) << "a restart asked for level 2 starts level 1";
  EXPECT_TRUE(s["props"]["canUseRemoveProp"].get<bool>());
  EXPECT_EQ(s["save"]["ChallengeNum"]["0"], 2);
  // The two picked tiles had no time to land, so the restart must clear tiles in flight as well.
  EXPECT_EQ(gm()->RemoveArea.get()->ChildCount(), 0u);
}

TEST_F(PuzzleTest, FirstRunRecordIsSavedAndSurvivesAProgramRestart) {
  auto first = State()["save"];
  EXPECT_EQ(first["CurrentPrinvess"], 0);
  EXPECT_EQ(first["BossHp"], 550);
  EXPECT_EQ(first["BossMaxHp"], 550);
  EXPECT_EQ(first["IsOpenMusic"], true);
  for (const char* p : {"0", "1", "2", "3"}) {
    EXPECT_EQ(first["PrincessesDic"][p], false);
    EXPECT_EQ(first["ChallengeNum"][p], 0);
  }
  EXPECT_NEAR(State()["music"]["volume"].get<float>(), 0.6f, 1e-4);
  StartGame();
  Boot(8);
  auto second = State()["save"];
  EXPECT_EQ(second["ChallengeNum"]["0"], 1);
  // The attempt count is the one difference expected, so comparing the whole records catches a
  // change in any other field.
  first["ChallengeNum"]["0"] = 1;
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace tr::test
