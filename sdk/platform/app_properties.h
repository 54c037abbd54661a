#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/json.h"

namespace plix::platform {

// What the SDK tells the platform bridge about the app when it starts it.
struct AppProperties {
  std::string PlixSDKVersion;
  int BuildNumber = 0;
  std::int64_t InstallTime = 0;  // Unix milliseconds
};

// Stamped on every backend analytics event the bridge creates.
struct PlixSessionProperties {
  std::int64_t GameSessionID = 0;
  bool IsOffline = false;
};

using SessionPropertyDelegate = std::function<PlixSessionProperties()>;

// The stored login record.
struct UserLoginData {
  std::string AuthToken;
  std::string PlixUserId;
  std::string DeviceToken;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("AuthToken", &UserLoginData::AuthToken), Field("PlixUserId", &UserLoginData::PlixUserId),
                           Field("DeviceToken", &UserLoginData::DeviceToken));
  }
};

// The bridge's settings asset; its fields come with the bridge.
struct DereRazureduSettings;

}  // namespace plix::platform
