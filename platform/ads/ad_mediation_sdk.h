#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/enum_names.h"
#include "engine/event.h"
#include "engine/process_instance.h"
#include "platform/stand_in.h"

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

// Answers the initialisation in a later frame with the configured country and consent-dialog state.
// Failing, it reports an unsuccessful initialisation. Made with make_shared: an answer that arrives
// after the stand-in is gone is dropped.
class LocalAdMediationSdk : public IAdMediationSdk, public std::enable_shared_from_this<LocalAdMediationSdk> {
 public:
  void SetVerboseLogging(bool enabled) override;
  void SetSdkKey(const std::string& sdkKey) override;
  void SetUserId(const std::string& userId) override;
  void InitializeSdk() override;
  bool IsInitialized() const override;
  engine::Event<const SdkConfiguration&>& OnSdkInitializedEvent() override { return initialized_; }
  void ShowMediationDebugger() override;

  // Test controls.
  AnswerControl& answers() { return answers_; }
  const SentLog& sent() const { return sent_; }
  void Configuration(std::string countryCode, ConsentDialogState state);
  std::string UserId() const;

 private:
  mutable std::mutex mutex_;
  AnswerControl answers_;
  SentLog sent_{"ad_mediation_sdk.jsonl"};
  engine::Event<const SdkConfiguration&> initialized_;
  std::string countryCode_ = "US";
  ConsentDialogState consentDialogState_ = ConsentDialogState::Unknown;
  bool verbose_ = false;
  bool sdkKeySet_ = false;
  bool isInitialized_ = false;
  std::string userId_;
};

// The process's instance: a fresh `LocalAdMediationSdk` unless a test sets another (null: a fresh one again).
std::shared_ptr<IAdMediationSdk> MakeLocalAdMediationSdk();
using AdMediationSdk = engine::StaticInstance<IAdMediationSdk, &MakeLocalAdMediationSdk>;

}  // namespace standin::ads

template <>
struct engine::EnumNames<standin::ads::ConsentDialogState> {
  static constexpr std::array<std::string_view, 3> names{"Unknown", "Applies", "DoesNotApply"};
};
