/*
 * Converts numbers and booleans to and from text with std::to_chars and std::from_chars, which
 * ignore the process locale. The number parsers share one path: Trim removes outer white space,
 * StripPlus takes off a plus sign, and the conversion must then use up all remaining characters.
 * Text that fails gives an empty optional rather than a partial value.
 */
#include "engine/invariant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

namespace engine::invariant {
namespace {

// Unlike std::isspace, this does not depend on the locale and accepts negative char values.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Drops a leading '+' (from_chars does not take it) but keeps '-'.
std::string_view StripPlus(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // A second sign empties the text, which the callers reject; without this, "+-5" would lose its
    // plus and read as -5.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return {};
  }
  return text;
}

template <class T>
std::optional<T> ParseIntegral(std::string_view text) {
  text = StripPlus(Trim(text));
  if (text.empty()) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: from_chars stops without an error at the first character it cannot use,
  // so "12x" gives 12 with the end short of the text.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

template <class T>
std::optional<T> ParseFloating(std::string_view text) {
  text = StripPlus(Trim(text));
  if (text.empty()) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

template <class T>
std::string ShortestFloating(T value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[64];
  // Values with a magnitude from 1e-5 up are written without an exponent, the way a person reads them.
  auto magnitude = std::fabs(value);
  // Zero is kept out of the exponent form, so it gives "0" and not "0e+00". The bound is cast to T
  // so that 1e-5f equals it and gives "0.00001", while 1e-7 gives "1e-07".
  auto format =
      (magnitude != 0 && magnitude < static_cast<T>(1e-5)) ? std::chars_format::scientific : std::chars_format::fixed;
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  if (ec != std::errc{}) return "0";
  return std::string(buffer, end);
}

}  // namespace

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::string ToString(std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run out
  // of room.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string(buffer, end);
}

std::string ToString(std::uint64_t value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string(buffer, end);
}

std::string ToString(double value) { return ShortestFloating(value); }
std::string ToString(float value) { return ShortestFloating(value); }

std::string ToFixed(double value, int decimals) {
  if (!std::isfinite(value)) return ToString(value);
  if (decimals < 0) decimals = 0;
  char buffer[512];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec != std::errc{}) return ToString(value);
  return std::string(buffer, end);
}

std::optional<std::int32_t> ParseInt(std::string_view text) { return ParseIntegral<std::int32_t>(text); }
std::optional<std::int64_t> ParseInt64(std::string_view text) { return ParseIntegral<std::int64_t>(text); }
std::optional<double> ParseDouble(std::string_view text) { return ParseFloating<double>(text); }
std::optional<float> ParseFloat(std::string_view text) { return ParseFloating<float>(text); }

std::optional<bool> ParseBool(std::string_view text) {
  text = Trim(text);
  auto equals = [text](std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
      char c = text[i];
      // Only the input is folded, so the words passed in must be lower case: "TRUE" matches
      // "true", while "1" matches neither word.
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[i]) return false;
    }
    return true;
  };
  if (equals("true")) return true;
  if (equals("false")) return false;
  return std::nullopt;
}

}  // namespace engine::invariant
