/*
 * Converts a declared default to the other value types. T is known at compile time, so if
 * constexpr leaves a single branch in each conversion and the unsuitable ones are never compiled.
 * Text goes through the invariant helpers, and text that does not parse becomes zero or false
 * rather than an error. The explicit instantiations at the end emit the bodies that the header
 * only declares.
 */
#include "sdk/abtesting/ab_variant.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/invariant.h"
#include "sdk/core/plix_extensions.h"

namespace plix::abtesting {
namespace {

// Rounded up, held to the 32-bit range (not a number gives 0).
int CeilToInt(float value) {
  if (std::isnan(value)) return 0;
  // Widened first because 2147483647 has no exact float but does have an exact double, so both
  // limit checks compare true values and the last cast cannot overflow. 2.1 gives 3 and -2.7 gives
  // -2.
  double up = std::ceil(static_cast<double>(value));
  if (up >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (up <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(up);
}

template <class T, class U>
constexpr bool Is = std::is_same_v<T, U>;

}  // namespace

template <class T, ABVariantType V>
std::string ABVariant<T, V>::ToStringVariant() const {
  if constexpr (Is<T, bool>) {
    return std::string(engine::invariant::ToString(_defaultValue));
  } else if constexpr (Is<T, float>) {
    return core::PlixExtensions::ToInvariantFixedPointString(_defaultValue);
  } else if constexpr (Is<T, std::string>) {
    return _defaultValue;
  } else {
    return engine::invariant::ToString(_defaultValue);
  }
}

template <class T, ABVariantType V>
int ABVariant<T, V>::ToIntVariant() const {
  if constexpr (Is<T, bool>) {
    return _defaultValue ? 1 : -1;
  } else if constexpr (Is<T, float>) {
    return CeilToInt(_defaultValue);
  } else if constexpr (Is<T, std::int64_t>) {
    // The unsigned steps drop the high half: 4294967301 (2^32 + 5) becomes 5, and 2147483648
    // becomes -2147483648.
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(_defaultValue)));
  } else if constexpr (Is<T, std::string>) {
    return engine::invariant::ParseInt(_defaultValue).value_or(0);
  } else {
    return _defaultValue;
  }
}

template <class T, ABVariantType V>
bool ABVariant<T, V>::ToBooleanVariant() const {
  if constexpr (Is<T, bool>) {
    return _defaultValue;
  } else if constexpr (Is<T, std::string>) {
    return engine::invariant::ParseBool(_defaultValue).value_or(false);
  } else {
    // Any positive fraction counts, so 0.25f is true; not a number compares false.
    return _defaultValue > 0;
  }
}

template <class T, ABVariantType V>
float ABVariant<T, V>::ToFloatVariant() const {
  if constexpr (Is<T, bool>) {
    return _defaultValue ? 1.0f : -1.0f;
  } else if constexpr (Is<T, std::string>) {
    return engine::invariant::ParseFloat(_defaultValue).value_or(0.0f);
  } else {
    // Integers past 2^24 can lose their last digits: 16777217 becomes 16777216.
    return static_cast<float>(_defaultValue);
  }
}

template <class T, ABVariantType V>
std::int64_t ABVariant<T, V>::ToLongVariant() const {
  if constexpr (Is<T, bool>) {
    return _defaultValue ? 1 : -1;
  } else if constexpr (Is<T, float>) {
    // Held to 32 bits although the result is wider: 3e9f gives 2147483647.
    return CeilToInt(_defaultValue);
  } else if constexpr (Is<T, std::string>) {
    return engine::invariant::ParseInt64(_defaultValue).value_or(0);
  } else {
    return _defaultValue;
  }
}

// The header names the same instantiations as extern templates; a new value type needs its line
// here too, or its conversions do not link.
template class ABVariant<bool, ABVariantType::Bool>;
template class ABVariant<std::int32_t, ABVariantType::Integer>;
template class ABVariant<float, ABVariantType::Float>;
template class ABVariant<std::int64_t, ABVariantType::Long>;
template class ABVariant<std::string, ABVariantType::String>;

}  // namespace plix::abtesting
