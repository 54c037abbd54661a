#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/enum_names.h"
#include "engine/process_instance.h"

// The app analytics SDK as the publisher SDK calls it: the dependency check, the default app instance
// and user properties at start-up; events, the user id and the crash reporter's user id afterwards.
namespace standin::app_analytics {

// The SDK's predefined event and parameter names.
namespace names {
inline constexpr std::string_view EventLevelStart = "level_start";
inline constexpr std::string_view EventLevelUp = "level_up";
inline constexpr std::string_view EventLevelEnd = "level_end";
inline constexpr std::string_view EventEarnVirtualCurrency = "earn_virtual_currency";
inline constexpr std::string_view ParameterLevel = "level";
inline constexpr std::string_view ParameterScore = "score";
inline constexpr std::string_view ParameterVirtualCurrencyName = "virtual_currency_name";
inline constexpr std::string_view ParameterQuantity = "quantity";
inline constexpr std::string_view ParameterSource = "source";
inline constexpr std::string_view ParameterAdPlatform = "ad_platform";
inline constexpr std::string_view ParameterAdSource = "ad_source";
inline constexpr std::string_view ParameterAdUnitName = "ad_unit_name";
inline constexpr std::string_view ParameterAdFormat = "ad_format";
inline constexpr std::string_view ParameterValue = "value";
inline constexpr std::string_view ParameterCurrency = "currency";
}  // namespace names

// One parameter of an event: a name with a text, 64-bit integer or double value.
struct Parameter {
  std::string name;
  std::variant<std::string, std::int64_t, double> value;

  bool operator==(const Parameter&) const = default;
};

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};

struct AppInstance {
  std::string Name;
};

class IAppAnalyticsSdk {
 public:
  virtual ~IAppAnalyticsSdk() = default;
  virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
  virtual AppInstance DefaultInstance() = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  // The crash reporter's own user id.
  virtual void SetCrashReporterUserId(const std::string& userId) = 0;
};

// The one instance the SDK calls: a fresh `LocalAppAnalyticsSdk` unless a test sets another; null puts back a fresh
// one.
std::shared_ptr<IAppAnalyticsSdk> MakeLocalAppAnalyticsSdk();
using AppAnalyticsSdk = engine::StaticInstance<IAppAnalyticsSdk, &MakeLocalAppAnalyticsSdk>;

}  // namespace standin::app_analytics

template <>
struct engine::EnumNames<standin::app_analytics::DependencyStatus> {
  static constexpr std::array<std::string_view, 8> names{
      "Available",           "UnavailableDisabled",   "UnavailableInvalid",
      "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdaterequired",
      "UnavailableUpdating", "UnavailableOther"};
};
