/*
 * Loads the SDK's settings assets and derives the build code and the install time. The
 * configuration getters go through Cached, which takes an asset from one mutex-guarded cache or
 * loads it on a miss, while Init goes through Reload and replaces what is there. Callers share
 * ownership of a const asset, so one they already hold outlives a later replacement. The install
 * time bypasses this cache and lives in the preferences.
 */
#include "starlume_sdk/core/starlume_configs.h"

#include <algorithm>
#include <mutex>

#include <fmt/format.h>

#include "backend/sl/wavro_platform_client.h"
#include "engine/clock.h"
#include "engine/device.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/process_instance.h"
#include "engine/resources.h"
#include "starlume_sdk/core/sl_logger.h"

namespace starlume::core {
namespace {

// An empty pointer means that the asset was not loaded yet or that its last load failed; a getter
// treats both alike and loads. The mutex guards all three pointers.
struct Cache {
  std::mutex mutex;
  std::shared_ptr<const SLBaseConfig> _baseConfig;
  std::shared_ptr<const SLAndroidAppConfig> _androidAppConfig;
  std::shared_ptr<const SLIosAppConfig> _iosAppConfig;
};

// The process's one cache; tests put a fresh one in its place.
using CacheInstance = engine::StaticInstance<Cache, &engine::MakeShared<Cache, Cache>>;

template <class Config>
std::shared_ptr<const Config> LoadAsset() {
  auto loaded = engine::Resources::Load<Config>(Config::AssetPath);
  if (loaded) return *loaded;
  engine::Log::Error(
      fmt::format("[StarlumeSDK] The configuration asset {} cannot be loaded: {}", Config::AssetPath, loaded.error()));
  return nullptr;
}

// The cached asset, loaded first when there is none.
template <class Config>
std::shared_ptr<const Config> Cached(std::shared_ptr<const Config> Cache::*slot) {
  auto cache = CacheInstance::Get();
  {
    std::lock_guard lock(cache->mutex);
    if ((*cache).*slot) return (*cache).*slot;
  }
  // The load runs outside the lock, so two threads may both read the asset; the second check below
  // keeps whichever was stored first. After a failed load the slot stays empty and the next call
  // tries again.
  auto loaded = LoadAsset<Config>();
  std::lock_guard lock(cache->mutex);
  if (!((*cache).*slot)) (*cache).*slot = std::move(loaded);
  return (*cache).*slot;
}

// A failed load empties the slot instead of keeping the former asset, so the next getter call
// loads again.
template <class Config>
void Reload(std::shared_ptr<const Config> Cache::*slot) {
  auto loaded = LoadAsset<Config>();
  auto cache = CacheInstance::Get();
  std::lock_guard lock(cache->mutex);
  (*cache).*slot = std::move(loaded);
}

}  // namespace

void StarlumeConfigs::Init() {
  Reload(&Cache::_baseConfig);
  Reload(&Cache::_iosAppConfig);
  Reload(&Cache::_androidAppConfig);
}

std::shared_ptr<const SLBaseConfig> StarlumeConfigs::BaseConfig() { return Cached(&Cache::_baseConfig); }

std::shared_ptr<const SLAndroidAppConfig> StarlumeConfigs::AndroidAppConfig() {
  return Cached(&Cache::_androidAppConfig);
}

std::shared_ptr<const SLIosAppConfig> StarlumeConfigs::IosAppConfig() { return Cached(&Cache::_iosAppConfig); }

std::shared_ptr<const SLAppConfig> StarlumeConfigs::GetCurrentConfig() {
  if (engine::Application::platform() == engine::RuntimePlatform::Android) return AndroidAppConfig();
  return IosAppConfig();
}

std::int32_t StarlumeConfigs::GetBuildVersionCode() {
  auto config = BaseConfig();
  if (!config || !config->BuildNumber) {
    SLLogger::LogError(
        fmt::format("Could not fetch build number.Error:{}",
                    config ? "the base configuration has no BuildNumber" : "the base configuration is missing"));
    return 0;
  }
  // Works on a copy, since the cached asset is const; "2.10.3" becomes "2103" and gives 2103.
  auto digits = *config->BuildNumber;
  std::erase(digits, '.');
  if (auto code = engine::invariant::ParseInt(digits)) return *code;
  SLLogger::LogError("Could not parse build number");
  return 0;
}

std::int64_t StarlumeConfigs::GetInstallationTime() {
  const std::string key(InstallTimeKey);
  if (engine::Prefs::HasKey(key)) {
    auto stored = engine::Prefs::GetString(key);
    if (auto installTime = engine::invariant::ParseInt64(stored)) return *installTime;
    // Stamped again below: keeping the broken text would send -1 with every later login.
    // The stored text itself stays out of the log: it may be anything, of any length.
    SLLogger::LogError(fmt::format("\"{}\" can not be parsed. Exception: {}", key,
                                   "the stored text is not a whole number of milliseconds"));
  }
  auto now = backend::sl::WavroPlatformUtils::ToUnixTimeMilliseconds(backend::sl::WavroPlatformClient::ServerTime());
  engine::Prefs::SetString(key, engine::invariant::ToString(now));
  // Read back from the preferences, so that this call returns what later calls will parse; the
  // fresh stamp stands in if that text does not parse.
  auto installTime = engine::invariant::ParseInt64(engine::Prefs::GetString(key)).value_or(now);
  SLLogger::Log("Installation time is set to: " + engine::InvariantUtcText(engine::FromUnixMilliseconds(installTime)));
  return installTime;
}

void StarlumeConfigs::Reset() { CacheInstance::Reset(); }

}  // namespace starlume::core
