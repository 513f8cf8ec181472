// Small stateless helpers for game code: string lists, a weighted pick, Bezier points.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace tr {

class OtherTools {
 public:
  // Splits at every ";" keeping empty pieces ("a;;b" -> a, "", b; "" -> one empty piece) and
  // replaces `strings` with the pieces.
  static void GetStringList(const std::string& text, std::vector<std::string>& strings);

  // Splits at every "_" and parses each piece as a decimal integer ("3_15_7" -> 3, 15, 7).
  // Throws std::invalid_argument when a piece is not a 32-bit decimal integer (an optional sign
  // and digits only; an empty piece included, so "4__2" throws).
  static std::vector<int32_t> GetStringList1(const std::string& text);

  // Index i with probability weight[i] / total; -1 for an empty list or all weights 0. The draw
  // comes from the engine's random source. Throws std::invalid_argument when an entry is not a
  // decimal integer, is negative, or the weights add up beyond 2^31 - 1.
  static int32_t ProbabilityCalculation(const std::vector<std::string>& probability);

  // Quadratic Bezier point by two levels of linear interpolation; t is not clamped.
  static Vec3 BezierPoint(Vec3 p0, Vec3 p1, Vec3 p2, float t);

  // segmentNum points at t = i / segmentNum, i = 1..segmentNum (the start point is left out, the
  // last is the end point); empty for segmentNum < 1.
  static std::vector<Vec3> GetBeizerPointList(Vec3 startPoint, Vec3 controlPoint, Vec3 endPoint,
                                               int32_t segmentNum);

  // Points of the curve of any degree at t = 0, 1/vertexCount, 2/vertexCount, ... (t summed in
  // single precision) while t <= 1, then the last handle itself; so when t lands exactly on 1 the
  // end point appears twice. A vertexCount below 1 gives just the start and the end; the sum
  // stops when it can no longer grow (huge vertexCount). No handles: an empty list.
  static std::vector<Vec3> GetBeizerPointListOverThree(const std::vector<Vec3>& handlesPositions,
                                                        int32_t vertexCount);

  // de Casteljau's construction with t clamped to 0..1. One handle gives that handle; none gives
  // the origin.
  static Vec3 UnlimitBezierCurve(const std::vector<Vec3>& trans, float t);
};

}  // namespace tr
