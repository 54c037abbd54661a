#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app_analytics/app_analytics_sdk.h"
#include "platform/stand_in.h"

namespace standin::app_analytics {

// Reports every dependency available in a later frame (failing: `UnavailableOther`). Events are written
// with their parameters and types; ids that must stay private (the user ids, an advertising or session
// id parameter) are written as "set".
class LocalAppAnalyticsSdk : public IAppAnalyticsSdk, public std::enable_shared_from_this<LocalAppAnalyticsSdk> {
 public:
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
  AppInstance DefaultInstance() override;
  void SetUserProperty(const std::string& name, const std::string& value) override;
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override;
  void SetUserId(const std::string& userId) override;
  void SetCrashReporterUserId(const std::string& userId) override;

  // Every event logged, with its parameters as given, in order.
  struct LoggedEvent {
    std::string name;
    std::optional<std::vector<Parameter>> parameters;
  };
  std::vector<LoggedEvent> Events() const;
  std::optional<std::string> UserId() const;
  std::optional<std::string> CrashReporterUserId() const;

  AnswerControl& answers() { return answers_; }
  const SentLog& sent() const { return sent_; }

 private:
  AnswerControl answers_;
  SentLog sent_{"app_analytics_sdk.jsonl"};
  mutable std::mutex mutex_;
  std::vector<LoggedEvent> events_;
  std::optional<std::string> userId_;
  std::optional<std::string> crashReporterUserId_;
};

}  // namespace standin::app_analytics
