#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/enum_names.h"
#include "engine/process_instance.h"

// The app analytics SDK as the publisher SDK's start-up calls it: the dependency check, the default
// app instance and user properties. Events come with the analytics module.
namespace standin::app_analytics {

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
