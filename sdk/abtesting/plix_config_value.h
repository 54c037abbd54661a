#pragma once

#include <cstdint>
#include <string>

#include "engine/result.h"

namespace plix::abtesting {

// One value of an override set, held as text and read as the type a getter asks for. Numbers are read
// invariantly, whatever the device's number format.
class PlixConfigValue {
 public:
  PlixConfigValue() = default;
  explicit PlixConfigValue(std::string stringValue) : _stringValue(std::move(stringValue)) {}

  const std::string& StringValue() const { return _stringValue; }
  // True for "1", "true", "t", "yes", "y", "on"; false for "0", "false", "f", "no", "n", "off" and the
  // empty text; any letter case. Other text is an error.
  engine::Result<bool> BooleanValue() const;
  engine::Result<double> DoubleValue() const;
  engine::Result<std::int64_t> LongValue() const;

 private:
  std::string _stringValue;
};

// A reading narrowed to the asked type. A whole number past the 32-bit range is an error: keeping only
// its low bits would turn it into another number altogether.
engine::Result<int> NarrowToInt(const engine::Result<std::int64_t>& reading);
engine::Result<float> NarrowToFloat(const engine::Result<double>& reading);

}  // namespace plix::abtesting
