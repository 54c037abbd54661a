/*
 * Turns tracking calls into an event id plus an optional map of texts and passes them to
 * platform::DereRazuredu::TrackAnalyticsEvent. Control runs from a Track method, directly or
 * through a helper that builds the map, into SendEvent, the one place that chooses between sending
 * and queuing. Where EventData is used, its elements are read by position, so the order in which
 * the caller filled them decides which key a value gets. Events wait in _queuedEvents while
 * isAdaptorReady is false, and ClearQueue replays them. Consent is not consulted anywhere on this
 * path.
 */
#include "sdk/analytics/dere_razuredu_analytics_adaptor.h"

#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/analytics/event_layout.h"
#include "sdk/core/plix_extensions.h"
#include "sdk/platform/dere_razuredu.h"

namespace plix::analytics {
namespace {

using engine::invariant::ToString;

// SendWithPairs logs this one text both for a name without a value and for a repeated name, so the
// log alone does not tell which of the two stopped the event.
constexpr const char* kMalformed = "[Plix Platform Analytics Adaptor] Received eventData is not constructed properly.";

// A text of the backend map: the map holds no absent values, so an absent text goes as empty.
std::string Value(const Text& text) { return text.value_or(""); }

// The rewarded, interstitial and banner impressions share this conversion, so revenue has one text
// form whichever ad format earned it.
std::string Revenue(double revenue) { return core::PlixExtensions::ToInvariantFixedPointString(revenue); }

// Whether a settings click's flag says "True", in any letter case.
bool IsOn(const EventData& eventData) { return engine::invariant::ParseBool(EventLayout(eventData).Str(0)) == true; }

}  // namespace

DereRazureduAnalyticsAdaptor::DereRazureduAnalyticsAdaptor(std::string name) : AnalyticsAdaptor(std::move(name)) {}

// The Track methods all end here. The id and the map are finished before readiness is looked at,
// so a queued event keeps the values it had at the call, not those at the time of the replay.
void DereRazureduAnalyticsAdaptor::SendEvent(std::string eventId, std::optional<TextMap> parameters) {
  // The callback makes the same bridge call as the one in ClearQueue. The two must stay alike, or
  // an event would be reported differently depending on whether it had waited.
  _queuedEvents.SendOrQueue(
      isAdaptorReady, EventArgs{std::move(eventId), std::move(parameters)},
      [](const EventArgs& event) { platform::DereRazuredu::TrackAnalyticsEvent(event.eventId, event.parameters); });
}

// Despite its name this sends the waiting events rather than discarding them. It does not test
// isAdaptorReady, so the caller has to choose a moment when the bridge can take events. The bridge
// gets just the id and the map, so a replayed event carries no sign of having waited.
void DereRazureduAnalyticsAdaptor::ClearQueue() {
  _queuedEvents.Replay(
      [](const EventArgs& event) { platform::DereRazuredu::TrackAnalyticsEvent(event.eventId, event.parameters); });
}

// fixedKeys is taken by value and grows into the final map, while fixedElements says how many
// leading elements are already used up. The two numbers need not match: SendNamedEvent passes no
// keys with fixedElements 1, because its element 0 is the event id.
void DereRazureduAnalyticsAdaptor::SendWithPairs(std::string eventId, TextMap fixedKeys, const EventData& eventData,
                                                 std::size_t fixedElements) {
  EventLayout data(eventData);
  data.Require(fixedElements);
  // Names sit at fixedElements, fixedElements + 2 and so on, each followed by its value. With
  // fixedElements 2 and six elements, i takes 2 and 4 and adds the pairs at 2, 3 and 4, 5. With
  // two elements the loop does not run and the fixed keys go out alone.
  for (std::size_t i = fixedElements; i < data.Size(); i += 2) {
    // With fixedElements 2 and five elements, i = 4 makes i + 1 equal to the size, so the last
    // name has no value. Earlier pairs are already in fixedKeys, so the lookup also catches a name
    // repeated among the pairs, not just a clash with a fixed key.
    if (i + 1 >= data.Size() || fixedKeys.contains(data.Str(i))) {
      engine::Log::Error(kMalformed);
      // Returning here drops the whole event, including pairs already added, since they exist only
      // in the local map and SendEvent has not run.
      return;
    }
    fixedKeys[data.Str(i)] = data.Str(i + 1);
  }
  SendEvent(std::move(eventId), std::move(fixedKeys));
}

// Two elements, an id and a lone name, fail the pair check in SendWithPairs and send nothing,
// while three elements give an id and one pair.
void DereRazureduAnalyticsAdaptor::SendNamedEvent(const EventData& eventData) {
  EventLayout data(eventData);
  auto eventId = data.Str(0);
  // An id alone goes out without a map. If this branch were gone, SendWithPairs would skip its
  // loop and pass an empty map instead.
  if (data.Size() == 1) {
    SendEvent(std::move(eventId), std::nullopt);
    return;
  }
  SendWithPairs(std::move(eventId), {}, eventData, 1);
}

// Both player models share this layout and are told apart by the event id. An absent probability
// still produces its key, with an empty text.
void DereRazureduAnalyticsAdaptor::SendModelResult(std::string eventId, const Text& probability,
                                                   const TextMap& featureValues) {
  TextMap parameters{{"probability", Value(probability)}};
  // Features are written after the probability, so a feature named "probability" replaces it.
  // SendWithPairs treats a repeated key differently and refuses the event.
  for (const auto& [name, value] : featureValues) parameters[name] = value;
  SendEvent(std::move(eventId), std::move(parameters));
}

// Reads element 0 and nothing else; further elements are left out of the event without a log line.
// The counts, results and config text sent through here differ just in event id and key.
void DereRazureduAnalyticsAdaptor::SendFirstElement(std::string eventId, const char* key, const EventData& eventData) {
  SendEvent(std::move(eventId), TextMap{{key, EventLayout(eventData).Str(0)}});
}

// --- levels, custom events and purchases

void DereRazureduAnalyticsAdaptor::TrackLevelStart(const EventData& eventData) {
  // For the elements "5", "120", "mode", "hard" the event carries level 5, score 120 and mode
  // hard. An extra pair named "level" or "score" would clash with the fixed keys and stop the
  // event.
  EventLayout data(eventData);
  SendWithPairs("Level_Start", {{"level", data.Str(0)}, {"score", data.Str(1)}}, eventData, 2);
}

// Has the layout of a level start under another event id, so extra names must avoid the same two
// keys.
void DereRazureduAnalyticsAdaptor::TrackLevelComplete(const EventData& eventData) {
  EventLayout data(eventData);
  SendWithPairs("Level_Completed", {{"level", data.Str(0)}, {"score", data.Str(1)}}, eventData, 2);
}

// Element 1 goes out as progression here, where start and complete send it as score.
void DereRazureduAnalyticsAdaptor::TrackLevelFail(const EventData& eventData) {
  EventLayout data(eventData);
  SendWithPairs("Level_Failed", {{"level", data.Str(0)}, {"progression", data.Str(1)}}, eventData, 2);
}

// The level goes under level_id, as it does for a resume, whereas start, complete and fail use
// level. The key is part of what the backend receives, so comparing the two groups needs both
// names. It also means that an extra pair named "level" is accepted here but refused there.
void DereRazureduAnalyticsAdaptor::TrackLevelProgress(const EventData& eventData) {
  EventLayout data(eventData);
  SendWithPairs("Level_Progression", {{"level_id", data.Str(0)}, {"progression", data.Str(1)}}, eventData, 2);
}

// Three leading elements are fixed, so pairs begin at element 3: a resume with five elements has
// one extra pair, in elements 3 and 4.
void DereRazureduAnalyticsAdaptor::TrackLevelResumed(const EventData& eventData) {
  EventLayout data(eventData);
  SendWithPairs("Level_Resumed",
                {{"level_id", data.Str(0)}, {"progression", data.Str(1)}, {"resume_source", data.Str(2)}}, eventData,
                3);
}

// Handled exactly like TrackExternalEvent. The caller chooses the event id through element 0, and
// nothing in the event marks which of the two calls it came from.
void DereRazureduAnalyticsAdaptor::TrackCustomEvent(const EventData& eventData) { SendNamedEvent(eventData); }

void DereRazureduAnalyticsAdaptor::TrackExternalEvent(const EventData& eventData) { SendNamedEvent(eventData); }

// Elements 0 to 4 are read, and no name/value pairs are taken after them as the level events do.
// The currency goes under currencyCode here but under currency in the response.
void DereRazureduAnalyticsAdaptor::TrackIAPRequested(const EventData& eventData) {
  EventLayout data(eventData);
  data.Require(5);
  SendEvent("IAP_Requested", TextMap{{"currencyCode", data.Str(0)},
                                     {"amount", data.Str(1)},
                                     {"product_type", data.Str(2)},
                                     {"product_id", data.Str(3)},
                                     {"cart_type", data.Str(4)}});
}

// The layout is not the request's with fields appended: the receipt comes first and moves the rest
// along by one. The amount is element 1 in a request and element 2 here, and the status comes
// last.
void DereRazureduAnalyticsAdaptor::TrackIAPResponse(const EventData& eventData) {
  EventLayout data(eventData);
  data.Require(7);
  SendEvent("IAP_Response", TextMap{{"receipt", data.Str(0)},
                                    {"currency", data.Str(1)},
                                    {"amount", data.Str(2)},
                                    {"product_type", data.Str(3)},
                                    {"product_id", data.Str(4)},
                                    {"cart_type", data.Str(5)},
                                    {"status", data.Str(6)}});
}

// Takes the first four elements of an IAP request and no cart type. The currency key is the one
// the responses use, not currencyCode.
void DereRazureduAnalyticsAdaptor::TrackSubscriptionRequested(const EventData& eventData) {
  EventLayout data(eventData);
  data.Require(4);
  SendEvent("Subscription_Requested", TextMap{{"currency", data.Str(0)},
                                              {"amount", data.Str(1)},
                                              {"product_type", data.Str(2)},
                                              {"product_id", data.Str(3)}});
}

// Follows the IAP response without its cart type, so the status is element 5 here and element 6
// there.
void DereRazureduAnalyticsAdaptor::TrackSubscriptionResponse(const EventData& eventData) {
  EventLayout data(eventData);
  data.Require(6);
  SendEvent("Subscription_Response", TextMap{{"receipt", data.Str(0)},
                                             {"currency", data.Str(1)},
                                             {"amount", data.Str(2)},
                                             {"product_type", data.Str(3)},
                                             {"product_id", data.Str(4)},
                                             {"status", data.Str(5)}});
}

// The sign of the amount is not looked at, so zero or a negative amount is sent as it is.
void DereRazureduAnalyticsAdaptor::TrackResourceProgression(int amount) {
  SendEvent("Resource_Progression", TextMap{{"Cash", ToString(amount)}});
}

// Uses the same Cash key as TrackResourceProgression, so the event id is what separates the two.
void DereRazureduAnalyticsAdaptor::TrackResourceAd(int amount) {
  SendEvent("Resource_Ad", TextMap{{"Cash", ToString(amount)}});
}

// --- state cards, sessions and sign-up

void DereRazureduAnalyticsAdaptor::TrackSessionStateUpdate(const EventData& eventData) {
  EventLayout data(eventData);
  data.Require(8);
  // Element 7 is the session number although its key is listed second; times and durations fill
  // elements 1 to 6. Renumbering the elements to follow the order of the keys would put the start
  // time under session_no.
  SendEvent("Session_State_Card_Update", TextMap{{"session_id", data.Str(0)},
                                                 {"session_no", data.Str(7)},
                                                 {"start_time", data.Str(1)},
                                                 {"end_time", data.Str(2)},
                                                 {"online_duration", data.Str(3)},
                                                 {"offline_duration", data.Str(4)},
                                                 {"inactive_duration", data.Str(5)},
                                                 {"total_duration", data.Str(6)}});
}

void DereRazureduAnalyticsAdaptor::TrackLevelStateUpdate(const EventData& eventData) {
  EventLayout data(eventData);
  data.Require(9);
  // Elements and keys run in the same order here, 0 to 8, unlike the session card. The number at
  // element 1 moves the times along: the start time is element 2 here and element 1 there.
  SendEvent("Level_State_Card_Update", TextMap{{"level_id", data.Str(0)},
                                               {"attemp_no", data.Str(1)},
                                               {"start_time", data.Str(2)},
                                               {"end_time", data.Str(3)},
                                               {"status", data.Str(4)},
                                               {"online_duration", data.Str(5)},
                                               {"offline_duration", data.Str(6)},
                                               {"inactive_duration", data.Str(7)},
                                               {"total_duration", data.Str(8)}});
}

// Callers pass the session number last, while the map lists it beside the session id. An absent
// Text goes out empty, so the set of keys stays the same, but the backend cannot tell an absent
// value from one that was empty to begin with.
void DereRazureduAnalyticsAdaptor::TrackSessionStart(const Text& sdkVersion, const Text& sessionID,
                                                     const Text& startTime, const Text& freshMemory,
                                                     const Text& sessionNo) {
  SendEvent("SDKSession_Start", TextMap{{"sdk_version", Value(sdkVersion)},
                                        {"session_id", Value(sessionID)},
                                        {"session_no", Value(sessionNo)},
                                        {"start_time", Value(startTime)},
                                        {"fresh_memory", Value(freshMemory)}});
}

// The time goes under end_time; the start, pause and continue events each have their own time key
// as well. The duration is passed through as given, and nothing here derives it from the times.
void DereRazureduAnalyticsAdaptor::TrackSessionEnd(const Text& sdkVersion, const Text& sessionID, const Text& endTime,
                                                   const Text& duration, const Text& sessionNo) {
  SendEvent("SDKSession_End", TextMap{{"sdk_version", Value(sdkVersion)},
                                      {"session_id", Value(sessionID)},
                                      {"session_no", Value(sessionNo)},
                                      {"end_time", Value(endTime)},
                                      {"duration", Value(duration)}});
}

void DereRazureduAnalyticsAdaptor::TrackSessionPause(const Text& sdkVersion, const Text& sessionID,
                                                     const Text& pauseTime, const Text& duration,
                                                     const Text& sessionNo) {
  SendEvent("SDKSession_Pause", TextMap{{"sdk_version", Value(sdkVersion)},
                                        {"session_id", Value(sessionID)},
                                        {"session_no", Value(sessionNo)},
                                        {"pause_time", Value(pauseTime)},
                                        {"duration", Value(duration)}});
}

// Of the SDKSession events this one carries both a duration and fresh_memory: a start has just the
// memory, an end or a pause just the duration.
void DereRazureduAnalyticsAdaptor::TrackSessionContinue(const Text& sdkVersion, const Text& sessionID,
                                                        const Text& continueTime, const Text& duration,
                                                        const Text& freshMemory, const Text& sessionNo) {
  SendEvent("SDKSession_Continue", TextMap{{"sdk_version", Value(sdkVersion)},
                                           {"session_id", Value(sessionID)},
                                           {"session_no", Value(sessionNo)},
                                           {"continue_time", Value(continueTime)},
                                           {"duration", Value(duration)},
                                           {"fresh_memory", Value(freshMemory)}});
}

void DereRazureduAnalyticsAdaptor::TrackSignUp(const Text& appVersion, const Text& deviceModel) {
  SendEvent("Sign_Up", TextMap{{"app_version", Value(appVersion)}, {"device_model", Value(deviceModel)}});
}

// --- ads

void DereRazureduAnalyticsAdaptor::TrackRewardedAdTrigger(const std::string& rewardType, const std::string& adUnitID) {
  SendEvent("Ad_Rewarded_Trigger", TextMap{{"reward_type", rewardType}, {"ad_unit_id", adUnitID}});
}

// The reward type, network, placement and ad unit are all plain strings, so the compiler does not
// notice swapped arguments; check the order at each call.
void DereRazureduAnalyticsAdaptor::TrackRewardedAdImpression(const std::string& rewardType,
                                                             const std::string& adNetwork,
                                                             const std::string& placementId, double revenue,
                                                             const std::string& adUnitID) {
  SendEvent("Ad_Rewarded_Impression", TextMap{{"reward_type", rewardType},
                                              {"ad_network", adNetwork},
                                              {"placement_id", placementId},
                                              {"revenue", Revenue(revenue)},
                                              {"ad_unit_id", adUnitID}});
}

void DereRazureduAnalyticsAdaptor::TrackRewardedAdClick(const std::string& rewardType, const std::string& adUnitID) {
  SendEvent("Ad_Rewarded_Click", TextMap{{"reward_type", rewardType}, {"ad_unit_id", adUnitID}});
}

void DereRazureduAnalyticsAdaptor::TrackRewardedAdDismiss(const std::string& rewardType, const std::string& adUnitID) {
  SendEvent("Ad_Rewarded_Dismiss", TextMap{{"reward_type", rewardType}, {"ad_unit_id", adUnitID}});
}

// The status travels as text through the same conversion as the consent flags, so booleans look
// alike across events.
void DereRazureduAnalyticsAdaptor::TrackRewardedAdStatusChanged(const std::string& adUnitId, bool status) {
  SendEvent("Ad_Rewarded_Status_Changed", TextMap{{"ad_unit_id", adUnitId}, {"status", std::string(ToString(status))}});
}

void DereRazureduAnalyticsAdaptor::TrackRewardedAdReward(const std::string& rewardType, const std::string& adUnitID) {
  SendEvent("Ad_Rewarded_Reward", TextMap{{"reward_type", rewardType}, {"ad_unit_id", adUnitID}});
}

void DereRazureduAnalyticsAdaptor::TrackRewardedAdRequested(const std::string& adUnitID, const std::string& keywords) {
  SendEvent("Ad_Rewarded_Requested", TextMap{{"ad_unit_id", adUnitID}, {"keywords", keywords}});
}

void DereRazureduAnalyticsAdaptor::TrackRewardedAdLoaded(const std::string& adUnitID) {
  SendEvent("Ad_Rewarded_Loaded", TextMap{{"ad_unit_id", adUnitID}});
}

// The reason is passed on unchanged, so its wording is up to the caller.
void DereRazureduAnalyticsAdaptor::TrackRewardedAdFailed(const std::string& adUnitID, const std::string& reason) {
  SendEvent("Ad_Rewarded_Failed", TextMap{{"ad_unit_id", adUnitID}, {"reason", reason}});
}

// The context is the first argument but the second key. What counts is the key each value is
// paired with, not its place in the list.
void DereRazureduAnalyticsAdaptor::TrackInterstitialAdTrigger(const std::string& context, const std::string& adUnitID) {
  SendEvent("Ad_Interstitial_Trigger", TextMap{{"ad_unit_id", adUnitID}, {"context", context}});
}

// The event id ends in Reject while the method says Rejected. Ids have to be looked up in these
// strings, not derived from method names.
void DereRazureduAnalyticsAdaptor::TrackInterstitialAdRejected(const std::string& context, const std::string& adUnitID,
                                                               const std::string& reason) {
  SendEvent("Ad_Interstitial_Reject", TextMap{{"ad_unit_id", adUnitID}, {"reason", reason}, {"context", context}});
}

void DereRazureduAnalyticsAdaptor::TrackInterstitialAdImpression(const std::string& context,
                                                                 const std::string& adNetwork,
                                                                 const std::string& placementId, double revenue,
                                                                 const std::string& adUnitID) {
  SendEvent("Ad_Interstitial_Impression", TextMap{{"ad_network", adNetwork},
                                                  {"placement_id", placementId},
                                                  {"revenue", Revenue(revenue)},
                                                  {"ad_unit_id", adUnitID},
                                                  {"context", context}});
}

void DereRazureduAnalyticsAdaptor::TrackInterstitialAdClick(const std::string& context, const std::string& adUnitID) {
  SendEvent("Ad_Interstitial_Click", TextMap{{"ad_unit_id", adUnitID}, {"context", context}});
}

void DereRazureduAnalyticsAdaptor::TrackInterstitialAdDismiss(const std::string& context, const std::string& adUnitID) {
  SendEvent("Ad_Interstitial_Dismiss", TextMap{{"ad_unit_id", adUnitID}, {"context", context}});
}

// Requested, loaded and failed send the context under ad_context, while trigger, reject,
// impression, click and dismiss send it under context. Following one ad through its whole life
// means looking for both keys.
void DereRazureduAnalyticsAdaptor::TrackInterstitialAdRequested(const std::string& context, const std::string& adUnitID,
                                                                const std::string& keywords) {
  SendEvent("Ad_Interstitial_Requested",
            TextMap{{"ad_context", context}, {"ad_unit_id", adUnitID}, {"keywords", keywords}});
}

void DereRazureduAnalyticsAdaptor::TrackInterstitialAdLoaded(const std::string& context, const std::string& adUnitID) {
  SendEvent("Ad_Interstitial_Loaded", TextMap{{"ad_context", context}, {"ad_unit_id", adUnitID}});
}

void DereRazureduAnalyticsAdaptor::TrackInterstitialAdFailed(const std::string& context, const std::string& adUnitID,
                                                             const std::string& reason) {
  SendEvent("Ad_Interstitial_Failed", TextMap{{"ad_context", context}, {"ad_unit_id", adUnitID}, {"reason", reason}});
}

void DereRazureduAnalyticsAdaptor::TrackBannerClick(const std::string& adUnitID) {
  SendEvent("Ad_Banner_Click", TextMap{{"ad_unit_id", adUnitID}});
}

// Network, placement, revenue and ad unit are the keys the three impression events share; the
// rewarded one adds a reward type and the interstitial one a context.
void DereRazureduAnalyticsAdaptor::TrackBannerAdImpression(const std::string& adNetwork, const std::string& placementId,
                                                           double revenue, const std::string& adUnitID) {
  SendEvent("Ad_Banner_Impression", TextMap{{"ad_network", adNetwork},
                                            {"placement_id", placementId},
                                            {"revenue", Revenue(revenue)},
                                            {"ad_unit_id", adUnitID}});
}

void DereRazureduAnalyticsAdaptor::TrackBannerRequested(const std::string& adUnitID, const std::string& keywords) {
  SendEvent("Ad_Banner_Requested", TextMap{{"ad_unit_id", adUnitID}, {"keywords", keywords}});
}

void DereRazureduAnalyticsAdaptor::TrackBannerLoaded(const std::string& adUnitID) {
  SendEvent("Ad_Banner_Loaded", TextMap{{"ad_unit_id", adUnitID}});
}

void DereRazureduAnalyticsAdaptor::TrackBannerFailed(const std::string& adUnitID, const std::string& reason) {
  SendEvent("Ad_Banner_Failed", TextMap{{"ad_unit_id", adUnitID}, {"reason", reason}});
}

// The ad format is told by the event id and no map is sent, so a timeout does not say which ad
// unit it concerns.
void DereRazureduAnalyticsAdaptor::TrackAdRequestTimeout(ml::AdType adType) {
  // There is no default case: a value outside these three sends nothing, and a new ad type needs
  // its own line here to be reported.
  switch (adType) {
    case ml::AdType::Banner: SendEvent("Ad_Banner_Request_Timeout", std::nullopt); break;
    case ml::AdType::Rewarded: SendEvent("Ad_Rewarded_Request_Timeout", std::nullopt); break;
    case ml::AdType::Interstitial: SendEvent("Ad_Interstitial_Request_Timeout", std::nullopt); break;
  }
}

// --- settings screen

void DereRazureduAnalyticsAdaptor::TrackSettingsVibrationClick(const EventData& eventData) {
  // The flag picks the event id instead of travelling as a parameter, so on and off are separate
  // events. A text that does not parse as true gives the Off event, just as "False" does.
  SendEvent(IsOn(eventData) ? "Settings_Vibration_On_Click" : "Settings_Vibration_Off_Click", std::nullopt);
}

void DereRazureduAnalyticsAdaptor::TrackSettingsSoundClick(const EventData& eventData) {
  auto on = IsOn(eventData);
  // This line is written before SendEvent decides what to do, so it appears in the log even when
  // the event is merely queued.
  engine::Log::Info("[Plix Platform Analytics Adaptor] sound event sent");
  SendEvent(on ? "Settings_Sound_On_Click" : "Settings_Sound_Off_Click", std::nullopt);
}

// The data is ignored, so the event is the same whatever the caller passes.
void DereRazureduAnalyticsAdaptor::TrackSettingsGDPRClick(const EventData&) {
  SendEvent("Settings_GDPR_View_Click", std::nullopt);
}

// --- consent, permission prompts and remote values

void DereRazureduAnalyticsAdaptor::TrackConsentStatusChange(core::ConsentChangeReason reason,
                                                            core::ConsentApplicability applicability,
                                                            bool analyticsConsent, bool adConsent) {
  // The enums go out as the names engine::EnumName gives, not as numbers. Each consent has its own
  // key, so analytics granted with ads refused stays visible as such.
  SendEvent("Consent_Status_Change", TextMap{{"reason", engine::EnumName(reason)},
                                             {"applicability", engine::EnumName(applicability)},
                                             {"analytics_consent", std::string(ToString(analyticsConsent))},
                                             {"ad_consent", std::string(ToString(adConsent))}});
}

void DereRazureduAnalyticsAdaptor::TrackConsentPopupOpen(const Text& reason) {
  SendEvent("Consent_Popup_Open", TextMap{{"reason", Value(reason)}});
}

void DereRazureduAnalyticsAdaptor::TrackIDFAResponse(const Text& advertisingId, const Text& trackingEnabled,
                                                     const Text& errorMsg) {
  // An absent error message still produces the error key with an empty text, so test the value and
  // not the presence of the key.
  SendEvent("IDFA_Response", TextMap{{"advertising_id", Value(advertisingId)},
                                     {"tracking_enabled", Value(trackingEnabled)},
                                     {"error", Value(errorMsg)}});
}

// The value under popup_open_count is whatever element 0 holds; no counting happens here.
void DereRazureduAnalyticsAdaptor::TrackPlixConsentPopupOpened(const EventData& eventData) {
  SendFirstElement("Plix_Consent_Popup_Opened", "popup_open_count", eventData);
}

void DereRazureduAnalyticsAdaptor::TrackPlixConsentPopupResult(const EventData& eventData) {
  SendFirstElement("Plix_Consent_Popup_Result", "plix_consent_result", eventData);
}

// The Plix popup reports a count when it opens, but this one sends no map.
void DereRazureduAnalyticsAdaptor::TrackATTPopupOpened() { SendEvent("ATT_Popup_Opened", std::nullopt); }

void DereRazureduAnalyticsAdaptor::TrackATTPopupResult(const EventData& eventData) {
  SendFirstElement("ATT_Popup_Result", "att_result", eventData);
}

// Shares the att_result key with TrackATTPopupResult, so a reader must go by the event id to tell
// a bypass from a popup answer.
void DereRazureduAnalyticsAdaptor::TrackATTBypassResult(const EventData& eventData) {
  SendFirstElement("ATT_Bypass_Result", "att_result", eventData);
}

void DereRazureduAnalyticsAdaptor::TrackFakeNativeConsentPopupOpened() {
  SendEvent("Fake_Native_Popup_Opened", std::nullopt);
}

void DereRazureduAnalyticsAdaptor::TrackFakeNativeConsentPopupResult(const EventData& eventData) {
  SendFirstElement("Fake_Native_Popup_Result", "fake_native_result", eventData);
}

// Element 0 goes out as one text under config_json and is neither parsed nor checked here.
void DereRazureduAnalyticsAdaptor::TrackRemoteConfigValues(const EventData& eventData) {
  SendFirstElement("Remote_Configs_Fetched", "config_json", eventData);
}

// --- player models

void DereRazureduAnalyticsAdaptor::TrackHardcoreUserModel(const Text& probability, const TextMap& featureValues) {
  // Features go into the same flat map as the probability, so each feature name becomes a key of
  // the event.
  SendModelResult("Hardcore_User_Model_Result", probability, featureValues);
}

void DereRazureduAnalyticsAdaptor::TrackHighValueUserModel(const Text& probability, const TextMap& featureValues) {
  SendModelResult("High_Value_User_Model_Result", probability, featureValues);
}

void DereRazureduAnalyticsAdaptor::TrackAdChurnSegments(const Text& pSerialChurner, const Text& pAdTolerator,
                                                        const Text& pIntAdChurn, const Text& pIntAdChurnNoReturn) {
  // The keys p_int_ad_churn and p_int_ad_churn_no_return also occur in Ad_Churn_Probabilities, so
  // these values have to be read together with the event id.
  SendEvent("Ad_Churner_Segment_Assignment", TextMap{{"p_serial_churner", Value(pSerialChurner)},
                                                     {"p_ad_tolerator", Value(pAdTolerator)},
                                                     {"p_int_ad_churn", Value(pIntAdChurn)},
                                                     {"p_int_ad_churn_no_return", Value(pIntAdChurnNoReturn)}});
}

// The first three arguments are followed by their NoReturn counterparts in the same order. All six
// have the type Text, so a swapped pair compiles and ends up under the wrong keys.
void DereRazureduAnalyticsAdaptor::TrackAdChurnModel(const Text& pAdChurn, const Text& pIntAdChurn,
                                                     const Text& pRewAdChurn, const Text& pAdChurnNoReturn,
                                                     const Text& pIntAdChurnNoReturn, const Text& pRewAdChurnNoReturn) {
  SendEvent("Ad_Churn_Probabilities", TextMap{{"p_ad_churn", Value(pAdChurn)},
                                              {"p_int_ad_churn", Value(pIntAdChurn)},
                                              {"p_rew_ad_churn", Value(pRewAdChurn)},
                                              {"p_ad_churn_no_return", Value(pAdChurnNoReturn)},
                                              {"p_int_ad_churn_no_return", Value(pIntAdChurnNoReturn)},
                                              {"p_rew_ad_churn_no_return", Value(pRewAdChurnNoReturn)}});
}

}  // namespace plix::analytics
