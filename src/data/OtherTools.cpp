/*
 * Parses separated strings, draws an index by weight and samples Bezier curves. The string
 * functions share one splitter, and numbers go through one strict parser whose exceptions reach
 * the caller. The curve functions all repeat the same linear mix over neighbouring points until
 * one point is left. Only the weighted draw touches shared state, the engine's random source.
 */
#include "data/OtherTools.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "platform/Engine.h"
#include "platform/Random.h"

namespace tr {
namespace {

// Calls piece once per separator and once for the rest, so "a;" gives "a" and then an empty piece.
// The views point into text and must not outlive it.
template <class Fn>
void Split(std::string_view text, char separator, Fn&& piece) {
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      piece(text.substr(start));
      return;
    }
    piece(text.substr(start, end - start));
    start = end + 1;
  }
}

int32_t ParseInt(std::string_view piece) {
  std::string_view digits = piece;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);  // from_chars takes '-' only
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Comparing ptr with the end rejects "12x"; the last condition rejects "+-5", which would
  // otherwise parse as -5 once the plus is removed.
  if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() ||
      (digits.size() != piece.size() && digits.front() == '-'))
    throw std::invalid_argument("not a 32-bit decimal integer: \"" + std::string(piece) + "\"");
  return value;
}

// (1 - t)·a + t·b: exact at both ends, so t = 1 gives b itself.
Vec3 Mix(Vec3 a, Vec3 b, float t) { return a * (1 - t) + b * t; }

}  // namespace

void OtherTools::GetStringList(const std::string& text, std::vector<std::string>& strings) {
  std::vector<std::string> pieces;
  Split(text, ';', [&](std::string_view p) { pieces.emplace_back(p); });
  // Assigned only after the split, so text may itself be an element of strings.
  strings = std::move(pieces);
}

std::vector<int32_t> OtherTools::GetStringList1(const std::string& text) {
  std::vector<int32_t> numbers;
  Split(text, '_', [&](std::string_view p) { numbers.push_back(ParseInt(p)); });
  return numbers;
}

int32_t OtherTools::ProbabilityCalculation(const std::vector<std::string>& probability) {
  std::vector<int32_t> weights;
  weights.reserve(probability.size());
  int64_t total = 0;
  for (const std::string& entry : probability) {
    const int32_t w = ParseInt(entry);
    if (w < 0) throw std::invalid_argument("negative weight: \"" + entry + "\"");
    total += w;
    if (total > std::numeric_limits<int32_t>::max()) throw std::invalid_argument("weights add up beyond 2^31 - 1");
    weights.push_back(w);
  }
  if (total == 0) return -1;
  int64_t r = Engine::Current().random().Range(0, static_cast<int>(total));
  for (size_t i = 0; i < weights.size(); ++i) {
    // With weights 2, 0, 3 and a draw of 2, r goes to 0, stays 0 and then drops to -3, giving
    // index 2. The strict comparison below keeps a zero weight from being picked.
    r -= weights[i];
    if (r < 0) return static_cast<int32_t>(i);
  }
  return -1;
}

Vec3 OtherTools::BezierPoint(Vec3 p0, Vec3 p1, Vec3 p2, float t) {
  const Vec3 a = Mix(p0, p1, t);
  const Vec3 b = Mix(p1, p2, t);
  return Mix(a, b, t);
}

std::vector<Vec3> OtherTools::GetBeizerPointList(Vec3 startPoint, Vec3 controlPoint, Vec3 endPoint,
                                                 int32_t segmentNum) {
  std::vector<Vec3> points;
  if (segmentNum < 1) return points;
  points.reserve(static_cast<size_t>(segmentNum));
  for (int32_t i = 1; i <= segmentNum; ++i)
    points.push_back(BezierPoint(startPoint, controlPoint, endPoint,
                                 static_cast<float>(i) / static_cast<float>(segmentNum)));
  return points;
}

std::vector<Vec3> OtherTools::GetBeizerPointListOverThree(const std::vector<Vec3>& handlesPositions,
                                                          int32_t vertexCount) {
  std::vector<Vec3> points;
  if (handlesPositions.empty()) return points;
  // A step of +inf (vertexCount < 1) ends the walk after t = 0.
  const float step = vertexCount >= 1 ? 1.f / static_cast<float>(vertexCount) : std::numeric_limits<float>::infinity();
  // A vertexCount of 4 walks t = 0, 0.25, 0.5, 0.75, 1 and yields six points with the closing
  // handle.
  for (float t = 0; t <= 1;) {
    points.push_back(UnlimitBezierCurve(handlesPositions, t));
    const float next = t + step;
    if (next == t) break;  // the single-precision sum has stopped growing
    t = next;
  }
  points.push_back(handlesPositions.back());
  return points;
}

Vec3 OtherTools::UnlimitBezierCurve(const std::vector<Vec3>& trans, float t) {
  if (trans.empty()) return Vec3{};
  t = std::clamp(t, 0.f, 1.f);
  std::vector<Vec3> p = trans;
  // Works in place: p[i + 1] still holds the previous pass's value when p[i] is overwritten. Three
  // handles take 2 + 1 mixes.
  for (size_t n = p.size(); n > 1; --n)
    for (size_t i = 0; i + 1 < n; ++i) p[i] = Mix(p[i], p[i + 1], t);
  return p[0];
}

}  // namespace tr
