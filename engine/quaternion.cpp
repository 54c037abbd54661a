/*
 * Builds rotations from an axis, Euler angles or a view direction, then blends, composes and
 * applies them or reads them back as angles. Euler() and eulerAngles() share the order y * x * z,
 * so a change to one needs the matching change in the other. Applying a rotation to a vector
 * assumes unit length.
 */
#include "engine/quaternion.h"

#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

Quaternion Normalize(Quaternion q) {
  float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (length < 1e-12f) return Quaternion::identity();
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

float Wrap360(float degrees) {
  float wrapped = std::fmod(degrees, 360.0f);
  // fmod keeps the sign of its input: -450 gives -90, which becomes 270 here.
  if (wrapped < 0) wrapped += 360.0f;
  // A value that rounds to 360 reads as 0.
  return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

Vector3 Normalized(Vector3 v) {
  float length = v.magnitude();
  if (length < 1e-5f) return Vector3::zero();
  return v * (1.0f / length);
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  auto unit = Normalized(axis);
  if (unit == Vector3::zero()) return identity();
  // The product with a vector applies the quaternion on both sides, hence half the angle: 90
  // degrees about y gives (0, 0.707, 0, 0.707).
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(Vector3 degrees) {
  // The rightmost factor acts first, so z turns before x and x before y.
  return AngleAxis(degrees.y, {0, 1, 0}) * AngleAxis(degrees.x, {1, 0, 0}) * AngleAxis(degrees.z, {0, 0, 1});
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
  auto f = Normalized(forward);
  if (f == Vector3::zero()) return identity();
  auto r = Normalized(Cross(upwards, f));
  if (r == Vector3::zero()) {
    // Up parallel to forward: any right-angle axis will do.
    r = Normalized(Cross(std::abs(f.y) < 0.99f ? Vector3{0, 1, 0} : Vector3{1, 0, 0}, f));
  }
  // Already of unit length, since f and r are perpendicular unit vectors.
  auto u = Cross(f, r);
  // The rotation matrix with columns r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch derives the largest component first and divides by it, which keeps s well away
  // from zero. Looking along -z with y up gives m00 = -1, m11 = 1, m22 = -1: the trace is -1, the
  // m11 branch gets s = 4, and q is (0, 1, 0, 0).
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return Normalize(q);
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Clamp01(t);
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping b when the dot product is negative picks the shorter
  // arc.
  if (dot < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return Normalize({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Vector3 Quaternion::eulerAngles() const {
  // Inverse of Euler(): the rotation matrix of y * x * z read back.
  float sinX = 2 * (w * x - y * z);
  // Rounding can push sinX just past 1, where asin would return NaN.
  float ex = std::abs(sinX) >= 1 ? std::copysign(90.0f, sinX) : std::asin(sinX) * kRadToDeg;
  float ey, ez;
  if (std::abs(sinX) < 0.9999f) {
    ey = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y)) * kRadToDeg;
    ez = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z)) * kRadToDeg;
  } else {
    // Looking straight up or down: the turn about z folds into the one about y.
    ey = std::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z)) * kRadToDeg;
    ez = 0;
  }
  return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Expands q * v * inverse(q) into two cross products; a q that is not of unit length would distort
// the result.
Vector3 operator*(Quaternion q, Vector3 v) {
  Vector3 u{q.x, q.y, q.z};
  auto t = Cross(u, v) * 2.0f;
  return v + t * q.w + Cross(u, t);
}

}  // namespace engine
