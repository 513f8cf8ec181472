/*
 * Checks the text splitting, integer parsing, weighted random choice and Bezier sampling in
 * OtherTools. Text and curve cases pass fixed input straight to the functions, while the random
 * choice runs in an EngineTest fixture that tallies many draws and compares the shares with the
 * weights. Curve results are held against polynomials written out here, so an error in stepwise
 * interpolation can't repeat itself in the expected values.
 */
#include <stdexcept>

#include "DataTestSupport.h"
#include "data/OtherTools.h"

namespace tr::test {
namespace {

using S = std::vector<std::string>;

TEST(OtherToolsTest, GetStringListKeepsEmptyPiecesAndReplacesTheList) {
  // N separators give N+1 pieces, empty ones included: "1_2;3_4;" has two and yields three pieces,
  // the last one empty.
  const std::pair<const char*, S> cases[] = {
      {"a;;b", {"a", "", "b"}}, {"", {""}}, {"x", {"x"}}, {";", {"", ""}}, {"1_2;3_4;", {"1_2", "3_4", ""}}};
  for (auto& [text, expected] : cases) {
    // With old entries in the list, a function that merely appends would fail.
    S list{"old", "entries"};
    OtherTools::GetStringList(text, list);
    EXPECT_EQ(list, expected) << text;
  }
}

TEST(OtherToolsTest, GetStringList1ParsesEachPiece) {
  EXPECT_EQ(OtherTools::GetStringList1("3_15_7"), (std::vector<int32_t>{3, 15, 7}));
  EXPECT_EQ(OtherTools::GetStringList1("5"), (std::vector<int32_t>{5}));
  EXPECT_EQ(OtherTools::GetStringList1("-2_+4_2147483647_-2147483648"),
            (std::vector<int32_t>{-2, 4, 2147483647, -2147483648}));
  // A piece must be a whole decimal integer: blanks, a second sign or an empty piece are refused,
  // and 2147483648 is one above the 32-bit maximum.
  for (const char* bad : {"4__2", "", "_1", "1_", "a", "1.5", " 5", "5 ", "+-5", "-", "2147483648", "0x10"})
    EXPECT_THROW(OtherTools::GetStringList1(bad), std::invalid_argument) << '"' << bad << '"';
}

class ProbabilityTest : public EngineTest {
 protected:
  // Slot i counts how often index i came up and one extra slot counts -1, so two weights give
  // three slots.
  std::vector<int> Counts(const S& weights, int draws) {
    std::vector<int> counts(weights.size() + 1, 0);  // last slot: -1
    for (int i = 0; i < draws; ++i) {
      int r = OtherTools::ProbabilityCalculation(weights);
      EXPECT_GE(r, -1);
      EXPECT_LT(r, static_cast<int>(weights.size()));
      ++counts[r < 0 ? weights.size() : static_cast<size_t>(r)];
    }
    return counts;
  }
};

TEST_F(ProbabilityTest, IndicesFollowTheirWeights) {
  const int n = 20000;
  auto even = Counts({"1", "1"}, n);
  // Expects 10000 with a margin of 600; the standard deviation is about 71, so chance alone
  // practically can't fail this.
  EXPECT_NEAR(even[0], n / 2, n * 0.03);
  EXPECT_NEAR(even[1], n / 2, n * 0.03);

  auto skewed = Counts({"1", "2", "7"}, n);
  EXPECT_NEAR(skewed[0], n * 0.1, n * 0.02);
  EXPECT_NEAR(skewed[1], n * 0.2, n * 0.02);
  EXPECT_NEAR(skewed[2], n * 0.7, n * 0.02);
  EXPECT_EQ(skewed[3], 0);

  // A zero weight is not drawn whether it stands first or last, which covers both ends of the draw
  // range.
  EXPECT_EQ(Counts({"0", "5"}, 1000), (std::vector<int>{0, 1000, 0}));
  EXPECT_EQ(Counts({"5", "0"}, 1000), (std::vector<int>{1000, 0, 0}));
}

TEST_F(ProbabilityTest, NothingToPickAndBadWeights) {
  EXPECT_EQ(OtherTools::ProbabilityCalculation({}), -1);
  EXPECT_EQ(OtherTools::ProbabilityCalculation({"0", "0"}), -1);
  // In the last case each weight fits 32 bits but their sum, 2147483648, does not.
  for (const S& bad : {S{"1", ""}, S{"x"}, S{"3", "-1"}, S{"2147483647", "1"}})
    EXPECT_THROW(OtherTools::ProbabilityCalculation(bad), std::invalid_argument);
}

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5f);
  EXPECT_NEAR(a.y, b.y, 1e-5f);
  EXPECT_NEAR(a.z, b.z, 1e-5f);
}

