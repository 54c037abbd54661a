/*
 * Forwards the typed getters to the engine's remote settings, passing the key and the caller's
 * default along. Nothing is cached, converted or logged here, and the settings object is asked for
 * again on each call, so both the answer and the fallback are decided by RemoteSettings.
 */
#include "sdk/abtesting/remote_settings_ab_testing_adapter.h"

#include "platform/remote_settings/remote_settings.h"

namespace plix::abtesting {

using standin::remote_settings::RemoteSettings;

int RemoteSettingsABTestingAdapter::GetInt(const std::string& key, int defaultValue) {
  return RemoteSettings::Get()->GetInt(key, defaultValue);
}

float RemoteSettingsABTestingAdapter::GetFloat(const std::string& key, float defaultValue) {
  return RemoteSettings::Get()->GetFloat(key, defaultValue);
}

bool RemoteSettingsABTestingAdapter::GetBool(const std::string& key, bool defaultValue) {
  return RemoteSettings::Get()->GetBool(key, defaultValue);
}

std::string RemoteSettingsABTestingAdapter::GetString(const std::string& key, const std::string& defaultValue) {
  return RemoteSettings::Get()->GetString(key, defaultValue);
}

std::int64_t RemoteSettingsABTestingAdapter::GetLong(const std::string& key, std::int64_t defaultValue) {
  return RemoteSettings::Get()->GetLong(key, defaultValue);
}

}  // namespace plix::abtesting
