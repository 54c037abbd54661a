#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers as text in the invariant culture: '.' as the decimal point, no group separators, whatever
// the process locale. Every stored value, event field and wire field goes through these.
namespace engine::invariant {

std::string ToString(std::int64_t value);
std::string ToString(std::uint64_t value);
inline std::string ToString(int value) { return ToString(static_cast<std::int64_t>(value)); }
inline std::string ToString(long long value) { return ToString(static_cast<std::int64_t>(value)); }
inline std::string ToString(unsigned value) { return ToString(static_cast<std::uint64_t>(value)); }

// Shortest text that reads back as the same value ("0.1", "1E+20" is never produced: large values are
// written in full, tiny ones with an exponent "1e-07").
std::string ToString(double value);
std::string ToString(float value);

// Fixed-point text with exactly `decimals` digits after the point (rounded half to even on the
// binary value, as printf does).
std::string ToFixed(double value, int decimals);

// "True" / "False", the way the platform writes booleans.
inline std::string_view ToString(bool value) { return value ? "True" : "False"; }

// Parsers accept surrounding ASCII white space and a leading '+' or '-'; anything else that is not part
// of the number makes them fail. Out-of-range values fail.
std::optional<std::int32_t> ParseInt(std::string_view text);
std::optional<std::int64_t> ParseInt64(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
std::optional<float> ParseFloat(std::string_view text);
// "true"/"false" in any letter case.
std::optional<bool> ParseBool(std::string_view text);

std::string_view Trim(std::string_view text);

}  // namespace engine::invariant
