/*
 * Records analytics calls instead of sending them: reporting calls append an entry to the sent
 * log, and events and user ids are also kept in memory, where the getters return them as copies.
 * The log holds "set" in place of user ids and private parameters, while the memory keeps the real
 * values. The mutex guards only those in-memory fields and is released before the log is written.
 * The dependency check answers through `answers_`, not from within the call's own code.
 */
#include "platform/app_analytics/local_app_analytics_sdk.h"

#include <array>

namespace standin::app_analytics {
namespace {

using engine::json::Json;

constexpr std::array<std::string_view, 2> kPrivateParameters{"advertising_id", "session_id"};

bool IsPrivate(const std::string& name) {
  for (auto privateName : kPrivateParameters) {
    if (name == privateName) return true;
  }
  return false;
}

Json Written(const Parameter& parameter) {
  Json entry = Json::object();
  entry["name"] = parameter.name;
  // This test comes before the visit so that a private value never reaches the log. The type is
  // masked too: an integer `session_id` of 42 is written as type "text" with value "set".
  if (IsPrivate(parameter.name)) {
    entry["type"] = "text";
    entry["value"] = "set";
    return entry;
  }
  std::visit(
      [&entry](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        entry["type"] = std::is_same_v<T, std::string> ? "text" : std::is_same_v<T, double> ? "double" : "int";
        entry["value"] = value;
      },
      parameter.value);
  return entry;
}

}  // namespace

void LocalAppAnalyticsSdk::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
  auto status = answers_.Fail() ? DependencyStatus::UnavailableOther : DependencyStatus::Available;
  sent_.Append("checkAndFixDependencies");
  // The weak pointer keeps a waiting answer from prolonging the SDK's life; once the SDK is gone,
  // `done` is dropped uncalled. The object must be owned by a shared_ptr, or the pointer is empty
  // from the start.
  answers_.Deliver([weak = weak_from_this(), done = std::move(done), status] {
    if (weak.lock() && done) done(status);
  });
}

AppInstance LocalAppAnalyticsSdk::DefaultInstance() { return AppInstance{"[DEFAULT]"}; }

void LocalAppAnalyticsSdk::SetUserProperty(const std::string& name, const std::string& value) {
  sent_.Append("setUserProperty", {{"name", name}, {"value", value}});
}

void LocalAppAnalyticsSdk::LogEvent(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    // No parameter list at all, which readers of `Events` can tell from an event logged with an
    // empty list.
    events_.push_back(LoggedEvent{name, std::nullopt});
  }
  sent_.Append("logEvent", {{"name", name}});
}

void LocalAppAnalyticsSdk::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
  {
    std::lock_guard lock(mutex_);
    events_.push_back(LoggedEvent{name, parameters});
  }
  Json written = Json::array();
  for (const auto& parameter : parameters) written.push_back(Written(parameter));
  sent_.Append("logEvent", {{"name", name}, {"parameters", std::move(written)}});
}

void LocalAppAnalyticsSdk::SetUserId(const std::string& userId) {
  {
    std::lock_guard lock(mutex_);
    userId_ = userId;
  }
  sent_.Append("setUserId", {{"userId", "set"}});
}

void LocalAppAnalyticsSdk::SetCrashReporterUserId(const std::string& userId) {
  {
    std::lock_guard lock(mutex_);
    crashReporterUserId_ = userId;
  }
  sent_.Append("setCrashReporterUserId", {{"userId", "set"}});
}

std::vector<LocalAppAnalyticsSdk::LoggedEvent> LocalAppAnalyticsSdk::Events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::optional<std::string> LocalAppAnalyticsSdk::UserId() const {
  std::lock_guard lock(mutex_);
  return userId_;
}

std::optional<std::string> LocalAppAnalyticsSdk::CrashReporterUserId() const {
  std::lock_guard lock(mutex_);
  return crashReporterUserId_;
}

std::shared_ptr<IAppAnalyticsSdk> MakeLocalAppAnalyticsSdk() { return std::make_shared<LocalAppAnalyticsSdk>(); }

}  // namespace standin::app_analytics
