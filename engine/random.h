#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "engine/math.h"

namespace engine {

// The engine's global uniform random source, seedable for tests. Main thread only.
class Random {
 public:
  static void InitState(std::uint32_t seed);
  // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  static int Range(int minInclusive, int maxExclusive);
  // A float in [minInclusive, maxInclusive].
  static float Range(float minInclusive, float maxInclusive);
  // A float in [0, 1].
  static float value();
  // A uniform point inside the circle of radius 1.
  static Vector2 insideUnitCircle();
  static std::mt19937& Generator();
};

// Lower-case GUID text "xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx" (random, version 4). Safe from any thread.
class Guid {
 public:
  static std::string NewGuid();
};

}  // namespace engine
