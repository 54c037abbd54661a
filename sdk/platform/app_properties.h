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

// The stored consent record: the player's decision, whether the SDK's consent popup was accepted, and
// the app-tracking permission state.
struct UserConsentData {
  bool AdConsent = false;
  bool AnalyticsConsent = false;
  bool ConsentApplicabilityCollected = false;
  bool ConsentApplicabilityResponseReceived = false;
  bool ATTPermittedForPlix = false;
  bool ATTPermittedForIOS = false;
  bool NativeATTPopUpResponded = false;
  int ATTStatus = 0;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("AdConsent", &UserConsentData::AdConsent),
                           Field("AnalyticsConsent", &UserConsentData::AnalyticsConsent),
                           Field("ConsentApplicabilityCollected", &UserConsentData::ConsentApplicabilityCollected),
                           Field("ConsentApplicabilityResponseReceived",
                                 &UserConsentData::ConsentApplicabilityResponseReceived),
                           Field("ATTPermittedForPlix", &UserConsentData::ATTPermittedForPlix),
                           Field("ATTPermittedForIOS", &UserConsentData::ATTPermittedForIOS),
                           Field("NativeATTPopUpResponded", &UserConsentData::NativeATTPopUpResponded),
                           Field("ATTStatus", &UserConsentData::ATTStatus));
  }
};

// The bridge's settings asset; its fields come with the bridge.
struct DereRazureduSettings;

}  // namespace plix::platform
