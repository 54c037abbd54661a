#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/json.h"
#include "engine/process_instance.h"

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

// The one instance the SDK calls: a fresh `LocalRemoteSettings` unless a test sets another; null puts back a fresh one.
std::shared_ptr<IRemoteSettings> MakeLocalRemoteSettings();
using RemoteSettings = engine::StaticInstance<IRemoteSettings, &MakeLocalRemoteSettings>;

}  // namespace standin::remote_settings
