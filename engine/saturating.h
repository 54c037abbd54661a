#pragma once

#include <concepts>
#include <limits>
#include <type_traits>

// Integer arithmetic that stops at the type's limits instead of overflowing, for numbers that come from
// outside (stored records, remote values, replies): a sum or difference past the range reads as the
// range's end on that side.
namespace engine {

template <std::integral T>
constexpr T SaturatingAdd(T a, std::type_identity_t<T> b) {
  T sum{};
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
}

template <std::integral T>
constexpr T SaturatingSub(T a, std::type_identity_t<T> b) {
  T difference{};
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  if constexpr (std::is_signed_v<T>) {
    if (b < 0) return std::numeric_limits<T>::max();
  }
  return std::numeric_limits<T>::min();
}

template <std::integral T>
constexpr T SaturatingMul(T a, std::type_identity_t<T> b) {
  T product{};
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  if constexpr (std::is_signed_v<T>) {
    if ((a < 0) != (b < 0)) return std::numeric_limits<T>::min();
  }
  return std::numeric_limits<T>::max();
}

}  // namespace engine
