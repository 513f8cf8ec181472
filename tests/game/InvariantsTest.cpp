// The invariant checks see a fault made between two frames, even one that changes no list's
// size; and once it is undone they hold again.
#include "GameFixture.h"
#include "app/GameInvariants.h"
#include "app/RecordCounts.h"

namespace tr::test {
namespace {

class InvariantsTest : public GameTest {};

TEST_F(InvariantsTest, FaultsAreSeenTheFrameTheyAppearAndClearedWhenUndone) {
  StartGame();
  Run("frames 30");
  GameInvariants checks;
  ASSERT_TRUE(checks.Check().empty());
  ASSERT_GE(gm()->PieceItemList.size(), 3u);
  const uint64_t full = checks.fullChecks();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(checks.Check().empty());
  EXPECT_EQ(checks.fullChecks(), full) << "nothing changed: nothing checked again";

  struct Fault {
    const char* what;
    std::function<void()> make, undo;
  };
  auto& board = gm()->PieceItemList;
  const PieceItemPtr first = board.front();
  const int32_t picture = first->Image_Type;
  const Fault faults[] = {
      {"a picture changed (no size changes)", [&] { first->Image_Type = picture + 1; }, [&] { first->Image_Type = picture; }},
      {"a record in two places", [&] { gm()->RemoveItemList.push_back(first); }, [&] { gm()->RemoveItemList.pop_back(); }},
      {"a record lost", [&] { board.erase(board.begin()); }, [&] { board.insert(board.begin(), first); }},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    f.make();
    EXPECT_FALSE(checks.Check().empty());
    EXPECT_FALSE(checks.Check().empty()) << "still there the next frame";
    f.undo();
    EXPECT_TRUE(checks.Check().empty());
  }
}

// In the battle the pets' records are only counted and compared: one put in another's place (no
// size changes) is seen all the same, and so is its return.
TEST_F(InvariantsTest, ARecordReplacedInPlaceIsSeenInTheBattle) {
  StartGame();
  OnePetBattle();
  ASSERT_EQ(gm()->RemoveGamePetState, RemoveGamePetState::Battle);
  ASSERT_EQ(gm()->PetItemList.size(), 1u);
  GameInvariants checks;
  ASSERT_TRUE(checks.Check().empty());
  const uint64_t full = checks.fullChecks();
  EXPECT_TRUE(checks.Check().empty());
  EXPECT_EQ(checks.fullChecks(), full);
  const PieceItemPtr pet = gm()->PetItemList.front();
  gm()->PetItemList.front() = std::make_shared<PieceItem>(*pet);
  checks.Check();
  EXPECT_EQ(checks.fullChecks(), full + 1);
  gm()->PetItemList.front() = pet;
  EXPECT_TRUE(checks.Check().empty());
  EXPECT_EQ(checks.fullChecks(), full + 2);
}

// The checks' table of records: each check sees only what it added, however many came before.
TEST(RecordCountsTest, EachClearForgetsEveryEarlierRecord) {
  std::vector<PieceItem> records(300);
  RecordCounts counts;
  for (size_t round = 0; round < 3; ++round) {
    const size_t n = round == 1 ? records.size() : 20;  // the table grows, and is reused smaller
    counts.Clear(n + 2);
    for (size_t i = 0; i < n; ++i) counts.Add(&records[i]);
    counts.Add(&records[0]);
    counts.Add(nullptr);
    EXPECT_EQ(counts.Count(&records[0]), 2u);
    EXPECT_EQ(counts.Count(&records[n - 1]), 1u);
    EXPECT_EQ(counts.Count(&records[n]), 0u) << "added in an earlier check only";
    EXPECT_EQ(counts.Count(nullptr), 1u);
    EXPECT_EQ(counts.total(), n + 2);
  }
}

}  // namespace
}  // namespace tr::test
