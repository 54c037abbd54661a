#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sdk/abtesting/ab_testing_manager.h"
#include "sdk/abtesting/ab_testing_settings.h"
#include "sdk/ads/ad_manager.h"
#include "sdk/ads/ad_settings.h"
#include "sdk/ads/i_ad_provider_adapter.h"
#include "sdk/core/initialization_steps.h"
#include "tests/sdk/sdk_fixture.h"

namespace ads_test {

using plix::ads::AdManager;
using plix::ads::AdSettings;
using plix::core::BannerPosition;
using plix::core::ConsentApplicability;
using plix::core::InterstitialAdContext;

// Names a parameterised case after its `name` member.
struct CaseName {
  template <class Param>
  std::string operator()(const testing::TestParamInfo<Param>& info) const {
    return info.param.name;
  }
};

// An ad provider whose readiness the test sets and which notes every request.
class FakeAdProvider : public plix::ads::IAdProviderAdapter {
 public:
  engine::Event<bool>& BannerVisibilityChanged() override { return visibility; }
  bool IsAdapterReady() override { return true; }
  void Initialize(std::shared_ptr<AdSettings> given) override { settings = given; }
  void ShowInterstitialAd(InterstitialAdContext context) override;
  void ShowRewardedAd(const std::string& context) override;
  void ShowBannerAd(BannerPosition position, int width, int height) override;
  void HideBannerAd() override;
  bool RewardedAdReadyToShow() override { return rewardedReady; }
  bool InterstitialAdReadyToShow() override { return interstitialReady; }
  ConsentApplicability IsConsentApplicable() override { return applicability; }

  engine::Event<bool> visibility;
  std::weak_ptr<AdSettings> settings;
  bool rewardedReady = false;
  bool interstitialReady = false;
  ConsentApplicability applicability = ConsentApplicability::Unknown;
  // "ShowInterstitialAd Default", "ShowRewardedAd level5", "ShowBannerAd BottomCenter 320 50", "HideBannerAd".
  std::vector<std::string> requests;
  // Called at each request, after it was noted.
  std::function<void(const std::string&)> onRequest;
};

// Ad settings whose adapter is the test's, or the mediation adapter when the test gives none.
class FakeProviderSettings : public AdSettings {
 public:
  std::shared_ptr<plix::ads::IAdProviderAdapter> GetAdapter() override {
    return provider ? provider : AdSettings::GetAdapter();
  }
  std::shared_ptr<plix::ads::IAdProviderAdapter> provider;
};

// The ad module's step, reporting only when the test says so; its provider step is the ad mediation
// SDK's.
class HeldAdManagerStep : public plix::core::AdManagerInitializationStep {
 public:
  using AdManagerInitializationStep::AdManagerInitializationStep;
  void Report() { FinalizeStep(); }

 protected:
  void InternalStep() override {}
};

// The hub's stepped world with the real data, game event and A/B modules (the A/B module answers with
// the values the test declares, and its override sets "mlAdToleratorTrue" / "mlAdToleratorFalse") and
// the ad module over a fake provider. Every ad notification the module raises is noted in `heard`.
class AdsTest : public sdk_test::SdkTest {
 protected:
  AdsTest();
  ~AdsTest() override;

  // Declares a remote value with this default; before `Start`.
  void Declare(const std::string& key, bool value);
  void Declare(const std::string& key, int value);
  void Declare(const std::string& key, float value);
  void Declare(const std::string& key, const std::string& value);

  // Starts the hub with the global switches given and, unless told otherwise, reports the A/B, data
  // and ad module's steps.
  void Start(bool advertisementEnabled = true, bool reportSteps = true, bool abTestingEnabled = true);
  // Reports the ad module's step and steps until its start has completed.
  void ReportAdStep();
  // Subscribes a listener to every one of the hub's 27 notifications, which notes the event's name and
  // arguments in `heard` ("InterstitialAdRejected Default interstitial-unit adProviderNotReady").
  void ListenToEverything();
  void Dispatch(plix::core::GameEventType kind, plix::core::TextArray data);
  // Lets time pass without a frame, on the clock that session tracking reads too.
  void Wait(double seconds);
  plix::data::TrackingData& Tracking() { return *dataModule->GetTracking()->Data(); }

  std::shared_ptr<plix::abtesting::ABTestingSettings> abSettings =
      std::make_shared<plix::abtesting::ABTestingSettings>();
  std::shared_ptr<plix::abtesting::ABTestingManager> abTesting = std::make_shared<plix::abtesting::ABTestingManager>();
  std::shared_ptr<sdk_test::HeldStep> abStep = std::make_shared<sdk_test::HeldStep>("ABStep");
  std::shared_ptr<FakeAdProvider> provider = std::make_shared<FakeAdProvider>();
  std::shared_ptr<FakeProviderSettings> adSettings = std::make_shared<FakeProviderSettings>();
  std::shared_ptr<HeldAdManagerStep> adStep = std::make_shared<HeldAdManagerStep>("AdStep");
  std::shared_ptr<sdk_test::HeldStep> mediationStep = std::make_shared<sdk_test::HeldStep>("MediationStep");
  std::shared_ptr<AdManager> ads = std::make_shared<AdManager>();
  std::vector<std::string> heard;
};

}  // namespace ads_test
