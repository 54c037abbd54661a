#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/enum_names.h"
#include "engine/process_instance.h"

// The attribution SDK as the publisher SDK calls it: a configuration, start, pause and resume, events
// and ad-revenue reports; attribution data and conversion-value updates come back through callbacks.
namespace standin::attribution {

enum class Environment { Sandbox, Production };
enum class LogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

// The ad-revenue source that names the ad mediation SDK this system uses.
inline constexpr std::string_view AdRevenueSourceMediation = "ad_mediation_sdk";

// What the SDK knows of the install's attribution; `adid` is the SDK's device id.
struct AttributionData {
  std::string trackerName;
  std::string network;
  std::string campaign;
  std::string adid;
};

// The app secret that signs the SDK's requests.
struct AppSecret {
  std::int64_t secretId = 0;
  std::int64_t info1 = 0;
  std::int64_t info2 = 0;
  std::int64_t info3 = 0;
  std::int64_t info4 = 0;
};

struct Configuration {
  std::string appToken;
  Environment environment = Environment::Sandbox;
  std::optional<AppSecret> appSecret;
  LogLevel logLevel = LogLevel::Info;
  bool eventBuffering = false;
  bool sendInBackground = false;
  bool launchDeferredDeeplink = true;
  std::string urlStrategy;
  // The name of the object that receives the callbacks.
  std::string callbackReceiver;
  std::function<void()> sessionSuccess;
  std::function<void()> sessionFailure;
  std::function<void()> eventSuccess;
  std::function<void()> eventFailure;
  std::function<void(const AttributionData&)> attributionChanged;
  std::function<void(int conversionValue)> conversionValueUpdated;
};

struct Event {
  std::string token;
  std::optional<double> revenue;
  std::string currency;
  std::vector<std::pair<std::string, std::string>> callbackParameters;
};

struct AdRevenue {
  std::string source;
  double revenue = 0;
  std::string currency;
  std::string network;
  std::string adUnit;
  std::string placement;
};

class IAttributionSdk {
 public:
  virtual ~IAttributionSdk() = default;
  virtual void Start(Configuration configuration) = 0;
  virtual void OnPause() = 0;
  virtual void OnResume() = 0;
  virtual void TrackEvent(const Event& event) = 0;
  virtual void TrackAdRevenue(const AdRevenue& adRevenue) = 0;
};

// The one instance the SDK calls: a fresh `LocalAttributionSdk` unless a test sets another; null puts back a fresh
// one.
std::shared_ptr<IAttributionSdk> MakeLocalAttributionSdk();
using AttributionSdk = engine::StaticInstance<IAttributionSdk, &MakeLocalAttributionSdk>;

}  // namespace standin::attribution

template <>
struct engine::EnumNames<standin::attribution::Environment> {
  static constexpr std::array<std::string_view, 2> names{"Sandbox", "Production"};
};

template <>
struct engine::EnumNames<standin::attribution::LogLevel> {
  static constexpr std::array<std::string_view, 7> names{"Verbose", "Debug",  "Info",    "Warn",
                                                         "Error",   "Assert", "Suppress"};
};
