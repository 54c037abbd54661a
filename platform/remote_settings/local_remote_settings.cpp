/*
 * Serves the typed getters through one template that looks the key up in a cached JSON object. The
 * cache fills on the first lookup and stays until Values replaces it; passing none empties it.
 */
#include "platform/remote_settings/local_remote_settings.h"

#include "engine/log.h"

namespace standin::remote_settings {

template <class T>
T LocalRemoteSettings::Get(const std::string& key, T defaultValue) {
  std::lock_guard lock(mutex_);
  if (!values_) {
    auto file = ReadRemoteValuesFile();
    if (!file) engine::Log::Error("[Remote Settings] " + file.error());
    // Tests the result, then the optional inside it. A missing or broken file is cached as an
    // empty object, so the error is logged once and later lookups do not read the file again.
    values_ = file && *file ? **file : engine::json::Json::object();
  }
  auto it = values_->find(key);
  if (it == values_->end()) return defaultValue;
  T value{};
  std::string error;
  return engine::json::Read(*it, value, error) ? value : defaultValue;
}

int LocalRemoteSettings::GetInt(const std::string& key, int defaultValue) { return Get(key, defaultValue); }

float LocalRemoteSettings::GetFloat(const std::string& key, float defaultValue) { return Get(key, defaultValue); }

bool LocalRemoteSettings::GetBool(const std::string& key, bool defaultValue) { return Get(key, defaultValue); }

std::string LocalRemoteSettings::GetString(const std::string& key, const std::string& defaultValue) {
  return Get(key, defaultValue);
}

std::int64_t LocalRemoteSettings::GetLong(const std::string& key, std::int64_t defaultValue) {
  return Get(key, defaultValue);
}

void LocalRemoteSettings::Values(std::optional<engine::json::Json> values) {
  std::lock_guard lock(mutex_);
  values_ = std::move(values);
}

std::shared_ptr<IRemoteSettings> MakeLocalRemoteSettings() { return std::make_shared<LocalRemoteSettings>(); }

}  // namespace standin::remote_settings
