/*
 * Declares the event record for the game analytics SDK and the adaptor that fills and delivers it.
 * GameAnalyticsEventArgs is one flat struct for four kinds of event: its Type says which fields
 * count, and the static factories set the matching ones. GameAnalyticsAdaptor overrides the
 * tracking calls, turns them into such records and gives them to Send from its base class
 * template, while the protected Deliver and DeliverUserId overrides are where the SDK is reached.
 * A new kind of event needs an enum value, a factory and a case in Deliver.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/game_analytics/game_analytics_sdk.h"
#include "sdk/analytics/consent_gated_adaptor.h"

namespace plix::analytics {

// One event for the game analytics SDK, queued or outgoing.
struct GameAnalyticsEventArgs {
  // Selects the SDK call in Deliver, and with it the group of fields below that is read.
  enum class EventType { Business = 0, Design = 1, Progress = 2, Resource = 3 };
  using FlowTypes = standin::game_analytics::ResourceFlowType;
  using ProgressionStatus = standin::game_analytics::ProgressionStatus;

  // A record built without a factory counts as a design event with an empty name, so set Type
  // together with the fields it needs.
  EventType Type = EventType::Design;
  // Business and resource events; a business amount is in cents.
  std::string Currency;
  // Cents apply to business events only; a resource event holds the amount as the caller gave it.
  int Amount = 0;
  // Shared by business and resource events. For purchase responses it also carries the status,
  // joined with the product type.
  std::string ItemType;
  std::string ItemId;
  // Read for business events only.
  std::string CartType;
  // Read for resource events only.
  FlowTypes FlowType = FlowTypes::Source;
  // Progression events.
  ProgressionStatus ProgStatus = ProgressionStatus::Start;
  // Empty when the event has no score, as for a failed level, which is different from a score of
  // 0.
  std::optional<int> Score;
  std::string Progression01;
  // Design events.
  std::string EventName;
  // Empty for events that are only an id. It holds ad revenue, level progress or the session id,
  // depending on the event.
  std::optional<float> Value;

  static GameAnalyticsEventArgs NewResourceEvent(FlowTypes flowType, std::string currency, int amount,
                                                 std::string itemType, std::string itemId);
  // Expects the amount in cents and does no conversion; SendBusiness does that for amounts given
  // as text.
  static GameAnalyticsEventArgs NewBusinessEvent(std::string currency, int amount, std::string itemType,
                                                 std::string itemId, std::string cartType);
  // A level's start and completion use this overload; a failed level uses the one without a score.
  static GameAnalyticsEventArgs NewProgressionEvent(ProgressionStatus progStatus, std::string progression01, int score);
  static GameAnalyticsEventArgs NewProgressionEvent(ProgressionStatus progStatus, std::string progression01);
  // Use this overload only when there is a number to report, since even 0 is sent as a value.
  static GameAnalyticsEventArgs NewDesignEvent(std::string eventName, float value);
  static GameAnalyticsEventArgs NewDesignEvent(std::string eventName);
};

// The destination that is the game analytics SDK: purchases become business events, levels
// progression events, earned currency resource events, and nearly everything else one design event
// whose id carries the details. Custom events are not sent; the advertising id never goes here.
class GameAnalyticsAdaptor : public ConsentGatedAdaptor<GameAnalyticsEventArgs> {
 public:
  using EventArgs = GameAnalyticsEventArgs;
  using EventType = GameAnalyticsEventArgs::EventType;

  explicit GameAnalyticsAdaptor(std::string name = "GameAnalyticsAdaptor");

  // Reads element 0 as the level number and element 1 as the score, both as whole numbers.
  void TrackLevelStart(const EventData& eventData) override;
  void TrackLevelComplete(const EventData& eventData) override;
  void TrackLevelFail(const EventData& eventData) override;
  void TrackCustomEvent(const EventData& /*eventData*/) override {}
  // Becomes a design event, unlike start, complete and fail. An unreadable progress number is sent
  // as 0, but a level number that is not whole throws.
  void TrackLevelProgress(const EventData& eventData) override;
  void TrackLevelResumed(const EventData& eventData) override;
  // The request and response layouts differ: in a response the currency is at index 1, not 0, and
  // the status is the last required element.
  void TrackIAPRequested(const EventData& eventData) override;
  void TrackIAPResponse(const EventData& eventData) override;
  void TrackSubscriptionRequested(const EventData& eventData) override;
  void TrackSubscriptionResponse(const EventData& eventData) override;
  void TrackResourceProgression(int amount) override;
  void TrackResourceAd(int amount) override;
  void TrackRewardedAdTrigger(const std::string& rewardType, const std::string& adUnitID) override;
  // Leads to two events, one with the revenue and one for the ad unit; interstitial and banner
  // impressions do the same.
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
  // Reports the new state as "On" or "Off", taken from element 0; text that cannot be read as true
  // counts as "Off".
  void TrackSettingsVibrationClick(const EventData& eventData) override;
  void TrackSettingsSoundClick(const EventData& eventData) override;
  // The event data is ignored, because the id is fixed.
  void TrackSettingsGDPRClick(const EventData& eventData) override;
  void TrackBannerAdImpression(const std::string& adNetwork, const std::string& placementId, double revenue,
                               const std::string& adUnitID) override;
  void TrackBannerRequested(const std::string& adUnitID, const std::string& keywords) override;
  void TrackBannerLoaded(const std::string& adUnitID) override;
  void TrackBannerFailed(const std::string& adUnitID, const std::string& reason) override;
  void TrackBannerClick(const std::string& adUnitID) override;
  void TrackAdRequestTimeout(ml::AdType adType) override;
  // The session methods send the session id as the event's number and throw a LayoutError when it
  // does not parse. Times, durations and the session number are accepted but not sent.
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
  void TrackSignUp(const Text& appVersion, const Text& deviceModel) override;
  // Sends the tracking-enabled text and whether there was an error message, but not the message
  // itself.
  void TrackIDFAResponse(const Text& advertisingId, const Text& trackingEnabled, const Text& errorMsg) override;
  void TrackPlixConsentPopupOpened(const EventData& eventData) override;
  void TrackPlixConsentPopupResult(const EventData& eventData) override;
  void TrackATTPopupOpened() override;
  void TrackATTPopupResult(const EventData& eventData) override;
  void TrackATTBypassResult(const EventData& eventData) override;
  void TrackFakeNativeConsentPopupOpened() override;
  void TrackFakeNativeConsentPopupResult(const EventData& eventData) override;

  // Public way in for a ready-made record. It takes the same Send path as the Track methods but
  // skips the amount checks in SendBusiness, so a business amount must already be in cents.
  void SendEvent(const EventArgs& args) { Send(args); }

 protected:
  // Makes the one SDK call that matches the event's Type.
  void Deliver(const EventArgs& args) override;
  void DeliverUserId(const std::string& userId) override;

 private:
  // A business event whose amount text is `amountText`; one that does not read logs and sends nothing.
  void SendBusiness(const std::string& currency, const std::string& amountText, std::string itemType,
                    std::string itemId, std::string cartType);
  // For events that are only an id: Value stays empty. Most Track methods end here.
  void SendDesign(std::string eventName) { Send(EventArgs::NewDesignEvent(std::move(eventName))); }
  // The design event with its value, then the ad unit's own design event.
  void SendImpression(std::string eventName, double revenue, std::string adUnitEvent);
  // Puts the session id into the event's value and throws when it is not a number, before anything
  // is sent.
  void SendSession(std::string eventName, const Text& sessionID);
};

}  // namespace plix::analytics
