#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/enum_names.h"
#include "engine/process_instance.h"
#include "platform/stand_in.h"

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

// Reports every dependency available in a later frame (failing: `UnavailableOther`).
class LocalAppAnalyticsSdk : public IAppAnalyticsSdk, public std::enable_shared_from_this<LocalAppAnalyticsSdk> {
 public:
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
  AppInstance DefaultInstance() override;
  void SetUserProperty(const std::string& name, const std::string& value) override;

  AnswerControl& answers() { return answers_; }
  const SentLog& sent() const { return sent_; }

 private:
  AnswerControl answers_;
  SentLog sent_{"app_analytics_sdk.jsonl"};
};

// The process's instance: a fresh `LocalAppAnalyticsSdk` unless a test sets another (null: a fresh one again).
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
