#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/json.h"

namespace starlume::core {

// The SDK's own settings: the developer's key for the platform (a secret, never logged), the build number
// as dotted text and the switch for the SDK's log output.
struct SLBaseConfig {
  static constexpr std::string_view AssetPath = "BaseConfig/BaseConfig";

  std::string DeveloperApiKey;
  std::optional<std::string> BuildNumber;
  bool VerboseLogs = false;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("DeveloperApiKey", &SLBaseConfig::DeveloperApiKey),
                           Field("BuildNumber", &SLBaseConfig::BuildNumber),
                           Field("VerboseLogs", &SLBaseConfig::VerboseLogs));
  }
};

// The application as registered with the platform, per platform. `SLApiKey` is the application's key for
// the SL service: a secret that only the login sends.
struct SLAppConfig {
  virtual ~SLAppConfig() = default;

  std::string Icon;
  std::string AppId;
  std::string Name;
  std::string SLApiKey;

  // The application's id on its platform (`AndroidId`, `IosId`).
  virtual const std::string& PlatformAppId() const = 0;
};

struct SLAndroidAppConfig : SLAppConfig {
  static constexpr std::string_view AssetPath = "AppConfigs/AndroidConfig";

  std::string AndroidId;

  const std::string& PlatformAppId() const override { return AndroidId; }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("Icon", &SLAndroidAppConfig::Icon), Field("AppId", &SLAndroidAppConfig::AppId),
                           Field("Name", &SLAndroidAppConfig::Name), Field("SLApiKey", &SLAndroidAppConfig::SLApiKey),
                           Field("AndroidId", &SLAndroidAppConfig::AndroidId));
  }
};

struct SLIosAppConfig : SLAppConfig {
  static constexpr std::string_view AssetPath = "AppConfigs/IosConfig";

  std::string IosId;

  const std::string& PlatformAppId() const override { return IosId; }

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("Icon", &SLIosAppConfig::Icon), Field("AppId", &SLIosAppConfig::AppId),
                           Field("Name", &SLIosAppConfig::Name), Field("SLApiKey", &SLIosAppConfig::SLApiKey),
                           Field("IosId", &SLIosAppConfig::IosId));
  }
};

// The SDK's three configuration assets, loaded by resource path and kept for the life of the process. A
// getter loads its asset on first use; an asset that is missing or malformed is logged with its path and
// the getter's result stays empty.
class StarlumeConfigs {
 public:
  static constexpr std::string_view InstallTimeKey = "sl_install_time";

  // Loads the base configuration, then the iOS and the Android application records, replacing the cached
  // ones.
  static void Init();

  static std::shared_ptr<const SLBaseConfig> BaseConfig();
  static std::shared_ptr<const SLAndroidAppConfig> AndroidAppConfig();
  static std::shared_ptr<const SLIosAppConfig> IosAppConfig();
  // The Android record on Android, otherwise the iOS one.
  static std::shared_ptr<const SLAppConfig> GetCurrentConfig();

  // The build number without its dots, as a number ("1.2.7" gives 127); 0 when it cannot be had.
  static std::int32_t GetBuildVersionCode();
  // When the SDK first ran on this installation, in Unix milliseconds: stamped with the SL client's server
  // time on the first call and stored under `InstallTimeKey`.
  static std::int64_t GetInstallationTime();

  // Forgets the cached assets (tests).
  static void Reset();
};

}  // namespace starlume::core
