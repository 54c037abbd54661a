/*
 * Keeps configuration values in three stages: defaults, values fetched but not yet active, and
 * active values. A fetch fills the middle stage, activation moves it into the active one, and
 * lookups read the active values first and the defaults second, so a fetched value stays invisible
 * until it is activated. The mutex guards these maps and the test's server values, and is never
 * held while a task's end is handed over. Tasks report their result through `End`.
 */
#include "platform/app_analytics/local_remote_config.h"

#include <set>

#include "engine/invariant.h"
#include "engine/log.h"

namespace standin::app_analytics {
namespace {

// Turns a typed default into text, so that defaults and remote values go through the same readings
// of `RemoteConfigValue`.
std::string DefaultText(const ConfigValue& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, bool>) {
          return v ? "true" : "false";
        } else if constexpr (std::is_same_v<V, std::string>) {
          return v;
        } else {
          return engine::invariant::ToString(v);
        }
      },
      value);
}

// A remote value as the service would hand it over: every value is text.
std::optional<std::string> RemoteText(const engine::json::Json& value) {
  // A null is left out of the fetched values, so the key falls back to its default.
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
  // Numbers, lists and objects become their JSON text: 12 gives "12" and [1,2] gives "[1,2]".
  return value.dump();
}

}  // namespace

void LocalRemoteConfig::SetDefaultsAsync(ConfigDefaults defaults, TaskDone done) {
  auto written = engine::json::Json::object();
  // The log entry has to be built here, because `defaults` is moved away below.
  for (auto& [key, value] : defaults) {
    std::visit([&written, &key](const auto& v) { written[key] = v; }, value);
  }
  {
    std::lock_guard lock(mutex_);
    defaults_ = std::move(defaults);
  }
  sent_.Append("setDefaults", {{"defaults", written}});
  End(std::move(done), !answers_.Fail());
}

void LocalRemoteConfig::FetchAsync(double cacheExpirationSeconds, TaskDone done) {
  sent_.Append("fetch", {{"cacheExpirationSeconds", cacheExpirationSeconds}});
  if (answers_.Fail()) {
    End(std::move(done), false);
    return;
  }
  auto values = ReadServerValues();
  if (!values) {
    engine::Log::Error("[Remote Config] The fetch failed: " + values.error());
    End(std::move(done), false);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // Replaces an earlier fetch that was never activated; the two are not merged.
    fetched_ = std::move(*values);
  }
  End(std::move(done), true);
}

void LocalRemoteConfig::ActivateAsync(TaskDone done) {
  sent_.Append("activate");
  if (answers_.Fail()) {
    End(std::move(done), false);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (fetched_) {
      // The whole active set is replaced, so a key that the new fetch lacks drops back to its
      // default. The reset is needed because a moved-from optional still counts as filled, and the
      // next activation would take the emptied map. Without a new fetch, activation succeeds and
      // changes nothing.
      active_ = std::move(*fetched_);
      fetched_.reset();
    }
  }
  End(std::move(done), true);
}

RemoteConfigValue LocalRemoteConfig::GetValue(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (auto it = active_.find(key); it != active_.end()) return {it->second, ValueSource::RemoteValue};
  if (auto it = defaults_.find(key); it != defaults_.end()) return {DefaultText(it->second), ValueSource::DefaultValue};
  return {};
}

std::vector<std::string> LocalRemoteConfig::Keys() {
  std::lock_guard lock(mutex_);
  // The set lists a key once even when it has both an active value and a default, and gives the
  // sorted order.
  std::set<std::string> keys;
  for (auto& [key, value] : active_) keys.insert(key);
  for (auto& [key, value] : defaults_) keys.insert(key);
  return {keys.begin(), keys.end()};
}

ConfigDefaults LocalRemoteConfig::Defaults() const {
  std::lock_guard lock(mutex_);
  return defaults_;
}

void LocalRemoteConfig::ServerValues(std::optional<engine::json::Json> values) {
  std::lock_guard lock(mutex_);
  serverValues_ = std::move(values);
}

engine::Result<std::map<std::string, std::string>> LocalRemoteConfig::ReadServerValues() const {
  std::optional<engine::json::Json> values;
  {
    std::lock_guard lock(mutex_);
    // Copied so that the lock is free again before the file is read.
    values = serverValues_;
  }
  if (!values) {
    auto file = ReadRemoteValuesFile();
    if (!file) return engine::Error{file.error()};
    values = std::move(*file);
  }
  std::map<std::string, std::string> texts;
  if (!values || !values->is_object()) return texts;
  for (auto it = values->begin(); it != values->end(); ++it) {
    if (auto text = RemoteText(it.value())) texts[it.key()] = std::move(*text);
  }
  return texts;
}

void LocalRemoteConfig::End(TaskDone done, bool succeeded) {
  // A task still waiting when this object is destroyed ends without calling `done`.
  answers_.Deliver([weak = weak_from_this(), done = std::move(done), succeeded] {
    if (weak.lock() && done) done(succeeded);
  });
}

std::shared_ptr<IRemoteConfig> MakeLocalRemoteConfig() { return std::make_shared<LocalRemoteConfig>(); }

}  // namespace standin::app_analytics
