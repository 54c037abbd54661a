#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/app_analytics/app_analytics_sdk.h"
#include "platform/stand_in.h"

namespace standin::app_analytics {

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

}  // namespace standin::app_analytics
