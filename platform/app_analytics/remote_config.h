#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/enum_names.h"
#include "engine/json.h"
#include "engine/process_instance.h"
#include "engine/result.h"

// The remote-configuration SDK that ships with the app analytics SDK: defaults, fetch, activation and
// the active values with their source.
namespace standin::app_analytics {

// A default value keeps its type: boolean, float, 32-bit integer, text or 64-bit integer.
using ConfigValue = std::variant<bool, float, std::int32_t, std::string, std::int64_t>;
using ConfigDefaults = std::map<std::string, ConfigValue>;
// Called when a task ends, with whether it succeeded.
using TaskDone = std::function<void(bool succeeded)>;

// Where a value came from: none (the key is unknown), the activated remote values, or the defaults.
enum class ValueSource { StaticValue, RemoteValue, DefaultValue };

// One key's value as text, read as the type the caller asks for; every reading can fail.
class RemoteConfigValue {
 public:
  RemoteConfigValue() = default;
  RemoteConfigValue(std::string text, ValueSource source) : text_(std::move(text)), source_(source) {}

  ValueSource Source() const { return source_; }
  engine::Result<std::string> StringValue() const;
  // "1", "true", "t", "yes", "y", "on" and "0", "false", "f", "no", "n", "off", "" in any letter case.
  engine::Result<bool> BooleanValue() const;
  engine::Result<double> DoubleValue() const;
  engine::Result<std::int64_t> LongValue() const;

 private:
  std::string text_;
  ValueSource source_ = ValueSource::StaticValue;
};

class IRemoteConfig {
 public:
  virtual ~IRemoteConfig() = default;
  virtual void SetDefaultsAsync(ConfigDefaults defaults, TaskDone done) = 0;
  virtual void FetchAsync(double cacheExpirationSeconds, TaskDone done) = 0;
  virtual void ActivateAsync(TaskDone done) = 0;
  // The activated remote value, else the default, else a value without a source.
  virtual RemoteConfigValue GetValue(const std::string& key) = 0;
  // Every key with an activated value or a default, in sorted order.
  virtual std::vector<std::string> Keys() = 0;
};

// The one instance the SDK calls: a fresh `LocalRemoteConfig` unless a test sets another; null puts back a fresh one.
std::shared_ptr<IRemoteConfig> MakeLocalRemoteConfig();
using RemoteConfig = engine::StaticInstance<IRemoteConfig, &MakeLocalRemoteConfig>;

}  // namespace standin::app_analytics

template <>
struct engine::EnumNames<standin::app_analytics::ValueSource> {
  static constexpr std::array<std::string_view, 3> names{"StaticValue", "RemoteValue", "DefaultValue"};
};
