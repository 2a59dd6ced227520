// Rotation and vector maths behind Math.h.
#include "platform/core/Math.h"

namespace shackle {

// Returns `target` itself once it is within reach, so repeated steps arrive exactly instead of
// circling it. From (0,0,0) to (10,0,0) with a step of 3 gives (3,0,0). A negative step moves away
// from the target, and the epsilon test then keeps the division off a zero distance.
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
  Vector3 delta = target - current;
  float dist = delta.Length();
  if (dist <= maxDistance || dist < kEpsilon) return target;
  return current + delta / dist * maxDistance;
}

float Angle(Vector3 from, Vector3 to) {
  // The vectors need not be unit length, since the dot product is divided by both lengths. A zero
  // vector has no direction and reads as 0 degrees. The clamp matters because rounding can push
  // the ratio just past 1, where acos gives NaN.
  float denom = std::sqrt(from.LengthSquared() * to.LengthSquared());
  if (denom < 1e-15f) return 0.0f;
  return std::acos(Clamp(Dot(from, to) / denom, -1.0f, 1.0f)) * kRadToDeg;
}

float SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
  float angle = Angle(from, to);
  // The sign says which side of the plane through `from` and `axis` the turn goes: (1,0,0) to
  // (0,1,0) is +90 about (0,0,1) and -90 about (0,0,-1).
  return Dot(axis, Cross(from, to)) < 0 ? -angle : angle;
}

// Turns the direction and blends the length separately, so halfway between perpendicular vectors
// of lengths 1 and 3 lies a vector of length 2 at 45 degrees. Without a direction at either end it
// falls back to a straight blend.
Vector3 Slerp(Vector3 a, Vector3 b, float t) {
  t = Clamp01(t);
  float lenA = a.Length(), lenB = b.Length();
  if (lenA < kEpsilon || lenB < kEpsilon) return Lerp(a, b, t);
  Vector3 na = a / lenA, nb = b / lenB;
  float dot = Clamp(Dot(na, nb), -1.0f, 1.0f);
  float theta = std::acos(dot) * t;
  // The part of `nb` perpendicular to `na`. Normalized, it forms with `na` the two axes of the
  // plane in which the cosine and sine below turn.
  Vector3 rel = nb - na * dot;
  if (rel.LengthSquared() < 1e-10f) {
    // Parallel or opposite: pick any perpendicular axis to turn through.
    rel = std::fabs(na.x) < 0.9f ? Cross(na, Vector3::Right()) : Cross(na, Vector3::Up());
    // Equal directions need only the length blend. Opposite ones go on with the chosen
    // perpendicular and make a half turn through it.
    if (dot > 0) return na * LerpUnclamped(lenA, lenB, t);
  }
  rel = rel.Normalized();
  return (na * std::cos(theta) + rel * std::sin(theta)) * LerpUnclamped(lenA, lenB, t);
}

// Dividing by the squared length lets `n` have any length. A normal too short to define a plane
// leaves `v` unchanged.
Vector3 ProjectOnPlane(Vector3 v, Vector3 n) {
  float sq = n.LengthSquared();
  if (sq < 1e-12f) return v;
  return v - n * (Dot(v, n) / sq);
}

Vector3 ClampMagnitude(Vector3 v, float maxLength) {
  float len = v.Length();
  return len > maxLength ? v / len * maxLength : v;
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  Vector3 n = axis.Normalized();
  // A normalized axis has squared length near 1 and a zero one 0, so 0.5 separates the two with
  // room for rounding.
  if (n.LengthSquared() < 0.5f) return {};
  // Quaternions hold half the angle: 90 degrees about (0,1,0) becomes (0, 0.7071, 0, 0.7071).
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vector3 d) {
  // The rightmost factor acts first: roll about z, then pitch about x, then yaw about y.
  // EulerAngles() inverts exactly this order, so the two must change together.
  return AngleAxis(d.y, Vector3::Up()) * AngleAxis(d.x, Vector3::Right()) * AngleAxis(d.z, Vector3::Forward());
}

Quaternion Quaternion::Normalized() const {
  float len = std::sqrt(x * x + y * y + z * z + w * w);
  if (len < kEpsilon) return {};
  return {x / len, y / len, z / len, w / len};
}

// Expands q * v * conjugate(q) into two cross products. This holds only for a unit quaternion;
// nothing is normalized here.
Vector3 Quaternion::operator*(Vector3 v) const {
  Vector3 u{x, y, z};
  Vector3 t = Cross(u, v) * 2.0f;
  return v + t * w + Cross(u, t);
}

