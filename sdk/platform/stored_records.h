#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/prefs.h"

namespace plix::platform {

// The backend credentials of the last login.
struct UserLoginData {
  static constexpr std::string_view TypeName = "UserLoginData";

  std::string AuthToken;
  std::string PlixUserID;
  std::string DeviceToken;

  UserLoginData() = default;
  UserLoginData(std::string authToken, std::string plixUserId, std::string deviceToken)
      : AuthToken(std::move(authToken)), PlixUserID(std::move(plixUserId)), DeviceToken(std::move(deviceToken)) {}

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(Field("_authToken", &UserLoginData::AuthToken),
                           Field("_plixUserId", &UserLoginData::PlixUserID),
                           Field("_deviceToken", &UserLoginData::DeviceToken));
  }
};

// The player's consents and the state of the consent and tracking prompts.
struct UserConsentData {
  static constexpr std::string_view TypeName = "UserConsentData";

  bool AdConsent = false;
  bool AnalyticsConsent = false;
  bool ConsentApplicabilityCollected = false;
  bool ConsentApplicabilityResponseReceived = false;
  bool ATTPermittedForPlix = false;
  bool ATTPermittedForIOS = false;
  bool NativeATTPopUpResponded = false;
  // The operating system's tracking status; -1 while unknown.
  int ATTStatus = -1;

  static constexpr auto JsonFields() {
    using engine::json::Field;
    return std::make_tuple(
        Field("_adConsent", &UserConsentData::AdConsent),
        Field("_analyticsConsent", &UserConsentData::AnalyticsConsent),
        Field("_consentApplicabilityCollected", &UserConsentData::ConsentApplicabilityCollected),
        Field("_consentApplicabilityResponseReceived", &UserConsentData::ConsentApplicabilityResponseReceived),
        Field("_ATTPermittedForPlix", &UserConsentData::ATTPermittedForPlix),
        Field("_ATTPermittedForIOS", &UserConsentData::ATTPermittedForIOS),
        Field("_nativeATTPopUpResponded", &UserConsentData::NativeATTPopUpResponded),
        Field("_ATTStatus", &UserConsentData::ATTStatus));
  }
};

// The replay ids of the pending analytics events, each followed by ",".
struct PlixEventLookup {
  static constexpr std::string_view TypeName = "PlixEventLookup";

  std::string EventLookup;

  PlixEventLookup() = default;
  explicit PlixEventLookup(std::string eventLookup) : EventLookup(std::move(eventLookup)) {}

  static constexpr auto JsonFields() {
    return std::make_tuple(engine::json::Field("_eventLookup", &PlixEventLookup::EventLookup));
  }
};

inline constexpr std::string_view kStoredRecordPrefix = "plix_platform_";

// One record of the platform bridge in the preferences store, as JSON under "plix_platform_" and the
// record's type name. The holder is not locked: its owner guards it.
template <class T>
class StorableData {
 public:
  static std::string StorageKey() { return std::string(kStoredRecordPrefix) + std::string(T::TypeName); }

  // The record, or null when none is held.
  const std::shared_ptr<T>& Data() const { return data_; }
  void Data(std::shared_ptr<T> data) { data_ = std::move(data); }

  // The held record, a default one made first when none is held (not stored).
  const std::shared_ptr<T>& DataOrDefault() {
    if (!data_) data_ = std::make_shared<T>();
    return data_;
  }

  // Reads the stored record; a missing, empty or unreadable text leaves none held.
  void Load() {
    auto text = engine::Prefs::GetString(StorageKey());
    if (text.empty()) {
      data_.reset();
      return;
    }
    // Read member by member when the record is flat: the lookup of the pending events lists thousands.
    T record;
    if (!engine::json::ReadRecordText(text, record)) {
      data_.reset();
      engine::Log::Error("Json Data is corrupted or invalid");
      return;
    }
    data_ = std::make_shared<T>(std::move(record));
  }

  void Save() const { engine::Prefs::SetString(StorageKey(), engine::json::Serialize(data_ ? *data_ : T{})); }

 private:
  std::shared_ptr<T> data_;
};

}  // namespace plix::platform
