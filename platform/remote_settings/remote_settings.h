#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "engine/json.h"
#include "engine/process_instance.h"
#include "platform/stand_in.h"

// The engine's remote settings: typed remote values by key, each getter answering its default for a
// key it does not know.
namespace standin::remote_settings {

class IRemoteSettings {
 public:
  virtual ~IRemoteSettings() = default;
  virtual int GetInt(const std::string& key, int defaultValue = 0) = 0;
  virtual float GetFloat(const std::string& key, float defaultValue = 0) = 0;
  virtual bool GetBool(const std::string& key, bool defaultValue = false) = 0;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") = 0;
  virtual std::int64_t GetLong(const std::string& key, std::int64_t defaultValue = 0) = 0;
};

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

// The process's instance: a fresh `LocalRemoteSettings` unless a test sets another (null: a fresh one again).
std::shared_ptr<IRemoteSettings> MakeLocalRemoteSettings();
using RemoteSettings = engine::StaticInstance<IRemoteSettings, &MakeLocalRemoteSettings>;

}  // namespace standin::remote_settings
