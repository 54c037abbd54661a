#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/routine.h"
#include "platform/attribution/attribution_sdk.h"
#include "sdk/attribution/attribution_adaptor.h"
#include "sdk/core/i_ad_manager.h"
#include "sdk/core/i_game_event_manager.h"
#include "sdk/core/sdk_initialization_step.h"

namespace plix::attribution {

// The adaptor of the attribution SDK. Once the attribution start-up step has reported it configures
// the SDK and starts it, then reports revenue (purchases, subscriptions and every paid ad impression),
// the milestones and the two permission popups' answers. Back from the SDK come the attribution data,
// whose device id the ad module hears of once, and conversion-value updates, which become a tracking
// event with the player's total revenue.
//
// Nothing reaches the SDK unless the analytics consent in force (the last `SetConsent`) is granted:
// the SDK starts only after a grant; before the first decision the reports wait in order, a grant
// sends them, a refusal drops them, and while refused nothing is kept.
class AdjustAttributionAdaptor : public AttributionAdaptor {
 public:
  using Environment = standin::attribution::Environment;
  using LogLevel = standin::attribution::LogLevel;
  // The player's total revenue (ad plus purchase), as the player model computes it.
  using TotalRevenueSource = std::function<float()>;

  explicit AdjustAttributionAdaptor(std::string name = "AdjustAttributionAdaptor");
  ~AdjustAttributionAdaptor() override;

  bool IsAdapterReady() override { return initialized; }
  void Initialize(std::shared_ptr<core::IAttributionSettings> settings) override;
  void OnApplicationPause(bool pauseStatus) override;
  void OnModulesLoaded() override;
  void SetConsent(bool isConsentGranted) override;

  // The attribution data last received from the SDK.
  const std::optional<standin::attribution::AttributionData>& Attribution() const { return attr; }
  bool IsSdkStarted() const { return sdkStarted_; }
  // What waits for the first consent decision or the SDK's start, in arrival order.
  std::size_t QueuedCount() const { return queued_.size(); }

  // Where the conversion-value event reads the total revenue; with none given (no player model) it
  // reads 0. Null puts back that default.
  static void UseTotalRevenue(TotalRevenueSource source);

  // Designer data.
  bool eventBuffering = false;
  bool sendInBackground = false;
  bool launchDeferredDeeplink = true;
  std::string appToken = "{Your App Token}";
  std::optional<std::int64_t> appSecretID;
  std::optional<std::int64_t> appSecretInfo1;
  std::optional<std::int64_t> appSecretInfo2;
  std::optional<std::int64_t> appSecretInfo3;
  std::optional<std::int64_t> appSecretInfo4;
  LogLevel logLevel = LogLevel::Info;
  Environment environment = Environment::Sandbox;

  // Handlers, public for the tests that drive them directly.
  void OnAttributionInitStepCompleted();
  void OnImpressionDataEventCallback(const core::AdImpressionData& data);
  void OnIAPResponse(const core::EventData& eventData);
  void OnSubscriptionResponse(const core::EventData& eventData);
  void OnRewardedImpression();
  void OnInterstitialImpression();
  void OnLevelPassed();
  void OnPrePermissionPopupResult(const core::EventData& eventData);
  void OnAppleNativePopupResult(const core::EventData& eventData);
  void AttributionChangedCallback(const standin::attribution::AttributionData& data);
  void OnAdjustConversionValueUpdated(int conversionValue);

 protected:
  engine::Status ReadAsset(const engine::json::Json& asset) override;

 private:
  using SdkCall = std::function<void(standin::attribution::IAttributionSdk&)>;

  standin::attribution::Configuration BuildConfiguration();
  void StartSdk();
  // Hands a report to the SDK now, keeps it for later, or drops it, as the consent says.
  void Report(SdkCall call);
  void TrackEvent(std::string token, std::optional<double> revenue = std::nullopt, std::string currency = {},
                  std::vector<std::pair<std::string, std::string>> callbackParameters = {});
  // A purchase or subscription whose success flag is element `statusIndex`.
  void OnRevenueResponse(const core::EventData& eventData, std::size_t statusIndex, const std::string& token);
  void Unsubscribe();
  engine::Routine SendAdjustUserID();

  // Held weakly: the settings hold the adaptor.
  std::weak_ptr<core::IAttributionSettings> _moduleSettings;
  std::shared_ptr<core::SDKInitializationStep> step_;
  std::optional<standin::attribution::AttributionData> attr;
  bool initialized = false;
  bool consentDecided_ = false;
  bool sdkStarted_ = false;
  std::optional<standin::attribution::Configuration> configuration_;
  std::deque<SdkCall> queued_;
  std::weak_ptr<core::IAdManager> ads_;
  std::weak_ptr<core::IGameEventManager> gameEvents_;
  // Lets the SDK's callbacks find out whether the adaptor still exists.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace plix::attribution
