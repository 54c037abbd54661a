#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/clock.h"
#include "engine/invariant.h"
#include "engine/math.h"
#include "engine/random.h"
#include "engine/world.h"

namespace game {

// The game's small helpers: random picks on the engine's random source, list, text and time helpers,
// object helpers and component-wise vector rounding.
class ExtensionsMethods {
 public:
  // An element at a uniform index; the element type's empty value for an empty list.
  template <class T>
  static T GetRandom(const std::vector<T>& list) {
    if (list.empty()) return T{};
    return list[static_cast<std::size_t>(GetRandomIndex(list))];
  }

  // A uniform index; -1 for an empty list.
  template <class T>
  static int GetRandomIndex(const std::vector<T>& list) {
    if (list.empty()) return -1;
    return engine::Random::Range(0, static_cast<int>(list.size()));
  }

  // A uniform index other than `exclusion`; -1 for an empty list.
  template <class T>
  static int GetRandomIndexWithout(const std::vector<T>& list, int exclusion) {
    if (list.empty()) return -1;
    return RandomRangeWithout(0, static_cast<int>(list.size()), exclusion);
  }

  // A uniform int of [min, max) other than `exclusion`. When the range holds nothing but the exclusion,
  // that value; for an empty range, min.
  static int RandomRangeWithout(int min, int max, int exclusion);
  // True with the given probability (clamped to 0..1).
  static bool RandomBool(float probability);
  // +1 with the given probability, else -1.
  static int RandomSign(float probability);

  // Fisher-Yates in place, on a new generator seeded from the clock.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    std::mt19937 generator(static_cast<std::uint32_t>(engine::Clock::UtcNowUnixMilliseconds()));
    for (std::size_t n = list.size(); n > 1; --n) {
      std::uniform_int_distribution<std::size_t> pick(0, n - 1);
      std::swap(list[pick(generator)], list[n - 1]);
    }
  }

  template <class T>
  static void Populate(std::vector<T>& array, const T& value) {
    for (auto& element : array) element = value;
  }

  // "[ 1, 2, 3 ]".
  template <class T>
  static std::string Print(const std::vector<T>& list) {
    std::string text = "[ ";
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i > 0) text += ", ";
      text += ToText(list[i]);
    }
    return text + " ]";
  }

  // Whole seconds since the start of the calendar (1 January of year 1).
  static std::int64_t InSeconds(engine::UtcTime time);
  // "1:2:03:04" for 1 day 2 h 3 min 4 s, "5:07" for 5 min 7 s: the figures from the largest non-zero
  // unit (at least minutes), minutes and seconds after the first with two digits.
  static std::string FormatedDateTime(std::chrono::milliseconds span, std::string_view spliter);
  // `source` without the first occurrence of `remove`.
  static std::string Remove(std::string_view source, std::string_view remove);
  // The first letter and every letter after a space in upper case.
  static std::string UppercaseWords(std::string_view value);
  // `format` with {0} = number and {1} = the Slavic plural form of the number.
  static std::string DeclOfNum(int number, const std::string& title1, const std::string& title2,
                               const std::string& title5, const std::string& format);

  // Re-parents, then zeroes the local position and rotation.
  static void SetToParent(engine::Transform& transform, engine::Transform* parent);
  static engine::Color WithAlpha(engine::Color color, float alpha);
  static void SetActive(engine::GameObject* object);
  static void SetInactive(engine::GameObject* object);
  static void SetActive(engine::Component* component);
  static void SetInactive(engine::Component* component);
  static void DestroyAllChild(engine::Transform& transform);
  static int GetParentsCount(const engine::Transform& transform);

  static engine::Vector2 Abs(engine::Vector2 v);
  static engine::Vector3 Abs(engine::Vector3 v);
  static engine::Vector2Int FloorToInt(engine::Vector2 v);
  static engine::Vector3Int FloorToInt(engine::Vector3 v);
  static engine::Vector2Int CeilToInt(engine::Vector2 v);
  static engine::Vector3Int CeilToInt(engine::Vector3 v);
  // Halves round to the even neighbour.
  static engine::Vector2Int RoundToInt(engine::Vector2 v);
  static engine::Vector3Int RoundToInt(engine::Vector3 v);

 private:
  template <class T>
  static std::string ToText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      return std::string(engine::invariant::ToString(value));
    } else if constexpr (std::is_arithmetic_v<T>) {
      return engine::invariant::ToString(value);
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      return std::string(std::string_view(value));
    } else {
      return fmt::format("{}", value);
    }
  }
};

}  // namespace game
