#pragma once

#include <cstdint>
#include <string>

#include "sdk/abtesting/ab_testing_adapter.h"

namespace plix::abtesting {

// Answers from the engine's remote settings; never becomes ready and lists no keys.
class RemoteSettingsABTestingAdapter : public ABTestingAdapter {
 public:
  void Initialize() override {}
  void OnApplicationPause(bool /*pauseStatus*/) override {}
  int GetInt(const std::string& key, int defaultValue = 0) override;
  float GetFloat(const std::string& key, float defaultValue = 0) override;
  bool GetBool(const std::string& key, bool defaultValue = false) override;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") override;
  std::int64_t GetLong(const std::string& key, std::int64_t defaultValue = 0) override;
};

}  // namespace plix::abtesting
