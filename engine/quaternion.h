#pragma once

#include "engine/math.h"

namespace engine {

inline float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(Vector3 a, Vector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
// The unit vector along `v`; zero for a (nearly) zero vector.
Vector3 Normalized(Vector3 v);

// A rotation. Euler angles are in degrees and turn about z, then x, then y, with y up and z forward, as
// the transform's Euler angles do.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  static Quaternion Euler(Vector3 degrees);
  static Quaternion Euler(float x, float y, float z) { return Euler(Vector3{x, y, z}); }
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // The rotation whose forward is `forward` and whose up is as close to `upwards` as it can be; none for
  // a zero forward.
  static Quaternion LookRotation(Vector3 forward, Vector3 upwards = {0, 1, 0});
  // The blend a + (b - a) t, taken the short way round and normalised; t clamped to 0..1.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }

  // Euler angles of the rotation, each in [0, 360).
  Vector3 eulerAngles() const;

  friend Quaternion operator*(Quaternion a, Quaternion b);
  friend Vector3 operator*(Quaternion q, Vector3 v);
  friend bool operator==(Quaternion, Quaternion) = default;
};

}  // namespace engine
