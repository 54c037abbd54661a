#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/enum_names.h"
#include "engine/event.h"
#include "engine/process_instance.h"

// The ad mediation SDK as the publisher SDK calls it: start-up, user id and the debugger. Ads
// themselves come with the ad module.
namespace standin::ads {

enum class ConsentDialogState { Unknown, Applies, DoesNotApply };

// What the SDK reports when its initialisation has finished.
struct SdkConfiguration {
  std::string CountryCode;
  ads::ConsentDialogState ConsentDialogState = ads::ConsentDialogState::Unknown;
  bool IsSuccessfullyInitialized = false;
};

class IAdMediationSdk {
 public:
  virtual ~IAdMediationSdk() = default;
  virtual void SetVerboseLogging(bool enabled) = 0;
  virtual void SetSdkKey(const std::string& sdkKey) = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  // Starts the initialisation; `OnSdkInitializedEvent` reports its end.
  virtual void InitializeSdk() = 0;
  virtual bool IsInitialized() const = 0;
  virtual engine::Event<const SdkConfiguration&>& OnSdkInitializedEvent() = 0;
  virtual void ShowMediationDebugger() = 0;
};

// The one instance the SDK calls: a fresh `LocalAdMediationSdk` unless a test sets another; null puts back a fresh one.
std::shared_ptr<IAdMediationSdk> MakeLocalAdMediationSdk();
using AdMediationSdk = engine::StaticInstance<IAdMediationSdk, &MakeLocalAdMediationSdk>;

}  // namespace standin::ads

template <>
struct engine::EnumNames<standin::ads::ConsentDialogState> {
  static constexpr std::array<std::string_view, 3> names{"Unknown", "Applies", "DoesNotApply"};
};
