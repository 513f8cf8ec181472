// The board index behind the cover test answers exactly as scanning the lists does.
#include <gtest/gtest.h>

#include <random>

#include "board/CoverIndex.h"
#include "board/Piece.h"

namespace tr {
namespace {

PieceItemPtr Record(PieceType type, int x, int y, int z) {
  auto r = std::make_shared<PieceItem>();
  r->PieceType = type;
  r->x = x;
  r->y = y;
  r->z = z;
  return r;
}

void ExpectSameAnswers(const std::vector<PieceItemPtr>& board, const std::vector<PieceItemPtr>& stacks,
                       const std::vector<PieceItemPtr>& asked, const std::string& what) {
  CoverIndex index;
  index.Build(board, stacks);
  ASSERT_TRUE(index.usable()) << what;
  for (const auto& me : asked) {
    const bool covered = Piece::ScanCovered(*me, board, stacks);
    EXPECT_EQ(index.Covered(*me), covered) << what << ": piece at " << me->x << "," << me->y << "," << me->z;
    if (covered) {
      EXPECT_EQ(index.Buried(*me), Piece::ScanBuried(*me, board)) << what << ": piece at " << me->x << "," << me->y << "," << me->z;
    }
  }
}

// Random piles of both levels' kinds (mixed in one list too, duplicates of a cell allowed), with
// pieces asked about that lie on the board, in a stack, or nowhere (the slot bar's).
TEST(CoverIndexTest, AnswersAsTheScanDoesOnRandomPiles) {
  std::mt19937 random(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  for (int round = 0; round < 300; ++round) {
    std::vector<PieceItemPtr> board, stacks, asked;
    const int pieces = pick(0, 120);
    for (int i = 0; i < pieces; ++i) {
      const PieceType type = round % 3 == 0 ? PieceType::Level_1 : round % 3 == 1 ? PieceType::Level_2_Normal
                                                                  : static_cast<PieceType>(pick(0, 1));
      board.push_back(Record(type, pick(-3, 3), pick(-2, 2), pick(0, round % 5 == 0 ? 63 : 20)));
    }
    for (int i = 0; i < pick(0, 12); ++i)
      stacks.push_back(Record(pick(0, 1) ? PieceType::Level_2_LeftHard : PieceType::Level_2_RightHard, 0, 0, pick(0, 6)));
    asked = board;
    asked.insert(asked.end(), stacks.begin(), stacks.end());
    for (int i = 0; i < 10; ++i)
      asked.push_back(Record(static_cast<PieceType>(pick(0, 3)), pick(-5, 5), pick(-4, 4), pick(-2, 66)));
    ExpectSameAnswers(board, stacks, asked, "round " + std::to_string(round));
  }
}

// Tight corners: the top layer, a full 2 x 2 block right above, a piece two layers up, stacks of
// one piece, empty lists.
TEST(CoverIndexTest, AnswersAsTheScanDoesAtTheEdges) {
  using P = PieceType;
  const std::vector<PieceItemPtr> block = {Record(P::Level_2_Normal, 0, 0, 4),  Record(P::Level_2_Normal, 0, 0, 5),
                                           Record(P::Level_2_Normal, 1, 0, 5),  Record(P::Level_2_Normal, 0, 1, 5),
                                           Record(P::Level_2_Normal, 1, 1, 5),  Record(P::Level_2_Normal, 2, 2, 63),
                                           Record(P::Level_2_Normal, 2, 2, 61), Record(P::Level_2_Normal, 2, 2, 62)};
  ExpectSameAnswers(block, {}, block, "a covered block");
  const std::vector<PieceItemPtr> stacks = {Record(P::Level_2_LeftHard, 0, 0, 0), Record(P::Level_2_RightHard, 0, 0, 3),
                                            Record(P::Level_2_RightHard, 0, 0, 3)};
  ExpectSameAnswers({}, stacks, stacks, "stacks alone, two records on one layer");
  ExpectSameAnswers({}, {}, {Record(P::Level_1, 0, 0, 1), Record(P::Level_2_Normal, 0, 0, 0)}, "nothing on the board");
}

TEST(CoverIndexTest, ABoardItCannotHoldIsLeftToTheScan) {
  CoverIndex index;
  index.Build({Record(PieceType::Level_2_Normal, 0, 0, 64)}, {});
  EXPECT_FALSE(index.usable()) << "a layer above 63";
  index.Build({Record(PieceType::Level_1, -1000, 0, 1), Record(PieceType::Level_1, 1000, 1000, 1)}, {});
  EXPECT_FALSE(index.usable()) << "a grid too spread out";
  index.Build({Record(PieceType::Level_1, 0, 0, 1)}, {Record(static_cast<PieceType>(9), 0, 0, 1)});
  EXPECT_FALSE(index.usable()) << "a stack record of no known kind";
}

}  // namespace
}  // namespace tr
