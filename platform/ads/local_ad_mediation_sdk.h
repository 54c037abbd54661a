#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ads/ad_mediation_sdk.h"
#include "platform/stand_in.h"

namespace standin::ads {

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

}  // namespace standin::ads
