/*
 * Small value types for vectors and colors, with free functions for interpolation, clamping,
 * tolerant comparison and wrapping. The types are plain aggregates passed by value and share no
 * state. Their `==` compares components exactly, so computed floats are better compared with
 * `Approximately`.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

struct Vector2 {
  float x = 0, y = 0;
  friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vector2, Vector2) = default;
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  friend bool operator==(Vector3, Vector3) = default;
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Vector2Int {
  int x = 0, y = 0;
  friend bool operator==(Vector2Int, Vector2Int) = default;
};

struct Vector3Int {
  int x = 0, y = 0, z = 0;
  friend bool operator==(Vector3Int, Vector3Int) = default;
};

// Defaults to all ones, unlike the vectors, which default to zero.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color, Color) = default;
};

// `t` is not clamped: Lerp(2, 6, 1.5) gives 8, past the end. Pass `t` through `Clamp01` to stay
// between the ends.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline Vector3 Lerp(Vector3 a, Vector3 b, float t) { return {Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t)}; }
inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Whether two floats are equal within a small relative tolerance (and an absolute one near zero).
inline bool Approximately(float a, float b) {
  // Around 1000 the tolerance is about 0.001. Near zero the fixed term, about 9.5e-7, takes over.
  return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), 1.1920929e-7f * 8);
}
// The remainder of value / divisor in [0, divisor), for a positive divisor.
inline int Modulo(int value, int divisor) {
  // `%` takes the sign of the value: -1 % 5 is -1, which becomes 4.
  int at = value % divisor;
  return at < 0 ? at + divisor : at;
}

}  // namespace engine
