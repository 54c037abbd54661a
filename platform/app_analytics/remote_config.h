#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "platform/stand_in.h"

// The remote-configuration SDK that ships with the app analytics SDK: defaults, fetch and activation.
namespace platform::app_analytics {

// A default value keeps its type: boolean, float, 32-bit integer, text or 64-bit integer.
using ConfigValue = std::variant<bool, float, std::int32_t, std::string, std::int64_t>;
using ConfigDefaults = std::map<std::string, ConfigValue>;
// Called when a task ends, with whether it succeeded.
using TaskDone = std::function<void(bool succeeded)>;

class IRemoteConfig {
 public:
  virtual ~IRemoteConfig() = default;
  virtual void SetDefaultsAsync(ConfigDefaults defaults, TaskDone done) = 0;
  virtual void FetchAsync(double cacheExpirationSeconds, TaskDone done) = 0;
  virtual void ActivateAsync(TaskDone done) = 0;
};

// Ends every task in a later frame (failing: unsuccessfully); keeps the defaults it was given.
class LocalRemoteConfig : public IRemoteConfig, public std::enable_shared_from_this<LocalRemoteConfig> {
 public:
  void SetDefaultsAsync(ConfigDefaults defaults, TaskDone done) override;
  void FetchAsync(double cacheExpirationSeconds, TaskDone done) override;
  void ActivateAsync(TaskDone done) override;

  AnswerControl& answers() { return answers_; }
  const SentLog& sent() const { return sent_; }
  ConfigDefaults Defaults() const;

 private:
  void End(TaskDone done);

  mutable std::mutex mutex_;
  AnswerControl answers_;
  SentLog sent_{"remote_config_sdk.jsonl"};
  ConfigDefaults defaults_;
};

using RemoteConfig = Facade<IRemoteConfig, LocalRemoteConfig>;

}  // namespace platform::app_analytics
