#include "platform/ads/local_ad_mediation_sdk.h"

namespace standin::ads {

void LocalAdMediationSdk::SetVerboseLogging(bool enabled) {
  {
    std::lock_guard lock(mutex_);
    verbose_ = enabled;
  }
  sent_.Append("setVerboseLogging", {{"enabled", enabled}});
}

void LocalAdMediationSdk::SetSdkKey(const std::string& sdkKey) {
  {
    std::lock_guard lock(mutex_);
    sdkKeySet_ = !sdkKey.empty();
  }
  // The key is a secret: only whether one was given is written down.
  sent_.Append("setSdkKey", {{"sdkKeySet", !sdkKey.empty()}});
}

void LocalAdMediationSdk::SetUserId(const std::string& userId) {
  {
    std::lock_guard lock(mutex_);
    userId_ = userId;
  }
  sent_.Append("setUserId", {{"userId", userId}});
}

void LocalAdMediationSdk::InitializeSdk() {
  SdkConfiguration configuration;
  bool verbose;
  bool keySet;
  {
    std::lock_guard lock(mutex_);
    configuration.CountryCode = countryCode_;
    configuration.ConsentDialogState = consentDialogState_;
    verbose = verbose_;
    keySet = sdkKeySet_;
  }
  configuration.IsSuccessfullyInitialized = !answers_.Fail();
  sent_.Append("initializeSdk", {{"verbose", verbose}, {"sdkKeySet", keySet}});
  answers_.Deliver([weak = weak_from_this(), configuration] {
    auto self = weak.lock();
    if (!self) return;
    {
      std::lock_guard lock(self->mutex_);
      self->isInitialized_ = configuration.IsSuccessfullyInitialized;
    }
    self->initialized_.Invoke(configuration);
  });
}

bool LocalAdMediationSdk::IsInitialized() const {
  std::lock_guard lock(mutex_);
  return isInitialized_;
}

void LocalAdMediationSdk::ShowMediationDebugger() { sent_.Append("showMediationDebugger"); }

void LocalAdMediationSdk::Configuration(std::string countryCode, ConsentDialogState state) {
  std::lock_guard lock(mutex_);
  countryCode_ = std::move(countryCode);
  consentDialogState_ = state;
}

std::string LocalAdMediationSdk::UserId() const {
  std::lock_guard lock(mutex_);
  return userId_;
}

std::shared_ptr<IAdMediationSdk> MakeLocalAdMediationSdk() { return std::make_shared<LocalAdMediationSdk>(); }

}  // namespace standin::ads
