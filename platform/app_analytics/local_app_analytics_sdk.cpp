#include "platform/app_analytics/local_app_analytics_sdk.h"

namespace standin::app_analytics {

void LocalAppAnalyticsSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  auto status = answers_.Fail() ? DependencyStatus::UnavailableOther : DependencyStatus::Available;
  sent_.Append("checkAndFixDependencies");
  answers_.Deliver([weak = weak_from_this(), done = std::move(done), status] {
    if (weak.lock() && done) done(status);
  });
}

AppInstance LocalAppAnalyticsSdk::DefaultInstance() { return AppInstance{"[DEFAULT]"}; }

void LocalAppAnalyticsSdk::SetUserProperty(const std::string& name, const std::string& value) {
  sent_.Append("setUserProperty", {{"name", name}, {"value", value}});
}

std::shared_ptr<IAppAnalyticsSdk> MakeLocalAppAnalyticsSdk() { return std::make_shared<LocalAppAnalyticsSdk>(); }

}  // namespace standin::app_analytics
