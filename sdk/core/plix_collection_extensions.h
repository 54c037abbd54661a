#pragma once

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace plix::core {

// List helpers of the SDK. The shuffle's generator is shared and unlocked: main thread only.
class PlixCollectionExtensions {
 public:
  // A new list with the same elements in the same order.
  template <class T>
  static std::vector<T> Clone(const std::vector<T>& list) {
    return list;
  }

  template <class T>
  static bool Contains(const std::vector<T>& list, const T& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
  }

  // Whether the list holds every one of `items` (true for none).
  template <class T>
  static bool Contains(const std::vector<T>& list, const std::vector<T>& items) {
    return std::all_of(items.begin(), items.end(), [&list](const T& item) { return Contains(list, item); });
  }

  // The first index of `item`, or -1.
  template <class T>
  static int IndexOf(const std::vector<T>& array, const T& item) {
    auto it = std::find(array.begin(), array.end(), item);
    return it == array.end() ? -1 : static_cast<int>(it - array.begin());
  }

  template <class T>
  static void Shuffle(std::vector<T>& list) {
    auto n = list.size();
    while (n > 1) {
      std::uniform_int_distribution<std::size_t> draw(0, n - 1);
      auto k = draw(Rng());
      --n;
      std::swap(list[k], list[n]);
    }
  }

  // Seeded once, when first used, from the platform's random source.
  static std::mt19937& Rng() {
    static std::mt19937 rng(std::random_device{}());
    return rng;
  }
};

}  // namespace plix::core
