#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plix::platform {

// What the SDK tells the platform bridge about the app when it starts it.
struct AppProperties {
  std::string PlixSDKVersion = "0.0.0";
  int BuildNumber = 0;
  std::int64_t InstallTime = 0;  // Unix milliseconds
};

// Stamped on every backend analytics event the bridge creates.
struct PlixSessionProperties {
  std::int64_t GameSessionID = 0;
  bool IsOffline = false;
};

using SessionPropertyDelegate = std::function<PlixSessionProperties()>;

}  // namespace plix::platform