// Expects perpendicular unit vectors. In each branch `s` is four times the component found from
// the diagonal, and the branches pick one that is well away from zero, so the divisions stay
// accurate. A half turn about y has diagonal (-1, 1, -1): the trace is -1, the third branch gets s
// = 4, and y = 1.
static Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 fwd) {
  // Rotation matrix columns are right, up, forward.
  float m00 = right.x, m01 = up.x, m02 = fwd.x;
  float m10 = right.y, m11 = up.y, m12 = fwd.y;
  float m20 = right.z, m21 = up.z, m22 = fwd.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f.LengthSquared() < 0.5f) return {};
  Vector3 r = Cross(up, f);
  // A zero `up` also lands here, as its cross product vanishes too.
  if (r.LengthSquared() < 1e-10f) {
    // Looking straight along `up`: any right vector will do.
    r = Cross(std::fabs(f.z) < 0.9f ? Vector3::Forward() : Vector3::Right(), f);
  }
  r = r.Normalized();
  // `up` is only a hint: it is rebuilt at right angles to `f` and `r`, as FromBasis needs, while
  // `forward` is kept exactly.
  Vector3 u = Cross(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.Normalized(), b = to.Normalized();
  float d = Dot(a, b);
  if (d > 1.0f - 1e-6f) return {};
  // For opposite directions the cross product and 1 + d both vanish, so the general formula below
  // has nothing to normalize. A half turn about an axis perpendicular to `a` is used, with a
  // second candidate in case `a` lies along the first.
  if (d < -1.0f + 1e-6f) {
    Vector3 axis = Cross(Vector3::Right(), a);
    if (axis.LengthSquared() < 1e-6f) axis = Cross(Vector3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  Vector3 c = Cross(a, b);
  // The cross product has length sin(angle), and with 1 + cos(angle) it is a multiple of the
  // half-angle quaternion, so normalizing finishes the job without trigonometry. (1,0,0) to
  // (0,1,0) gives (0,0,1,1), then (0, 0, 0.7071, 0.7071).
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.Normalized();
}

// Brings an angle into 0 up to 360: fmod keeps the sign, so -90 becomes 270. The last test makes a
// tiny negative angle read 0 instead of almost 360.
static float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f - 1e-4f) r = 0.0f;
  return r;
}

Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler(): q = Ry * Rx * Rz, so the matrix element m12 = -sin(x).
  Quaternion q = Normalized();
  float sinX = 2.0f * (q.w * q.x - q.y * q.z);
  float ex, ey, ez;
  // Also keeps asin below within its domain when rounding takes the sine past 1.
  if (std::fabs(sinX) > 0.99999f) {
    // Gimbal lock: fold the roll into the yaw.
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * kRadToDeg;
    ez = 0.0f;
  } else {
    ex = std::asin(sinX) * kRadToDeg;
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * kRadToDeg;
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * kRadToDeg;
  }
  // Negative angles come back wrapped, so a pitch of -30 reads as 330.
  return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

float Angle(Quaternion a, Quaternion b) {
  // q and -q are the same rotation, so the sign is dropped and the result stays within 0 to 180.
  // The dot product is the cosine of half the angle, and the cutoff makes differences below about
  // 0.16 degrees read as 0.
  float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(std::min(d, 1.0f)) * kRadToDeg;
}

Quaternion Slerp(Quaternion a, Quaternion b, float t) {
  t = Clamp01(t);
  float d = Dot(a, b);
  // Negating `b` keeps its rotation but takes the shorter way round.
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // The sine of a small angle would be a poor divisor, so rotations within about 3.6 degrees use
  // the normalized blend, which is nearly the same there.
  if (d > 0.9995f) return Lerp(a, b, t);
  float theta = std::acos(d);
  float sa = std::sin((1 - t) * theta) / std::sin(theta), sb = std::sin(t * theta) / std::sin(theta);
  return Quaternion{a.x * sa + b.x * sb, a.y * sa + b.y * sb, a.z * sa + b.z * sb, a.w * sa + b.w * sb}.Normalized();
}

Quaternion Lerp(Quaternion a, Quaternion b, float t) {
  t = Clamp01(t);
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
      .Normalized();
}

Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  float angle = Angle(from, to);
  if (angle < 1e-4f) return to;
  // Turns by the allowed share of the angle: 30 of 90 degrees is t = 1/3. The cap stops it
  // overshooting `to`.
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

bool Near(Quaternion a, Quaternion b, float toleranceDegrees) { return Angle(a, b) <= toleranceDegrees; }

Matrix4 Matrix4::TRS(Vector3 p, Quaternion q, Vector3 s) {
  Matrix4 r;
  // Stored as m[column][row]: the first three columns are the scaled, rotated axes and the last is
  // the position, so a point is scaled, then rotated, then moved.
  Vector3 cx = q * Vector3{s.x, 0, 0}, cy = q * Vector3{0, s.y, 0}, cz = q * Vector3{0, 0, s.z};
  r.m[0][0] = cx.x; r.m[0][1] = cx.y; r.m[0][2] = cx.z; r.m[0][3] = 0;
  r.m[1][0] = cy.x; r.m[1][1] = cy.y; r.m[1][2] = cy.z; r.m[1][3] = 0;
  r.m[2][0] = cz.x; r.m[2][1] = cz.y; r.m[2][2] = cz.z; r.m[2][3] = 0;
  r.m[3][0] = p.x;  r.m[3][1] = p.y;  r.m[3][2] = p.z;  r.m[3][3] = 1;
  return r;
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
  Matrix4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      // With columns stored first, the product applies `o` first and this matrix second.
      for (int k = 0; k < 4; ++k) sum += m[k][row] * o.m[c][k];
      r.m[c][row] = sum;
    }
  return r;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
  float x = m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0];
  float y = m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1];
  float z = m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2];
  float w = m[0][3] * p.x + m[1][3] * p.y + m[2][3] * p.z + m[3][3];
  // An affine matrix leaves w at 1 and skips the divide; a projection needs it. A w near zero
  // returns the undivided point.
  if (std::fabs(w) > kEpsilon && w != 1.0f) return {x / w, y / w, z / w};
  return {x, y, z};
}

Vector3 Matrix4::MultiplyVector(Vector3 v) const {
  // Leaves out the translation column, so directions turn and scale but do not move.
  return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z, m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
          m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Matrix4 Matrix4::Inverse() const {
  // General 4x4 inverse by cofactors; a singular matrix gives the identity.
  const float* a = &m[0][0];
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Expands along the first four elements, reusing cofactors already computed.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4 r;
  // The cutoff is absolute: a uniform scale of 1e-7 has determinant 1e-21 and counts as singular.
  if (std::fabs(det) < 1e-20f) return r;
  float* out = &r.m[0][0];
  for (int i = 0; i < 16; ++i) out[i] = inv[i] / det;
  return r;
}

}  // namespace shackle
