#include "platform/app_analytics/remote_config.h"

namespace platform::app_analytics {

void LocalRemoteConfig::SetDefaultsAsync(ConfigDefaults defaults, TaskDone done) {
  auto written = engine::json::Json::object();
  for (auto& [key, value] : defaults) {
    std::visit([&written, &key](const auto& v) { written[key] = v; }, value);
  }
  {
    std::lock_guard lock(mutex_);
    defaults_ = std::move(defaults);
  }
  sent_.Append("setDefaults", {{"defaults", written}});
  End(std::move(done));
}

void LocalRemoteConfig::FetchAsync(double cacheExpirationSeconds, TaskDone done) {
  sent_.Append("fetch", {{"cacheExpirationSeconds", cacheExpirationSeconds}});
  End(std::move(done));
}

void LocalRemoteConfig::ActivateAsync(TaskDone done) {
  sent_.Append("activate");
  End(std::move(done));
}

ConfigDefaults LocalRemoteConfig::Defaults() const {
  std::lock_guard lock(mutex_);
  return defaults_;
}

void LocalRemoteConfig::End(TaskDone done) {
  bool succeeded = !answers_.Fail();
  answers_.Deliver([weak = weak_from_this(), done = std::move(done), succeeded] {
    if (weak.lock() && done) done(succeeded);
  });
}

}  // namespace platform::app_analytics
