/*
 * Defines what the analytics and attribution modules need from their settings and how each is told
 * about consent. The two managers are separate modules with separate flags, so setting consent on
 * one says nothing to the other.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sdk/core/i_module.h"

namespace plix::core {

class IAnalyticsSettings {
 public:
  virtual ~IAnalyticsSettings() = default;
  // The list is the caller's own copy, but its entries point to the shared adaptors.
  virtual std::vector<std::shared_ptr<analytics::AnalyticsAdaptor>> GetAnalyticsAdapters() = 0;
};

class IAnalyticsManager : public IModule, public IConfigurable<IAnalyticsSettings> {
 public:
  virtual bool IsReadyToTrack() = 0;
  virtual void SetConsent(bool isConsentGranted) = 0;
};

class IAttributionSettings {
 public:
  virtual ~IAttributionSettings() = default;
  virtual std::vector<std::shared_ptr<attribution::AttributionAdaptor>> GetAttributionAdaptors() = 0;
  virtual std::string GetLevel20PassedToken() = 0;
  virtual std::string GetRewardedImpressionToken() = 0;
  virtual std::string GetInterstitialImpressionToken() = 0;
};

class IAttributionManager : public IModule, public IConfigurable<IAttributionSettings> {
 public:
  virtual void SetConsent(bool isConsentGranted) = 0;
};

}  // namespace plix::core
