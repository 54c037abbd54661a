#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "platform/remote_settings/remote_settings.h"
#include "platform/stand_in.h"

namespace standin::remote_settings {

// Answers from the data folder's remote-values file, read on first use; a value of another JSON type
// than the getter's (or out of its range) gives the default too. A broken file gives an error line and
// no values.
class LocalRemoteSettings : public IRemoteSettings {
 public:
  int GetInt(const std::string& key, int defaultValue = 0) override;
  float GetFloat(const std::string& key, float defaultValue = 0) override;
  bool GetBool(const std::string& key, bool defaultValue = false) override;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") override;
  std::int64_t GetLong(const std::string& key, std::int64_t defaultValue = 0) override;

  // Test control: the values in place of the file's (none: read the file again on next use).
  void Values(std::optional<engine::json::Json> values);

 private:
  template <class T>
  T Get(const std::string& key, T defaultValue);

  std::mutex mutex_;
  std::optional<engine::json::Json> values_;
};

}  // namespace standin::remote_settings
