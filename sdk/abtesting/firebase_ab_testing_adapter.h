#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sdk/abtesting/ab_testing_adapter.h"

namespace plix::core {
class SDKInitializationStep;
}

namespace plix::abtesting {

// Answers from the app analytics SDK's remote configuration, which the remote-configuration start-up
// step has given the declared defaults, fetched and activated. Ready once the A/B module's start-up
// step has reported. A value the provider lacks or that does not read as the asked type gives a
// warning and the caller's default.
class FirebaseABTestingAdapter : public ABTestingAdapter,
                                 public std::enable_shared_from_this<FirebaseABTestingAdapter> {
 public:
  ~FirebaseABTestingAdapter() override;

  void Initialize() override;
  void OnApplicationPause(bool pauseStatus) override;
  void OnApplicationQuit() override;
  int GetInt(const std::string& key, int defaultValue = 0) override;
  float GetFloat(const std::string& key, float defaultValue = 0) override;
  bool GetBool(const std::string& key, bool defaultValue = false) override;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") override;
  std::int64_t GetLong(const std::string& key, std::int64_t defaultValue = 0) override;
  // {"fetched": {key: text}, "default": {key: text}}, indented; every value is a JSON string.
  std::string GetKeysJSON() override;

 private:
  void OnStepInitialized();

  std::weak_ptr<core::SDKInitializationStep> step_;
};

}  // namespace plix::abtesting
