#pragma once

#include <memory>
#include <string>

#include "engine/event.h"
#include "sdk/core/i_ad_manager.h"
#include "sdk/core/module_enums.h"

namespace plix::ads {

class AdSettings;

// What the ad module asks of the ad provider behind it: show and readiness by ad type, the banner,
// and whether consent rules apply to the player.
class IAdProviderAdapter {
 public:
  virtual ~IAdProviderAdapter() = default;
  virtual engine::Event<bool>& BannerVisibilityChanged() = 0;
  virtual bool IsAdapterReady() = 0;
  virtual void Initialize(std::shared_ptr<AdSettings> settings) = 0;
  virtual void ShowInterstitialAd(core::InterstitialAdContext context) = 0;
  virtual void ShowRewardedAd(const std::string& context) = 0;
  virtual void ShowBannerAd(core::BannerPosition position, int width, int height) = 0;
  virtual void HideBannerAd() = 0;
  virtual bool RewardedAdReadyToShow() = 0;
  virtual bool InterstitialAdReadyToShow() = 0;
  virtual core::ConsentApplicability IsConsentApplicable() = 0;
};

}  // namespace plix::ads
