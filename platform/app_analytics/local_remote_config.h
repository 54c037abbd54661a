#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/app_analytics/remote_config.h"
#include "platform/stand_in.h"

namespace standin::app_analytics {

// Ends every task in a later frame (failing: unsuccessfully, changing nothing). A fetch reads the
// remote values from the data folder's remote-values file (none when it is absent; a broken file makes
// the fetch fail with an error line); activation makes the fetched values the active ones.
class LocalRemoteConfig : public IRemoteConfig, public std::enable_shared_from_this<LocalRemoteConfig> {
 public:
  void SetDefaultsAsync(ConfigDefaults defaults, TaskDone done) override;
  void FetchAsync(double cacheExpirationSeconds, TaskDone done) override;
  void ActivateAsync(TaskDone done) override;
  RemoteConfigValue GetValue(const std::string& key) override;
  std::vector<std::string> Keys() override;

  AnswerControl& answers() { return answers_; }
  const SentLog& sent() const { return sent_; }
  ConfigDefaults Defaults() const;
  // What the next fetches receive in place of the file's values (none: the file again).
  void ServerValues(std::optional<engine::json::Json> values);

 private:
  void End(TaskDone done, bool succeeded);
  engine::Result<std::map<std::string, std::string>> ReadServerValues() const;

  mutable std::mutex mutex_;
  AnswerControl answers_;
  SentLog sent_{"remote_config_sdk.jsonl"};
  ConfigDefaults defaults_;
  std::optional<engine::json::Json> serverValues_;
  std::optional<std::map<std::string, std::string>> fetched_;
  std::map<std::string, std::string> active_;
};

}  // namespace standin::app_analytics
