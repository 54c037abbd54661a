/*
 * Reads one configuration value's text as the type the caller asks for. Each reading first refuses
 * a value without a source, then converts the stored text anew, so one value can succeed as text
 * and fail as a number. Failures come back as errors that quote the text, never as a substitute
 * value.
 */
#include "platform/app_analytics/remote_config.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "engine/invariant.h"

namespace standin::app_analytics {
namespace {

constexpr std::string_view kNoValue = "the remote configuration has no value for this key";

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The parameter is an unsigned char because std::tolower is undefined for negative values other
  // than EOF, which a plain char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

}  // namespace

engine::Result<std::string> RemoteConfigValue::StringValue() const {
  if (source_ == ValueSource::StaticValue) return engine::Error{std::string(kNoValue)};
  return text_;
}

engine::Result<bool> RemoteConfigValue::BooleanValue() const {
  if (source_ == ValueSource::StaticValue) return engine::Error{std::string(kNoValue)};
  static const std::array<std::string_view, 6> trueWords{"1", "true", "t", "yes", "y", "on"};
  static const std::array<std::string_view, 7> falseWords{"0", "false", "f", "no", "n", "off", ""};
  // The whole text must match a word: "YES" becomes "yes" and reads as true, but " yes" with a
  // space matches neither list and is an error.
  auto lower = Lower(text_);
  if (std::find(trueWords.begin(), trueWords.end(), lower) != trueWords.end()) return true;
  if (std::find(falseWords.begin(), falseWords.end(), lower) != falseWords.end()) return false;
  return engine::Error{"ConfigValue '" + text_ + "' is not a boolean value"};
}

engine::Result<double> RemoteConfigValue::DoubleValue() const {
  if (source_ == ValueSource::StaticValue) return engine::Error{std::string(kNoValue)};
  if (auto number = engine::invariant::ParseDouble(text_)) return *number;
  return engine::Error{"ConfigValue '" + text_ + "' is not a number"};
}

engine::Result<std::int64_t> RemoteConfigValue::LongValue() const {
  if (source_ == ValueSource::StaticValue) return engine::Error{std::string(kNoValue)};
  if (auto number = engine::invariant::ParseInt64(text_)) return *number;
  return engine::Error{"ConfigValue '" + text_ + "' is not a 64-bit integer"};
}

}  // namespace standin::app_analytics