const Vec3 kP0{0, 0, 0}, kP1{10, 20, 0}, kP2{20, 0, 4};

// Closed form of the quadratic curve, independent of the interpolation steps.
Vec3 Quadratic(float t) {
  const float u = 1 - t;
  return kP0 * (u * u) + kP1 * (2 * u * t) + kP2 * (t * t);
}

TEST(OtherToolsTest, BezierPointIsTheQuadraticCurveUnclamped) {
  // t = 2 runs past the end to (40, -80, 16); clamping would return kP2.
  for (float t : {0.f, 0.25f, 0.5f, 1.f, -0.5f, 2.f}) ExpectNear(OtherTools::BezierPoint(kP0, kP1, kP2, t), Quadratic(t));
  EXPECT_EQ(OtherTools::BezierPoint(kP0, kP1, kP2, 1), kP2);
}

TEST(OtherToolsTest, GetBeizerPointListLeavesOutTheStart) {
  auto pts = OtherTools::GetBeizerPointList(kP0, kP1, kP2, 4);
  ASSERT_EQ(pts.size(), 4u);
  for (int i = 0; i < 4; ++i) ExpectNear(pts[static_cast<size_t>(i)], Quadratic(0.25f * static_cast<float>(i + 1)));
  EXPECT_EQ(pts.back(), kP2);
  EXPECT_TRUE(OtherTools::GetBeizerPointList(kP0, kP1, kP2, 0).empty());
  EXPECT_TRUE(OtherTools::GetBeizerPointList(kP0, kP1, kP2, -3).empty());
}

const std::vector<Vec3> kCubic{{0, 0, 0}, {0, 30, 0}, {30, 30, 0}, {30, 0, 6}};

Vec3 Cubic(float t) {
  const float u = 1 - t;
  return kCubic[0] * (u * u * u) + kCubic[1] * (3 * u * u * t) + kCubic[2] * (3 * u * t * t) + kCubic[3] * (t * t * t);
}

TEST(OtherToolsTest, UnlimitBezierCurveClampsT) {
  ExpectNear(OtherTools::UnlimitBezierCurve(kCubic, 0.3f), Cubic(0.3f));
  EXPECT_EQ(OtherTools::UnlimitBezierCurve(kCubic, 1.5f), kCubic.back());
  EXPECT_EQ(OtherTools::UnlimitBezierCurve(kCubic, -2.f), kCubic.front());
  EXPECT_EQ(OtherTools::UnlimitBezierCurve({{1, 2, 3}}, 0.7f), (Vec3{1, 2, 3}));
  ExpectNear(OtherTools::UnlimitBezierCurve({{0, 0, 0}, {8, 4, 0}}, 0.25f), Vec3{2, 1, 0});
  EXPECT_EQ(OtherTools::UnlimitBezierCurve({}, 0.5f), Vec3{});
}

TEST(OtherToolsTest, GetBeizerPointListOverThreeRepeatsTheEndWhenTReachesOne) {
  auto pts = OtherTools::GetBeizerPointListOverThree(kCubic, 4);
  ASSERT_EQ(pts.size(), 6u);
  // Steps of 0.25 are exact, so t = 0 to 1 gives five samples, the fifth already the end; the end
  // is then added once more, making six.
  for (int i = 0; i < 5; ++i) ExpectNear(pts[static_cast<size_t>(i)], Cubic(0.25f * static_cast<float>(i)));
  EXPECT_EQ(pts[4], kCubic.back());
  EXPECT_EQ(pts[5], kCubic.back());

  // 1/10 summed in single precision overshoots 1, so the end appears once.
  auto tenth = OtherTools::GetBeizerPointListOverThree(kCubic, 10);
  float t = 0;
  // Starts at 1 for the added end; the loop runs for t = 0 to about 0.9, so ten samples make 11.
  size_t expected = 1;
  while (t <= 1) {
    ++expected;
    t += 0.1f;
  }
  EXPECT_EQ(tenth.size(), expected);
  EXPECT_EQ(tenth.back(), kCubic.back());

  for (int count : {0, -1})
    EXPECT_EQ(OtherTools::GetBeizerPointListOverThree(kCubic, count), (std::vector<Vec3>{kCubic.front(), kCubic.back()}))
        << count;
  EXPECT_TRUE(OtherTools::GetBeizerPointListOverThree({}, 4).empty());
}

}  // namespace
}  // namespace tr::test
