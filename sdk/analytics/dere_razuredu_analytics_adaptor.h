/*
 * Declares the adaptor that reports to the platform bridge, along with the record it queues. Some
 * overrides take named arguments and others an EventData whose elements have meaning by position.
 * Whatever the form, a call that yields an event hands it to SendEvent, which passes it on or
 * leaves it in _queuedEvents until ClearQueue runs. The class derives from AnalyticsAdaptor
 * directly and not from ConsentGatedAdaptor, so the consent gate of that base does not apply here.
 */
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "sdk/analytics/analytics_adaptor.h"

namespace plix::analytics {

// The destination that is the SDK's own backend: each operation becomes a named backend analytics
// event (an id and texts by key, keys in a fixed order) that the platform bridge stores until the
// backend has accepted it. Whether the bridge is logged in does not matter here.
class DereRazureduAnalyticsAdaptor : public AnalyticsAdaptor {
 public:
  // One event queued before the adaptor was ready; without parameters the event carries no map.
  struct EventArgs {
    // The name the backend sees. For custom and external events it comes from the caller's element
    // 0, otherwise from a literal in the Track method.
    std::string eventId;
    // An empty map still counts as a map, so an event meant to carry none must hold std::nullopt.
    std::optional<TextMap> parameters;
  };

  // Being explicit, it keeps a plain string from converting silently into an adaptor.
  explicit DereRazureduAnalyticsAdaptor(std::string name = "DereRazureduAnalyticsAdaptor");

  // Delivers the waiting events in arrival order.
  void ClearQueue() override;
  // Elements: level, score, then optional name/value pairs. TrackLevelComplete takes the same.
  void TrackLevelStart(const EventData& eventData) override;
  void TrackLevelComplete(const EventData& eventData) override;
  // Elements: level, progression, then optional pairs. TrackLevelProgress takes the same.
  void TrackLevelFail(const EventData& eventData) override;
  // Elements: event id, then optional pairs. TrackExternalEvent takes the same.
  void TrackCustomEvent(const EventData& eventData) override;
  void TrackLevelProgress(const EventData& eventData) override;
  // Elements: level id, progression, resume source, then optional pairs.
  void TrackLevelResumed(const EventData& eventData) override;
  // Elements: currency, amount, product type, product id, cart type.
  void TrackIAPRequested(const EventData& eventData) override;
  // Elements: receipt, currency, amount, product type, product id, cart type, status.
  void TrackIAPResponse(const EventData& eventData) override;
  // Elements: currency, amount, product type, product id.
  void TrackSubscriptionRequested(const EventData& eventData) override;
  // Elements: receipt, currency, amount, product type, product id, status.
  void TrackSubscriptionResponse(const EventData& eventData) override;
  void TrackResourceProgression(int amount) override;
  void TrackResourceAd(int amount) override;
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
  // Element 0 is the flag that chooses between the On and the Off event; TrackSettingsSoundClick
  // reads it the same way.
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
  // The duration comes before freshMemory, while TrackSessionStart has freshMemory straight after
  // its time. The session number is last in all the session calls with named arguments.
  void TrackSessionContinue(const Text& sdkVersion, const Text& sessionID, const Text& continueTime,
                            const Text& duration, const Text& freshMemory, const Text& sessionNo) override;
  void TrackSessionPause(const Text& sdkVersion, const Text& sessionID, const Text& pauseTime, const Text& duration,
                         const Text& sessionNo) override;
  void TrackConsentStatusChange(core::ConsentChangeReason reason, core::ConsentApplicability applicability,
                                bool analyticsConsent, bool adConsent) override;
  void TrackConsentPopupOpen(const Text& reason) override;
  // featureValues may be empty, which leaves the probability as the only key.
  void TrackHardcoreUserModel(const Text& probability, const TextMap& featureValues) override;
  void TrackHighValueUserModel(const Text& probability, const TextMap& featureValues) override;
  void TrackAdChurnModel(const Text& pAdChurn, const Text& pIntAdChurn, const Text& pRewAdChurn,
                         const Text& pAdChurnNoReturn, const Text& pIntAdChurnNoReturn,
                         const Text& pRewAdChurnNoReturn) override;
  void TrackAdChurnSegments(const Text& pSerialChurner, const Text& pAdTolerator, const Text& pIntAdChurn,
                            const Text& pIntAdChurnNoReturn) override;
  // Elements: session id, start time, end time, online, offline, inactive and total duration,
  // session number.
  void TrackSessionStateUpdate(const EventData& eventData) override;
  // Elements: level id, attempt number, start time, end time, status, then online, offline,
  // inactive and total duration.
  void TrackLevelStateUpdate(const EventData& eventData) override;
  void TrackSignUp(const Text& appVersion, const Text& deviceModel) override;
  void TrackIDFAResponse(const Text& advertisingId, const Text& trackingEnabled, const Text& errorMsg) override;
  void TrackPlixConsentPopupOpened(const EventData& eventData) override;
  // Element 0 is the result, as it is for the ATT and fake native results below.
  void TrackPlixConsentPopupResult(const EventData& eventData) override;
  void TrackATTPopupOpened() override;
  void TrackATTPopupResult(const EventData& eventData) override;
  void TrackATTBypassResult(const EventData& eventData) override;
  void TrackFakeNativeConsentPopupOpened() override;
  void TrackFakeNativeConsentPopupResult(const EventData& eventData) override;
  void TrackRemoteConfigValues(const EventData& eventData) override;
  void TrackExternalEvent(const EventData& eventData) override;

  // What waits for the adaptor to be ready, in arrival order.
  const std::deque<EventArgs>& QueuedEvents() const { return _queuedEvents.Records(); }

 private:
  // Takes both arguments by value so that callers can move them in and the queue can keep them
  // without a further copy.
  void SendEvent(std::string eventId, std::optional<TextMap> parameters);
  // The fixed keys, then the name/value pairs from element `fixedElements` on, sent as `eventId`.
  // Pairs with a name left without a value, or a name that is already a key, send nothing.
  void SendWithPairs(std::string eventId, TextMap fixedKeys, const EventData& eventData, std::size_t fixedElements);
  // An event whose id is element 0 and whose map is the pairs after it (none for an id alone).
  void SendNamedEvent(const EventData& eventData);
  // Builds one flat map from the probability and the features.
  void SendModelResult(std::string eventId, const Text& probability, const TextMap& featureValues);
  // An event with one key whose value is element 0.
  void SendFirstElement(std::string eventId, const char* key, const EventData& eventData);

  // Filled through SendEvent and replayed by ClearQueue. One queue serves all kinds of call, so a
  // level event and an ad event keep their relative order.
  EventQueue<EventArgs> _queuedEvents;
};

}  // namespace plix::analytics
