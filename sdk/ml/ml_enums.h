/*
 * Defines the states of level attempts and ads, their names, and the JSON codecs that store them
 * and the ad type as numbers.
 */
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/enum_names.h"
#include "engine/json.h"
#include "sdk/core/module_enums.h"

namespace plix::ml {

// The position is what gets stored, so the order is part of the stored format: Failed is 3, and a
// value inserted before it would change what an old 3 means. New values belong at the end.
enum class LevelState { NotStarted, Running, Success, Failed, Churned, Unknown };

enum class AdState {
  NotStarted,
  Requested,
  LoadingSuccessful,
  LoadingFailed,
  Expired,
  Triggered,
  Impression,
  FailedToWatched,
  Dismissed
};

// The records store these enumerations as their numbers, although they have names; a number that
// names no value makes the stored text unreadable.
template <class E>
struct StoredEnumCodec {
  static engine::json::Json Write(E value) { return static_cast<int>(value); }
  static bool Read(const engine::json::Json& json, E& out, std::string& error) {
    // The number goes into a local first, so `out` changes only when the whole read succeeds.
    int raw = 0;
    if (!engine::json::Codec<int>::Read(json, raw, error)) return false;
    if (!engine::IsDefined(static_cast<E>(raw))) {
      error = "no value " + std::to_string(raw);
      return false;
    }
    out = static_cast<E>(raw);
    return true;
  }
};

}  // namespace plix::ml

template <>
struct engine::EnumNames<plix::ml::LevelState> {
  // One name for each value, in the order of the enumeration; index 3 is Failed in both.
  static constexpr std::array<std::string_view, 6> names{"NotStarted", "Running", "Success",
                                                         "Failed",     "Churned", "Unknown"};
};

template <>
struct engine::EnumNames<plix::ml::AdState> {
  static constexpr std::array<std::string_view, 9> names{"NotStarted",    "Requested",       "LoadingSuccessful",
                                                         "LoadingFailed", "Expired",         "Triggered",
                                                         "Impression",    "FailedToWatched", "Dismissed"};
};

// These specialisations must be visible before the codec of one of these types is first used, so
// code that reads or writes them needs this header.
template <>
struct engine::json::Codec<plix::ml::LevelState> : plix::ml::StoredEnumCodec<plix::ml::LevelState> {};
template <>
struct engine::json::Codec<plix::ml::AdState> : plix::ml::StoredEnumCodec<plix::ml::AdState> {};
template <>
struct engine::json::Codec<plix::ml::AdType> : plix::ml::StoredEnumCodec<plix::ml::AdType> {};
