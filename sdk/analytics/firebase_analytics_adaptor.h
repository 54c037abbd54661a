#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/app_analytics/app_analytics_sdk.h"
#include "sdk/analytics/consent_gated_adaptor.h"

namespace plix::analytics {

// One event queued before the adaptor may send it; without parameters the event goes without any.
// The advertising id rides apart, as it goes only with the ad consent.
struct FirebaseEventArgs {
  std::string eventId;
  std::optional<std::vector<standin::app_analytics::Parameter>> parameters;
  std::optional<std::string> advertisingId;
};

// The destination that is the app analytics SDK (the one that also serves remote configuration and
// the crash reporter): each operation becomes one of its events, with typed parameters. Level start,
// completion, failure and earned currency use the SDK's predefined events; the rest are named here.
// The backend user id goes to the SDK and, a frame later, to its crash reporter.
class FirebaseAnalyticsAdaptor : public ConsentGatedAdaptor<FirebaseEventArgs> {
 public:
  using Parameter = standin::app_analytics::Parameter;
  using EventArgs = FirebaseEventArgs;

  explicit FirebaseAnalyticsAdaptor(std::string name = "FirebaseAnalyticsAdaptor");

  void TrackLevelStart(const EventData& eventData) override;
  void TrackLevelComplete(const EventData& eventData) override;
  void TrackLevelFail(const EventData& eventData) override;
  void TrackCustomEvent(const EventData& eventData) override;
  void TrackLevelProgress(const EventData& eventData) override;
  void TrackLevelResumed(const EventData& eventData) override;
  void TrackIAPRequested(const EventData& eventData) override;
  void TrackIAPResponse(const EventData& eventData) override;
  void TrackSubscriptionRequested(const EventData& eventData) override;
  void TrackSubscriptionResponse(const EventData& eventData) override;
  void TrackResourceProgression(int amount) override;
  void TrackResourceAd(int amount) override;
  void TrackCustomAdImpression(const core::AdImpressionData& adImpressionData) override;
  void TrackRewardedAdTrigger(const std::string& rewardType, const std::string& adUnitID) override;
  void TrackRewardedAdImpression(const std::string& rewardType, const std::string& adNetwork,
                                 const std::string& placementId, double revenue, const std::string& adUnitID) override;
  void TrackRewardedAdClick(const std::string& rewardType, const std::string& adUnitID) override;
  void TrackRewardedAdDismiss(const std::string& rewardType, const std::string& adUnitID) override;
  void TrackRewardedAdStatusChanged(const std::string& adUnitId, bool status) override;
  void TrackRewardedAdReward(const std::string& rewardType, const std::string& adUnitID) override;
  void TrackRewardedAdRequested(const std::string& adUnitID, const std::string& keywords) override;
  void TrackRewardedAdLoaded(const std::string& adUnitID) override;
  void TrackRewardedAdFailed(const std::string& adUnitID, const std::string& reason) override;
  void TrackInterstitialAdTrigger(const std::string& context, const std::string& adUnitID) override;
  void TrackInterstitialAdRejected(const std::string& context, const std::string& adUnitID,
                                   const std::string& reason) override;
  void TrackInterstitialAdImpression(const std::string& context, const std::string& adNetwork,
                                     const std::string& placementId, double revenue,
                                     const std::string& adUnitID) override;
  void TrackInterstitialAdClick(const std::string& context, const std::string& adUnitID) override;
  void TrackInterstitialAdDismiss(const std::string& context, const std::string& adUnitID) override;
  void TrackInterstitialAdRequested(const std::string& context, const std::string& adUnitID,
                                    const std::string& keywords) override;
  void TrackInterstitialAdLoaded(const std::string& context, const std::string& adUnitID) override;
  void TrackInterstitialAdFailed(const std::string& context, const std::string& adUnitID,
                                 const std::string& reason) override;
  void TrackSettingsVibrationClick(const EventData& eventData) override;
  void TrackSettingsSoundClick(const EventData& eventData) override;
  void TrackSettingsGDPRClick(const EventData& eventData) override;
  void TrackBannerAdImpression(const std::string& adNetwork, const std::string& placementId, double revenue,
                               const std::string& adUnitID) override;
  void TrackBannerRequested(const std::string& adUnitID, const std::string& keywords) override;
  void TrackBannerLoaded(const std::string& adUnitID) override;
  void TrackBannerFailed(const std::string& adUnitID, const std::string& reason) override;
  void TrackBannerClick(const std::string& adUnitID) override;
  void TrackAdRequestTimeout(ml::AdType adType) override;
  void TrackSessionStart(const Text& sdkVersion, const Text& sessionID, const Text& startTime, const Text& freshMemory,
                         const Text& sessionNo) override;
  void TrackSessionEnd(const Text& sdkVersion, const Text& sessionID, const Text& endTime, const Text& duration,
                       const Text& sessionNo) override;
  void TrackSessionContinue(const Text& sdkVersion, const Text& sessionID, const Text& continueTime,
                            const Text& duration, const Text& freshMemory, const Text& sessionNo) override;
  void TrackSessionPause(const Text& sdkVersion, const Text& sessionID, const Text& pauseTime, const Text& duration,
                         const Text& sessionNo) override;
  void TrackConsentStatusChange(core::ConsentChangeReason reason, core::ConsentApplicability applicability,
                                bool analyticsConsent, bool adConsent) override;
  void TrackConsentPopupOpen(const Text& reason) override;
  void TrackHardcoreUserModel(const Text& probability, const TextMap& featureValues) override;
  void TrackAdChurnSegments(const Text& pSerialChurner, const Text& pAdTolerator, const Text& pIntAdChurn,
                            const Text& pIntAdChurnNoReturn) override;
  void TrackSignUp(const Text& appVersion, const Text& deviceModel) override;
  void TrackIDFAResponse(const Text& advertisingId, const Text& trackingEnabled, const Text& errorMsg) override;
  void TrackPlixConsentPopupOpened(const EventData& eventData) override;
  void TrackPlixConsentPopupResult(const EventData& eventData) override;
  void TrackATTPopupOpened() override;
  void TrackATTPopupResult(const EventData& eventData) override;
  void TrackATTBypassResult(const EventData& eventData) override;
  void TrackFakeNativeConsentPopupOpened() override;
  void TrackFakeNativeConsentPopupResult(const EventData& eventData) override;
  void TrackRemoteConfigValues(const EventData& eventData) override;
  void TrackExternalEvent(const EventData& eventData) override;

  // The ad platform named by "custom_ad_impression".
  static constexpr std::string_view AdPlatform = "AdMediation";

 protected:
  void Deliver(const EventArgs& record) override;
  void DeliverUserId(const std::string& userId) override;

 private:
  void SendEvent(std::string eventId);
  void SendEvent(std::string eventId, std::vector<Parameter> parameters);
  // A level event: the fixed parameters, then the pairs from element `first` up to the first that
  // cannot be read (which logs the error).
  void SendLevelEvent(std::string eventId, std::vector<Parameter> fixed, const EventData& eventData, std::size_t first);
  // An event whose id is element 0 and whose parameters are the pairs after it; any bad pair sends
  // nothing.
  void SendNamedEvent(const EventData& eventData);
};

}  // namespace plix::analytics
