/*
 * Checks the integer and real ranges of the seeded generator by drawing many values and looking at
 * the extremes seen. The seeds are fixed, so the loose statistical limits do not fail now and then
 * by chance. The last test shows that the seed alone decides the sequence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/Random.h"

namespace tr::test {
namespace {

TEST(RandomTest, IntegerRangeExcludesTheUpperBoundAndHitsEveryValue) {
  Random r(1);
  // {7, 7} is an empty range and gives its bound; {0, 1} can only give 0.
  struct Case {
    int a, b, lo, hi;  // every draw in lo..hi, each of them seen
  } cases[] = {{0, 5, 0, 4}, {1, 5, 1, 4}, {-330, 330, -330, 329}, {0, 1, 0, 0}, {7, 7, 7, 7}, {-3, -1, -3, -2}};
  for (const auto& c : cases) {
    std::map<int, int> seen;
    for (int i = 0; i < 20000; ++i) ++seen[r.Range(c.a, c.b)];
    EXPECT_EQ(seen.begin()->first, c.lo) << c.a << ".." << c.b;
    EXPECT_EQ(seen.rbegin()->first, c.hi) << c.a << ".." << c.b;
    // -330..329 holds 660 values, so for that case only the two ends are checked.
    if (c.hi - c.lo < 50) {
      EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo + 1)) << c.a << ".." << c.b;
    }
  }
}

TEST(RandomTest, ReversedBoundsStayBetweenThemAndCoverBothSides) {
  Random r(99);
  int lo = 1000, hi = -1000, below = 0, above = 0;
  for (int i = 0; i < 20000; ++i) {
    int v = r.Range(330, 170);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    (v < 250 ? below : above)++;
  }
  EXPECT_GE(lo, 170);
  EXPECT_LE(hi, 330);
  EXPECT_LE(lo, 172);
  EXPECT_GE(hi, 328);
  // 250 is the middle of 170..330, so an even spread puts about 10000 draws on each side.
  EXPECT_GT(below, 8000);
  EXPECT_GT(above, 8000);
}

TEST(RandomTest, RealRangeStaysWithinBothBoundsAndComesCloseToThem) {
  Random r(5);
  struct Case {
    float a, b;
  } cases[] = {{0.1f, 1.0f}, {-110, 105}, {0.5f, 6}, {20, 55}, {2, 15}, {1, 0}, {0.1f, 0.7f}, {-1e-3f, 1e-3f}, {3, 3}};
  for (const auto& c : cases) {
    float lo = std::min(c.a, c.b), hi = std::max(c.a, c.b);
    // Each starts at the opposite end, so the first draw replaces both.
    float seenLo = hi, seenHi = lo;
    for (int i = 0; i < 200000; ++i) {
      float v = r.Range(c.a, c.b);
      ASSERT_GE(v, lo) << c.a << ".." << c.b;
      ASSERT_LE(v, hi) << c.a << ".." << c.b;
      seenLo = std::min(seenLo, v);
      seenHi = std::max(seenHi, v);
    }
    float span = hi - lo;
    // For -110..105 the slack is 0.215; for {3, 3} it is zero.
    EXPECT_LE(seenLo - lo, span * 1e-3f) << c.a << ".." << c.b;
    EXPECT_LE(hi - seenHi, span * 1e-3f) << c.a << ".." << c.b;
  }
}

TEST(RandomTest, SameSeedSameSequence) {
  auto draws = [](Random& r) {
    std::vector<double> out;
    // Odd draws are integers and even ones real, so both overloads share one sequence.
    for (int i = 0; i < 100; ++i) out.push_back(i % 2 ? r.Range(0, 1000) : r.Range(0.f, 1.f));
    return out;
  };
  Random a(42), b(42), c(43);
  auto first = draws(a);
  EXPECT_EQ(first, draws(b));
  EXPECT_NE(first, draws(c));
  a.Seed(42);
  EXPECT_EQ(draws(a), first) << "reseeding starts the sequence over";
}

}  // namespace
}  // namespace tr::test
