/*
 * Reads override text as a bool, a double or a 64-bit integer, and narrows such readings to int or
 * float. A failure travels as an Error with its message, so the fallback is the caller's choice,
 * and narrowing passes an earlier error's text on.
 */
#include "sdk/abtesting/plix_config_value.h"

#include <limits>
#include <regex>
#include <string>

#include "engine/invariant.h"

namespace plix::abtesting {
namespace {

const std::regex& TruePattern() {
  // Compiled once, on first use, and shared by later calls.
  static const std::regex pattern("^(1|true|t|yes|y|on)$", std::regex::icase);
  return pattern;
}

const std::regex& FalsePattern() {
  // The empty alternative after the last bar is what makes empty text read as false.
  static const std::regex pattern("^(0|false|f|no|n|off|)$", std::regex::icase);
  return pattern;
}

}  // namespace

engine::Result<bool> PlixConfigValue::BooleanValue() const {
  // The whole text must match and nothing is trimmed, so "true " with a trailing blank is an
  // error.
  if (std::regex_match(_stringValue, TruePattern())) return true;
  if (std::regex_match(_stringValue, FalsePattern())) return false;
  return engine::Error{"ConfigValue '" + _stringValue + "' is not a boolean value"};
}

engine::Result<double> PlixConfigValue::DoubleValue() const {
  if (auto value = engine::invariant::ParseDouble(_stringValue)) return *value;
  return engine::Error{"ConfigValue '" + _stringValue + "' is not a number"};
}

engine::Result<std::int64_t> PlixConfigValue::LongValue() const {
  if (auto value = engine::invariant::ParseInt64(_stringValue)) return *value;
  return engine::Error{"ConfigValue '" + _stringValue + "' is not a 64-bit integer"};
}

engine::Result<int> NarrowToInt(const engine::Result<std::int64_t>& reading) {
  if (!reading) return engine::Error{reading.error()};
  // Both limits are still accepted: 2147483647 passes, 2147483648 is an error.
  if (*reading < std::numeric_limits<int>::min() || *reading > std::numeric_limits<int>::max()) {
    return engine::Error{"the value " + std::to_string(*reading) + " is outside the 32-bit range"};
  }
  return static_cast<int>(*reading);
}

engine::Result<float> NarrowToFloat(const engine::Result<double>& reading) {
  if (!reading) return engine::Error{reading.error()};
  return static_cast<float>(*reading);
}

}  // namespace plix::abtesting
