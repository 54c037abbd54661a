/*
 * Translates analytics operations into named events of the app analytics SDK with text, integer
 * and double parameters. The Track methods build a parameter list and hand it to `SendEvent`, or
 * go through `SendLevelEvent` and `SendNamedEvent` when the event data carries free name/value
 * pairs. These end in the base class's `Send`, and `Deliver` makes the SDK call from the record.
 * Fixed elements are read through `EventLayout`, so a missing one throws before the event is sent.
 * The advertising id stays outside the parameter list until `Deliver` has checked the ad consent.
 */
#include "sdk/analytics/firebase_analytics_adaptor.h"

#include "engine/enum_names.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/analytics/event_layout.h"
#include "sdk/platform/dere_razuredu.h"

namespace plix::analytics {
namespace {

namespace names = standin::app_analytics::names;
using standin::app_analytics::AppAnalyticsSdk;
using Parameter = standin::app_analytics::Parameter;
using engine::invariant::ToString;

constexpr const char* kMalformed = "[Firebase Analytics Adaptor] Received eventData is not constructed properly.";

// An absent text becomes an empty value, so the parameter stays in the event under its name.
Parameter TextParameter(std::string_view name, const Text& value) {
  return Parameter{std::string(name), value.value_or("")};
}

// Taking the text by value lets a temporary, such as one made from the result of `ToString`, be
// moved into the parameter.
Parameter TextParameter(std::string_view name, std::string value) {
  return Parameter{std::string(name), std::move(value)};
}

// String literals need their own overload: a literal converts equally well to `Text` and to
// `std::string`, so with only those two the call would be ambiguous.
Parameter TextParameter(std::string_view name, const char* value) { return Parameter{std::string(name), value}; }

// The signature fixes the stored type: a whole revenue such as 2.0 still goes on as a double.
Parameter DoubleParameter(std::string_view name, double value) { return Parameter{std::string(name), value}; }

// An `int` amount widens to 64 bits before it enters the parameter, so the integer parameters
// share one type.
Parameter IntParameter(std::string_view name, std::int64_t value) { return Parameter{std::string(name), value}; }

// Element `index` as a 32-bit integer: absent reads as 0; any other text that is not one throws.
std::int64_t WholeElement(const EventLayout& data, std::size_t index) {
  // The absence check comes first because `Integer` would read an absent text as an empty string.
  // An index past the end still throws, here in `At`.
  if (!data.At(index)) return 0;
  return data.Integer(index);
}

// Element `index` as a number; 0 when it is not one.
double NumberElement(const EventLayout& data, std::size_t index) {
  // Only the content is forgiven: "0.75" gives 0.75 and unreadable text gives 0, but a missing
  // element makes `Str` throw.
  return engine::invariant::ParseDouble(data.Str(index)).value_or(0);
}

// Text that does not parse as a flag counts as off, unlike in `EventLayout::Flag`, which throws.
// Empty event data still throws through `Str`.
bool IsOn(const EventData& eventData) { return engine::invariant::ParseBool(EventLayout(eventData).Str(0)) == true; }

// The pair at `index` as a parameter; none when the name has no value or either is absent.
std::optional<Parameter> PairAt(const EventLayout& data, std::size_t index) {
  // The size test has to run before `At`, which throws for an index past the end. With 5 elements,
  // index 3 gives the pair (3, 4) and index 4 gives none.
  if (index + 1 >= data.Size() || !data.At(index) || !data.At(index + 1)) return std::nullopt;
  return Parameter{*data.At(index), *data.At(index + 1)};
}

}  // namespace

FirebaseAnalyticsAdaptor::FirebaseAnalyticsAdaptor(std::string name)
    : ConsentGatedAdaptor<FirebaseEventArgs>(std::move(name)) {}

// The ad consent is asked here, at delivery, and not when the event was built, so a queued event
// follows the consent in force when it goes out. Without that consent the event is still logged,
// only without the id.
void FirebaseAnalyticsAdaptor::Deliver(const EventArgs& record) {
  auto sdk = AppAnalyticsSdk::Get();
  // Only a record with neither a list nor an id takes the short call; a list that is present but
  // empty goes through the longer one below.
  if (!record.parameters && !record.advertisingId) {
    sdk->LogEvent(record.eventId);
    return;
  }
  // The record is const, so the list is copied before the id is added to it.
  auto parameters = record.parameters.value_or(std::vector<Parameter>{});
  if (record.advertisingId && AdConsentGranted()) {
    // The id goes in front, so `IDFA_Response` carries advertising_id, tracking_enabled and error
    // in that order.
    parameters.insert(parameters.begin(), TextParameter("advertising_id", *record.advertisingId));
  }
  sdk->LogEvent(record.eventId, parameters);
}

void FirebaseAnalyticsAdaptor::DeliverUserId(const std::string& userId) {
  engine::Log::Info("[Firebase Analytics Adaptor] The user id has been set.");
  AppAnalyticsSdk::Get()->SetUserId(userId);
  // The lambda copies the id because it may run after this call has returned, when the reference
  // may no longer be valid.
  platform::DereRazuredu::RunFromMainThread([userId] { AppAnalyticsSdk::Get()->SetCrashReporterUserId(userId); });
}

// `std::nullopt`, and not an empty list, makes `Deliver` use the SDK call that takes no
// parameters.
void FirebaseAnalyticsAdaptor::SendEvent(std::string eventId) { Send(EventArgs{std::move(eventId), std::nullopt, {}}); }

// The last braces leave `advertisingId` unset. `TrackIDFAResponse` is the one method here that
// fills it, and so it calls `Send` itself.
void FirebaseAnalyticsAdaptor::SendEvent(std::string eventId, std::vector<Parameter> parameters) {
  Send(EventArgs{std::move(eventId), std::move(parameters), {}});
}

// A bad pair does not cost the event: what was read before it is still sent. With 7 elements and
// `first` 2, the pairs (2, 3) and (4, 5) are sent, and element 6, having no value, logs the error.
// When nothing follows the fixed elements the loop does not run and they go alone.
void FirebaseAnalyticsAdaptor::SendLevelEvent(std::string eventId, std::vector<Parameter> fixed,
                                              const EventData& eventData, std::size_t first) {
  EventLayout data(eventData);
  for (std::size_t i = first; i < data.Size(); i += 2) {
    auto pair = PairAt(data, i);
    if (!pair) {
      engine::Log::Error(kMalformed);
      // Ends the reading and does not just skip the pair: later pairs are left out even when they
      // are complete.
      break;
    }
    fixed.push_back(std::move(*pair));
  }
  SendEvent(std::move(eventId), std::move(fixed));
}

// Shared by custom and external events, and stricter than `SendLevelEvent`, which would send the
// part it has read. With 4 elements, (1, 2) is a pair but element 3 has no value, so the event is
// dropped. Names are not compared, so a repeated name is passed on twice.
void FirebaseAnalyticsAdaptor::SendNamedEvent(const EventData& eventData) {
  EventLayout data(eventData);
  auto eventId = data.Str(0);
  // Element 0 alone means an event without parameters. An empty list cannot get this far, as
  // `Str(0)` has already thrown.
  if (data.Size() == 1) {
    SendEvent(std::move(eventId));
    return;
  }
  std::vector<Parameter> parameters;
  for (std::size_t i = 1; i < data.Size(); i += 2) {
    auto pair = PairAt(data, i);
    if (!pair) {
      engine::Log::Error(kMalformed);
      return;
    }
    parameters.push_back(std::move(*pair));
  }
  // Reached only when every pair was good, which is why the pairs are collected in full before
  // anything is sent.
  SendEvent(std::move(eventId), std::move(parameters));
}

// --- levels, custom events and purchases

void FirebaseAnalyticsAdaptor::TrackLevelStart(const EventData& eventData) {
  EventLayout data(eventData);
  // Elements 0 and 1 are the level and the score. Both must be there, though an absent text counts
  // as 0. The free pairs begin at element 2, so (2, 3) is the first.
  SendLevelEvent(std::string(names::EventLevelStart),
                 {IntParameter(names::ParameterLevel, WholeElement(data, 0)),
                  IntParameter(names::ParameterScore, WholeElement(data, 1))},
                 eventData, 2);
}

void FirebaseAnalyticsAdaptor::TrackLevelComplete(const EventData& eventData) {
  EventLayout data(eventData);
  // Completion goes out as the SDK's level-up event and not as its level-end event, which
  // `TrackLevelFail` uses.
  SendLevelEvent(std::string(names::EventLevelUp),
                 {IntParameter(names::ParameterLevel, WholeElement(data, 0)),
                  IntParameter(names::ParameterScore, WholeElement(data, 1))},
                 eventData, 2);
}

void FirebaseAnalyticsAdaptor::TrackLevelFail(const EventData& eventData) {
  EventLayout data(eventData);
  // Element 1 is a progress number here, not a score, and is read leniently: unreadable text is
  // sent as 0, while an unreadable level throws.
  SendLevelEvent(std::string(names::EventLevelEnd),
                 {IntParameter(names::ParameterLevel, WholeElement(data, 0)),
                  DoubleParameter("Progression", NumberElement(data, 1))},
                 eventData, 2);
}

void FirebaseAnalyticsAdaptor::TrackLevelProgress(const EventData& eventData) {
  EventLayout data(eventData);
  // Same layout as a failed level, but the parameter names differ: `level_id` and lower-case
  // `progression` here, the SDK's level name and `Progression` there.
  SendLevelEvent(
      "Level_Progression",
      {IntParameter("level_id", WholeElement(data, 0)), DoubleParameter("progression", NumberElement(data, 1))},
      eventData, 2);
}

void FirebaseAnalyticsAdaptor::TrackLevelResumed(const EventData& eventData) {
  EventLayout data(eventData);
  // Has one fixed element more than the other level events: element 2 is the resume source, so the
  // pairs start at 3. With `first` left at 2, the source would be taken for a parameter name.
  SendLevelEvent("Level_Resumed",
                 {IntParameter("level_id", WholeElement(data, 0)),
                  DoubleParameter("progression", NumberElement(data, 1)), TextParameter("resume_source", data.At(2))},
                 eventData, 3);
}

// Unlike in the level events, the id comes from the data itself, so an absent text in element 0
// gives an event with an empty id.
void FirebaseAnalyticsAdaptor::TrackCustomEvent(const EventData& eventData) { SendNamedEvent(eventData); }

void FirebaseAnalyticsAdaptor::TrackExternalEvent(const EventData& eventData) { SendNamedEvent(eventData); }

void FirebaseAnalyticsAdaptor::TrackIAPRequested(const EventData& eventData) {
  EventLayout data(eventData);
  // Checking the count once up front makes the error state the full layout, and not just the first
  // index that is out of range.
  data.Require(5);
  // The amount stays text as received: a value that is not a number is passed on and does not
  // throw.
  SendEvent("IAP_Requested", {TextParameter("currency", data.At(0)), TextParameter("amount", data.At(1)),
                              TextParameter("item_type", data.At(2)), TextParameter("item_id", data.At(3)),
                              TextParameter("cart_type", data.At(4))});
}

void FirebaseAnalyticsAdaptor::TrackIAPResponse(const EventData& eventData) {
  EventLayout data(eventData);
  // Element 0 counts towards the seven but is not reported; elements 1 to 6 are.
  data.Require(7);
  // The status goes out as a parameter, so purchases that did not go through are reported too,
  // whereas `FacebookAnalyticsAdaptor` returns early for them.
  SendEvent("IAP_Response", {TextParameter("currency", data.At(1)), TextParameter("amount", data.At(2)),
                             TextParameter("product_type", data.At(3)), TextParameter("product_id", data.At(4)),
                             TextParameter("cart_type", data.At(5)), TextParameter("status", data.At(6))});
}

void FirebaseAnalyticsAdaptor::TrackSubscriptionRequested(const EventData& eventData) {
  EventLayout data(eventData);
  // The layout of a purchase request without the cart type, hence four elements in place of five.
  data.Require(4);
  SendEvent("Subscription_Requested",
            {TextParameter("currency", data.At(0)), TextParameter("amount", data.At(1)),
             TextParameter("product_type", data.At(2)), TextParameter("product_id", data.At(3))});
}

void FirebaseAnalyticsAdaptor::TrackSubscriptionResponse(const EventData& eventData) {
  EventLayout data(eventData);
  // With no cart type, the status sits at element 5, against element 6 in a purchase response.
  // Element 0 is again required but not sent.
  data.Require(6);
  SendEvent("Subscription_Response", {TextParameter("currency", data.At(1)), TextParameter("amount", data.At(2)),
                                      TextParameter("product_type", data.At(3)),
                                      TextParameter("product_id", data.At(4)), TextParameter("status", data.At(5))});
}

// Sends the same predefined event as `TrackResourceAd`, for the same currency "Cash"; only the
// source value tells the two apart.
void FirebaseAnalyticsAdaptor::TrackResourceProgression(int amount) {
  SendEvent(std::string(names::EventEarnVirtualCurrency),
            {TextParameter(names::ParameterVirtualCurrencyName, "Cash"), IntParameter(names::ParameterQuantity, amount),
             TextParameter(names::ParameterSource, "Progression")});
}

void FirebaseAnalyticsAdaptor::TrackResourceAd(int amount) {
  // An amount of 50 goes out as the integer quantity 50 with the source "Advertising".
  SendEvent(std::string(names::EventEarnVirtualCurrency),
            {TextParameter(names::ParameterVirtualCurrencyName, "Cash"), IntParameter(names::ParameterQuantity, amount),
             TextParameter(names::ParameterSource, "Advertising")});
}

// --- sessions, sign-up, consent and models

void FirebaseAnalyticsAdaptor::TrackSessionStart(const Text& sdkVersion, const Text& sessionID, const Text& startTime,
                                                 const Text& freshMemory, const Text& sessionNo) {
  // The arguments are all of type `Text`, so the compiler does not catch two that are swapped.
  // `sessionNo` comes last in the signature but third in the event.
  SendEvent("SDKSession_Start", {TextParameter("sdk_version", sdkVersion), TextParameter("session_id", sessionID),
                                 TextParameter("session_no", sessionNo), TextParameter("start_time", startTime),
                                 TextParameter("fresh_memory", freshMemory)});
}

void FirebaseAnalyticsAdaptor::TrackSessionEnd(const Text& sdkVersion, const Text& sessionID, const Text& endTime,
                                               const Text& duration, const Text& sessionNo) {
  // As in the other session events, absent texts are sent as empty values, so the set of
  // parameters stays the same.
  SendEvent("SDKSession_End", {TextParameter("sdk_version", sdkVersion), TextParameter("session_id", sessionID),
                               TextParameter("session_no", sessionNo), TextParameter("end_time", endTime),
                               TextParameter("duration", duration)});
}

void FirebaseAnalyticsAdaptor::TrackSessionContinue(const Text& sdkVersion, const Text& sessionID,
                                                    const Text& continueTime, const Text& duration,
                                                    const Text& freshMemory, const Text& sessionNo) {
  // Carries both the duration, as the end and pause events do, and the fresh memory value, as the
  // start event does; hence six parameters and not five.
  SendEvent("SDKSession_Continue",
            {TextParameter("sdk_version", sdkVersion), TextParameter("session_id", sessionID),
             TextParameter("session_no", sessionNo), TextParameter("continue_time", continueTime),
             TextParameter("duration", duration), TextParameter("fresh_memory", freshMemory)});
}

void FirebaseAnalyticsAdaptor::TrackSessionPause(const Text& sdkVersion, const Text& sessionID, const Text& pauseTime,
                                                 const Text& duration, const Text& sessionNo) {
  // Same shape as `SDKSession_End`, with `pause_time` in place of `end_time`.
  SendEvent("SDKSession_Pause", {TextParameter("sdk_version", sdkVersion), TextParameter("session_id", sessionID),
                                 TextParameter("session_no", sessionNo), TextParameter("pause_time", pauseTime),
                                 TextParameter("duration", duration)});
}

void FirebaseAnalyticsAdaptor::TrackSignUp(const Text& appVersion, const Text& deviceModel) {
  SendEvent("Sign_Up", {TextParameter("app_version", appVersion), TextParameter("device_model", deviceModel)});
}

void FirebaseAnalyticsAdaptor::TrackConsentStatusChange(core::ConsentChangeReason reason,
                                                        core::ConsentApplicability applicability, bool analyticsConsent,
                                                        bool adConsent) {
  // All four values go out as text: the enums through `EnumName`, the flags through `ToString`.
  SendEvent("Consent_Status_Change", {TextParameter("reason", engine::EnumName(reason)),
                                      TextParameter("applicability", engine::EnumName(applicability)),
                                      TextParameter("analytics_consent", std::string(ToString(analyticsConsent))),
                                      TextParameter("ad_consent", std::string(ToString(adConsent)))});
}

void FirebaseAnalyticsAdaptor::TrackConsentPopupOpen(const Text& reason) {
  SendEvent("Consent_Popup_Open", {TextParameter("reason", reason)});
}

void FirebaseAnalyticsAdaptor::TrackHardcoreUserModel(const Text& probability, const TextMap& /*featureValues*/) {
  // The feature values are part of the overridden signature but are left out of the event; only
  // the probability is reported.
  SendEvent("Hardcore_User_Model_Result", {TextParameter("probability", probability)});
}

void FirebaseAnalyticsAdaptor::TrackAdChurnSegments(const Text& pSerialChurner, const Text& pAdTolerator,
                                                    const Text& pIntAdChurn, const Text& pIntAdChurnNoReturn) {
  // The four arguments have the same type, so their order must be matched to the names by hand: a
  // swap would compile and mislabel the values.
  SendEvent(
      "Ad_Churner_Segment_Assignment",
      {TextParameter("p_serial_churner", pSerialChurner), TextParameter("p_ad_tolerator", pAdTolerator),
       TextParameter("p_int_ad_churn", pIntAdChurn), TextParameter("p_int_ad_churn_no_return", pIntAdChurnNoReturn)});
}

void FirebaseAnalyticsAdaptor::TrackIDFAResponse(const Text& advertisingId, const Text& trackingEnabled,
                                                 const Text& errorMsg) {
  // Calls `Send` directly because `SendEvent` cannot carry an advertising id. An absent id becomes
  // an empty one, so the field is set either way and, with the ad consent, `advertising_id`
  // appears even when it is empty. Without the consent only the other two parameters go.
  Send(EventArgs{
      "IDFA_Response",
      std::vector<Parameter>{TextParameter("tracking_enabled", trackingEnabled), TextParameter("error", errorMsg)},
      advertisingId.value_or("")});
}

void FirebaseAnalyticsAdaptor::TrackPlixConsentPopupOpened(const EventData& eventData) {
  // `At` returns a reference into the caller's event data, not into the temporary `EventLayout`.
  // The count is sent as text and is not parsed.
  SendEvent("Plix_Consent_Popup_Opened", {TextParameter("popup_open_count", EventLayout(eventData).At(0))});
}

void FirebaseAnalyticsAdaptor::TrackPlixConsentPopupResult(const EventData& eventData) {
  // Element 0 must exist; if its text is absent, the result is sent as an empty value.
  SendEvent("Plix_Consent_Popup_Result", {TextParameter("plix_consent_result", EventLayout(eventData).At(0))});
}

// There is nothing to report beyond the event itself, so it takes the form without parameters.
void FirebaseAnalyticsAdaptor::TrackATTPopupOpened() { SendEvent("ATT_Popup_Opened"); }

void FirebaseAnalyticsAdaptor::TrackATTPopupResult(const EventData& eventData) {
  SendEvent("ATT_Popup_Result", {TextParameter("att_result", EventLayout(eventData).At(0))});
}

void FirebaseAnalyticsAdaptor::TrackATTBypassResult(const EventData& eventData) {
  // Shares the parameter name `att_result` with `TrackATTPopupResult`; the event name alone tells
  // the two apart.
  SendEvent("ATT_Bypass_Result", {TextParameter("att_result", EventLayout(eventData).At(0))});
}

void FirebaseAnalyticsAdaptor::TrackFakeNativeConsentPopupOpened() { SendEvent("Fake_Native_Popup_Opened"); }

void FirebaseAnalyticsAdaptor::TrackFakeNativeConsentPopupResult(const EventData& eventData) {
  SendEvent("Fake_Native_Popup_Result", {TextParameter("fake_native_popup_result", EventLayout(eventData).At(0))});
}

void FirebaseAnalyticsAdaptor::TrackRemoteConfigValues(const EventData& eventData) {
  // The whole configuration goes as a single text parameter and is not parsed here.
  SendEvent("Remote_Configs_Fetched", {TextParameter("config_json", EventLayout(eventData).At(0))});
}

// --- settings clicks

void FirebaseAnalyticsAdaptor::TrackSettingsVibrationClick(const EventData& eventData) {
  // The setting is part of the event name, not a parameter. Anything but a true flag, unreadable
  // text included, gives the off event; missing data throws.
  SendEvent(IsOn(eventData) ? "Settings_Vibration_On_Click" : "Settings_Vibration_Off_Click");
}

void FirebaseAnalyticsAdaptor::TrackSettingsSoundClick(const EventData& eventData) {
  // Follows the same rule as vibration, so an absent text also counts as off.
  SendEvent(IsOn(eventData) ? "Settings_Sound_On_Click" : "Settings_Sound_Off_Click");
}

void FirebaseAnalyticsAdaptor::TrackSettingsGDPRClick(const EventData& /*eventData*/) {
  // The event data is not read, so missing or empty data does not throw here, unlike in the two
  // clicks above.
  SendEvent("Settings_GDPR_View_Click");
}

// --- ads

void FirebaseAnalyticsAdaptor::TrackCustomAdImpression(const core::AdImpressionData& data) {
  // Revenue stays a double and its currency goes in a separate parameter, so the two belong
  // together. The platform is the constant `AdPlatform`, whichever network `data` names.
  SendEvent(
      "custom_ad_impression",
      {TextParameter(names::ParameterAdPlatform, std::string(AdPlatform)),
       TextParameter(names::ParameterAdSource, data.AdNetworkName),
       TextParameter(names::ParameterAdUnitName, data.AdUnit), TextParameter(names::ParameterAdFormat, data.Placement),
       DoubleParameter(names::ParameterValue, data.Revenue), TextParameter(names::ParameterCurrency, data.Currency)});
}

void FirebaseAnalyticsAdaptor::TrackRewardedAdTrigger(const std::string& rewardType, const std::string& adUnitID) {
  SendEvent("Ad_Rewarded_Trigger", {TextParameter("reward_type", rewardType), TextParameter("ad_unit_id", adUnitID)});
}

void FirebaseAnalyticsAdaptor::TrackRewardedAdImpression(const std::string& rewardType, const std::string& adNetwork,
                                                         const std::string& placementId, double revenue,
                                                         const std::string& adUnitID) {
  // There is no currency parameter here; among the ad events, `custom_ad_impression` is the one
  // that carries it.
  SendEvent("Ad_Rewarded_Impression", {TextParameter("reward_type", rewardType), TextParameter("ad_network", adNetwork),
                                       TextParameter("placement_id", placementId), DoubleParameter("revenue", revenue),
                                       TextParameter("ad_unit_id", adUnitID)});
}

void FirebaseAnalyticsAdaptor::TrackRewardedAdClick(const std::string& rewardType, const std::string& adUnitID) {
  SendEvent("Ad_Rewarded_Click", {TextParameter("reward_type", rewardType), TextParameter("ad_unit_id", adUnitID)});
}

void FirebaseAnalyticsAdaptor::TrackRewardedAdDismiss(const std::string& rewardType, const std::string& adUnitID) {
  SendEvent("Ad_Rewarded_Dismiss", {TextParameter("reward_type", rewardType), TextParameter("ad_unit_id", adUnitID)});
}

// The parameters tell the two apart: a dismissal has `reward_type`, while a status change has
// `status` and no reward type.
void FirebaseAnalyticsAdaptor::TrackRewardedAdStatusChanged(const std::string& adUnitId, bool status) {
  // The same event name as a dismissal.
  SendEvent("Ad_Rewarded_Dismiss",
            {TextParameter("ad_unit_id", adUnitId), TextParameter("status", std::string(ToString(status)))});
}

void FirebaseAnalyticsAdaptor::TrackRewardedAdReward(const std::string& rewardType, const std::string& adUnitID) {
  SendEvent("Ad_Rewarded_Reward", {TextParameter("reward_type", rewardType), TextParameter("ad_unit_id", adUnitID)});
}

void FirebaseAnalyticsAdaptor::TrackRewardedAdRequested(const std::string& adUnitID, const std::string& keywords) {
  // The requested, loaded and failed events carry no reward type, as their methods are not given
  // one.
  SendEvent("Ad_Rewarded_Requested", {TextParameter("ad_unit_id", adUnitID), TextParameter("keywords", keywords)});
}

void FirebaseAnalyticsAdaptor::TrackRewardedAdLoaded(const std::string& adUnitID) {
  SendEvent("Ad_Rewarded_Loaded", {TextParameter("ad_unit_id", adUnitID)});
}

void FirebaseAnalyticsAdaptor::TrackRewardedAdFailed(const std::string& adUnitID, const std::string& reason) {
  SendEvent("Ad_Rewarded_Failed", {TextParameter("ad_unit_id", adUnitID), TextParameter("reason", reason)});
}

void FirebaseAnalyticsAdaptor::TrackInterstitialAdTrigger(const std::string& context, const std::string& adUnitID) {
  // The context is named `context` here and in the reject, impression, click and dismiss events,
  // but `ad_context` in the requested, loaded and failed events.
  SendEvent("Ad_Interstitial_Trigger", {TextParameter("ad_unit_id", adUnitID), TextParameter("context", context)});
}

void FirebaseAnalyticsAdaptor::TrackInterstitialAdRejected(const std::string& context, const std::string& adUnitID,
                                                           const std::string& reason) {
  // A rejection and a failure both carry `reason` but stay separate events; a failure goes out as
  // `Ad_Interstitial_Failed`.
  SendEvent("Ad_Interstitial_Reject", {TextParameter("ad_unit_id", adUnitID), TextParameter("reason", reason),
                                       TextParameter("context", context)});
}

void FirebaseAnalyticsAdaptor::TrackInterstitialAdImpression(const std::string& context, const std::string& adNetwork,
                                                             const std::string& placementId, double revenue,
                                                             const std::string& adUnitID) {
  // The order in the event differs from the signature: the context comes first as an argument and
  // last as a parameter.
  SendEvent(
      "Ad_Interstitial_Impression",
      {TextParameter("ad_network", adNetwork), TextParameter("placement_id", placementId),
       DoubleParameter("revenue", revenue), TextParameter("ad_unit_id", adUnitID), TextParameter("context", context)});
}

void FirebaseAnalyticsAdaptor::TrackInterstitialAdClick(const std::string& context, const std::string& adUnitID) {
  SendEvent("Ad_Interstitial_Click", {TextParameter("ad_unit_id", adUnitID), TextParameter("context", context)});
}

void FirebaseAnalyticsAdaptor::TrackInterstitialAdDismiss(const std::string& context, const std::string& adUnitID) {
  SendEvent("Ad_Interstitial_Dismiss", {TextParameter("ad_unit_id", adUnitID), TextParameter("context", context)});
}

void FirebaseAnalyticsAdaptor::TrackInterstitialAdRequested(const std::string& context, const std::string& adUnitID,
                                                            const std::string& keywords) {
  // From here on the context goes first, under `ad_context`, where the interstitial events above
  // send it last as `context`.
  SendEvent("Ad_Interstitial_Requested", {TextParameter("ad_context", context), TextParameter("ad_unit_id", adUnitID),
                                          TextParameter("keywords", keywords)});
}

void FirebaseAnalyticsAdaptor::TrackInterstitialAdLoaded(const std::string& context, const std::string& adUnitID) {
  SendEvent("Ad_Interstitial_Loaded", {TextParameter("ad_context", context), TextParameter("ad_unit_id", adUnitID)});
}

void FirebaseAnalyticsAdaptor::TrackInterstitialAdFailed(const std::string& context, const std::string& adUnitID,
                                                         const std::string& reason) {
  SendEvent("Ad_Interstitial_Failed", {TextParameter("ad_context", context), TextParameter("ad_unit_id", adUnitID),
                                       TextParameter("reason", reason)});
}

void FirebaseAnalyticsAdaptor::TrackBannerAdImpression(const std::string& adNetwork, const std::string& placementId,
                                                       double revenue, const std::string& adUnitID) {
  // Like the rewarded impression without a reward type; the banner methods receive no context
  // either.
  SendEvent("Ad_Banner_Impression", {TextParameter("ad_network", adNetwork), TextParameter("placement_id", placementId),
                                     DoubleParameter("revenue", revenue), TextParameter("ad_unit_id", adUnitID)});
}

void FirebaseAnalyticsAdaptor::TrackBannerRequested(const std::string& adUnitID, const std::string& keywords) {
  SendEvent("Ad_Banner_Requested", {TextParameter("ad_unit_id", adUnitID), TextParameter("keywords", keywords)});
}

void FirebaseAnalyticsAdaptor::TrackBannerLoaded(const std::string& adUnitID) {
  SendEvent("Ad_Banner_Loaded", {TextParameter("ad_unit_id", adUnitID)});
}

void FirebaseAnalyticsAdaptor::TrackBannerFailed(const std::string& adUnitID, const std::string& reason) {
  // The reason is passed on as received, as in the rewarded and interstitial failures.
  SendEvent("Ad_Banner_Failed", {TextParameter("ad_unit_id", adUnitID), TextParameter("reason", reason)});
}

void FirebaseAnalyticsAdaptor::TrackBannerClick(const std::string& adUnitID) {
  SendEvent("Ad_Banner_Click", {TextParameter("ad_unit_id", adUnitID)});
}

void FirebaseAnalyticsAdaptor::TrackAdRequestTimeout(ml::AdType adType) {
  // There is no default case, so a value outside these three sends nothing; a new ad type needs
  // its own case to be reported.
  switch (adType) {
    case ml::AdType::Banner: SendEvent("Ad_Banner_Request_Timeout"); return;
    case ml::AdType::Rewarded: SendEvent("Ad_Rewarded_Request_Timeout"); return;
    case ml::AdType::Interstitial: SendEvent("Ad_Interstitial_Request_Timeout"); return;
  }
}

}  // namespace plix::analytics
