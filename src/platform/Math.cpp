/*
 * Builds a node's matrix from its layout and undoes it again. Node composes the TRS results down
 * the tree into world matrices, and inverts those to take world points back into local space.
 */
#include "platform/Math.h"

namespace tr {

Affine Affine::Inverse() const {
  const auto& a = m;
  float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
              a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  Affine r;
  // The isfinite test is needed for NaN, which passes the first comparison. Tiny scales count as
  // singular too: 0.00005 on all three axes gives 1.25e-13.
  if (std::fabs(det) < 1e-12f || !std::isfinite(det)) return r;
  float inv = 1.0f / det;
  // Cofactors over the determinant, transposed: row and column swap places.
  r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * inv;
  r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
  r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
  r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * inv;
  r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
  r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
  r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * inv;
  r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
  r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
  // Solving p' = M * p + t for p gives -(inverse M) * t: with scale 2 and t.x 10, this is -5, so
  // 14 maps back to 2.
  Vec3 nt = {-(r.m[0][0] * t.x + r.m[0][1] * t.y + r.m[0][2] * t.z),
             -(r.m[1][0] * t.x + r.m[1][1] * t.y + r.m[1][2] * t.z),
             -(r.m[2][0] * t.x + r.m[2][1] * t.y + r.m[2][2] * t.z)};
  r.t = nt;
  return r;
}

Affine Affine::TRS(Vec3 tr, Vec3 e, Vec3 s) {
  constexpr float kDeg = 3.14159265358979f / 180.0f;
  // Most nodes are not turned: cos 0 is 1 and sin(+-0) is +-0 exactly, without the calls.
  auto turn = [](float degrees, float& c, float& s) {
    const float r = degrees * kDeg;
    if (degrees == 0) {
      c = 1;
      s = r;
    } else {
      c = std::cos(r);
      s = std::sin(r);
    }
  };
  float cx, sx, cy, sy, cz, sz;
  turn(e.x, cx, sx);
  turn(e.y, cy, sy);
  turn(e.z, cz, sz);
  // R = Ry * Rx * Rz (roll about z first, then pitch about x, then yaw about y).
  float R[3][3] = {{cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx},
                   {cx * sz, cx * cz, -sx},
                   {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx}};
  Affine a;
  for (int i = 0; i < 3; ++i) {
    // Scaling columns, not rows, applies scale before rotation: z 90 with s.x 2 sends (1, 0, 0) to
    // about (0, 2, 0).
    a.m[i][0] = R[i][0] * s.x;
    a.m[i][1] = R[i][1] * s.y;
    a.m[i][2] = R[i][2] * s.z;
  }
  a.t = tr;
  return a;
}

}  // namespace tr
