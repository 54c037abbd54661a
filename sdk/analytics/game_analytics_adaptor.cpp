/*
 * Turns tracking calls into game analytics events and hands them to the SDK. The Track methods
 * take plain arguments or read numbered elements through EventLayout, build an event with one of
 * the static factories, and pass it to the inherited Send. Purchases go through SendBusiness, ad
 * impressions through SendImpression and session calls through SendSession, which add conversion
 * or a second event on the way. Deliver is the other end: it looks at the event's Type and makes
 * the matching SDK call. Design event ids are colon-separated paths whose last segments hold the
 * details, so changing a prefix or the order of segments changes the id that gets reported.
 */
#include "sdk/analytics/game_analytics_adaptor.h"

#include <fmt/format.h>
#include <cmath>

#include "engine/enum_names.h"
#include "engine/invariant.h"
#include "engine/log.h"
#include "sdk/analytics/event_layout.h"

namespace plix::analytics {
namespace {

using standin::game_analytics::GameAnalyticsSdk;
using Status = GameAnalyticsEventArgs::ProgressionStatus;
using engine::invariant::ToString;

// "Level_" and element 0 read as a whole number (which throws when it is not one).
std::string LevelName(const EventLayout& data) { return "Level_" + ToString(data.Integer(0)); }

// Element `index` as a number; 0 when it is not one.
float Progress(const EventLayout& data, std::size_t index) {
  // Unlike LevelName, which throws on a bad level number, unreadable text here falls back to 0, so
  // the event still goes out with a value of 0.
  return engine::invariant::ParseFloat(data.Str(index)).value_or(0);
}

// Makes an owned string of the bool's text, so that it can be joined into an event id with + or
// passed to fmt.
std::string Flag(bool value) { return std::string(ToString(value)); }

}  // namespace

// --- events

GameAnalyticsEventArgs GameAnalyticsEventArgs::NewResourceEvent(FlowTypes flowType, std::string currency, int amount,
                                                                std::string itemType, std::string itemId) {
  GameAnalyticsEventArgs args;
  // Type selects the fields Deliver will read. CartType stays empty here because a resource event
  // does not pass it on.
  args.Type = EventType::Resource;
  args.FlowType = flowType;
  args.Currency = std::move(currency);
  args.Amount = amount;
  args.ItemType = std::move(itemType);
  args.ItemId = std::move(itemId);
  return args;
}

// The amount must already be in cents; this factory stores it unchanged, and the conversion from
// text happens in SendBusiness.
GameAnalyticsEventArgs GameAnalyticsEventArgs::NewBusinessEvent(std::string currency, int amount, std::string itemType,
                                                                std::string itemId, std::string cartType) {
  GameAnalyticsEventArgs args;
  args.Type = EventType::Business;
  args.Currency = std::move(currency);
  args.Amount = amount;
  args.ItemType = std::move(itemType);
  args.ItemId = std::move(itemId);
  args.CartType = std::move(cartType);
  return args;
}

// Builds on the overload without a score, so both kinds share one place that sets the type, status
// and level name, and then fills in Score.
GameAnalyticsEventArgs GameAnalyticsEventArgs::NewProgressionEvent(ProgressionStatus progStatus,
                                                                   std::string progression01, int score) {
  auto args = NewProgressionEvent(progStatus, std::move(progression01));
  args.Score = score;
  return args;
}

GameAnalyticsEventArgs GameAnalyticsEventArgs::NewProgressionEvent(ProgressionStatus progStatus,
                                                                   std::string progression01) {
  // Score is left empty, which keeps "no score" distinct from a score of 0. TrackLevelFail relies
  // on this.
  GameAnalyticsEventArgs args;
  args.Type = EventType::Progress;
  args.ProgStatus = progStatus;
  args.Progression01 = std::move(progression01);
  return args;
}

GameAnalyticsEventArgs GameAnalyticsEventArgs::NewDesignEvent(std::string eventName, float value) {
  // The overload without a value sets the type and name; only Value is added here. An explicit 0
  // is therefore still a present value, not an absent one.
  auto args = NewDesignEvent(std::move(eventName));
  args.Value = value;
  return args;
}

GameAnalyticsEventArgs GameAnalyticsEventArgs::NewDesignEvent(std::string eventName) {
  // Value stays empty, and Deliver passes that empty optional on for events that are only an id.
  GameAnalyticsEventArgs args;
  args.Type = EventType::Design;
  args.EventName = std::move(eventName);
  return args;
}

// --- sending

GameAnalyticsAdaptor::GameAnalyticsAdaptor(std::string name)
    : ConsentGatedAdaptor<GameAnalyticsEventArgs>(std::move(name)) {}

// Maps the event's Type to one SDK call and passes only the fields that belong to that kind. There
// is no default case, so a new EventType needs its own case here or its events end without a call.
void GameAnalyticsAdaptor::Deliver(const EventArgs& args) {
  auto sdk = GameAnalyticsSdk::Get();
  switch (args.Type) {
    case EventType::Business:
      sdk->AddBusinessEvent(args.Currency, args.Amount, args.ItemType, args.ItemId, args.CartType);
      return;
    // Value is passed as the optional itself, so an event without a number is not turned into one
    // with 0.
    case EventType::Design: sdk->AddDesignEvent(args.EventName, args.Value); return;
    case EventType::Progress: sdk->AddProgressionEvent(args.ProgStatus, args.Progression01, args.Score); return;
    case EventType::Resource:
      // Amount is an int for both business and resource events; only the resource call takes it as
      // a float, hence the cast.
      sdk->AddResourceEvent(args.FlowType, args.Currency, static_cast<float>(args.Amount), args.ItemType, args.ItemId);
      return;
  }
}

// Goes straight to the SDK's custom id and builds no event, so it does not pass through Deliver.
void GameAnalyticsAdaptor::DeliverUserId(const std::string& userId) { GameAnalyticsSdk::Get()->SetCustomId(userId); }

// Common path for the four purchase methods. It parses the amount text, checks that it fits an int
// once in cents, and only then builds the event, so a rejected amount leaves an error in the log
// and no event.
void GameAnalyticsAdaptor::SendBusiness(const std::string& currency, const std::string& amountText,
                                        std::string itemType, std::string itemId, std::string cartType) {
  auto amount = engine::invariant::ParseDouble(amountText);
  // The checks run on the amount times 100, because that is the number that has to fit an int. An
  // amount of 30000000 gives 3000000000, above 2147483647, and is refused; 1e307 overflows to
  // infinity and fails isfinite, as does NaN. The order matters, since the cast below is only well
  // defined for values that passed. Taking fabs applies the same limit to negative amounts, which
  // are let through. Rounding rather than truncating matters too: 19.99 times 100 is slightly
  // below 1999 in binary floating point, and a plain cast would give 1998.
  if (!amount || !std::isfinite(*amount * 100) || std::fabs(*amount * 100) > 2147483647.0) {
    engine::Log::Error("[TRACK][FAIL] amount FORMAT FAIL:" + amountText);
    return;
  }
  // In cents, rounded: 4.99 is 499.
  auto cents = static_cast<int>(std::lround(*amount * 100));
  // Only the strings taken by value are moved; currency is a const reference and is copied into
  // the event.
  Send(EventArgs::NewBusinessEvent(currency, cents, std::move(itemType), std::move(itemId), std::move(cartType)));
}

// Sends two events, in this order: the impression with its revenue as the value, then a value-less
// event naming the ad unit. Revenue is narrowed from double to float because design values are
// floats.
void GameAnalyticsAdaptor::SendImpression(std::string eventName, double revenue, std::string adUnitEvent) {
  Send(EventArgs::NewDesignEvent(std::move(eventName), static_cast<float>(revenue)));
  SendDesign(std::move(adUnitEvent));
}

// The session id travels as the event's numeric value, not as part of the id text.
void GameAnalyticsAdaptor::SendSession(std::string eventName, const Text& sessionID) {
  auto value = engine::invariant::ParseFloat(sessionID.value_or(""));
  // A session id that does not parse throws before Send, so no event leaves. This differs from
  // SendBusiness, which logs and returns, so callers of the session methods must expect the
  // exception.
  if (!value) throw LayoutError("the session id is not a number");
  Send(EventArgs::NewDesignEvent(std::move(eventName), *value));
}

// --- purchases

void GameAnalyticsAdaptor::TrackIAPRequested(const EventData& eventData) {
  // Elements in order: currency, amount text, item type, item id, cart type. They are passed on
  // unchanged.
  EventLayout data(eventData);
  data.Require(5);
  SendBusiness(data.Str(0), data.Str(1), data.Str(2), data.Str(3), data.Str(4));
}

void GameAnalyticsAdaptor::TrackIAPResponse(const EventData& eventData) {
  EventLayout data(eventData);
  // The count is checked before anything is read; the highest index used is 6. Element 0 is not
  // used, so currency and amount sit one place later than in the request.
  data.Require(7);
  // Status and product type are folded into the item type: with "OK" in element 6 and "gem" in
  // element 3 it becomes "StatusOK_Product_Typegem".
  SendBusiness(data.Str(1), data.Str(2), "Status" + data.Str(6) + "_Product_Type" + data.Str(3), data.Str(4),
               data.Str(5));
}

void GameAnalyticsAdaptor::TrackSubscriptionRequested(const EventData& eventData) {
  EventLayout data(eventData);
  data.Require(4);
  // The layout read here has no cart element, so the cart type is the fixed text "Cart_Type", and
  // the item id gets a "Product_Id" prefix: "42" becomes "Product_Id42".
  SendBusiness(data.Str(0), data.Str(1), data.Str(2), "Product_Id" + data.Str(3), "Cart_Type");
}

void GameAnalyticsAdaptor::TrackSubscriptionResponse(const EventData& eventData) {
  EventLayout data(eventData);
  data.Require(6);
  // Shifted by one against the request, as with the in-app purchase pair: element 0 is skipped,
  // and the status comes from the last required element, 5.
  SendBusiness(data.Str(1), data.Str(2), "Status" + data.Str(5) + "_Product_Type" + data.Str(3),
               "Product_Id" + data.Str(4), "Cart_Type");
}

void GameAnalyticsAdaptor::TrackResourceProgression(int amount) {
  // The amount goes in as given, with no conversion to cents. TrackResourceAd differs only in item
  // type and item id, which tell the two sources of "Cash" apart.
  Send(EventArgs::NewResourceEvent(EventArgs::FlowTypes::Source, "Cash", amount, "GamePlay", "Progression"));
}

void GameAnalyticsAdaptor::TrackResourceAd(int amount) {
  Send(EventArgs::NewResourceEvent(EventArgs::FlowTypes::Source, "Cash", amount, "Advertising", "RewardedAd"));
}

// --- levels

void GameAnalyticsAdaptor::TrackLevelStart(const EventData& eventData) {
  EventLayout data(eventData);
  // Element 1 is the score and is read as a whole number. If reading the level or the score
  // throws, Send is not reached and nothing goes out.
  Send(EventArgs::NewProgressionEvent(Status::Start, LevelName(data), data.Integer(1)));
}

void GameAnalyticsAdaptor::TrackLevelComplete(const EventData& eventData) {
  EventLayout data(eventData);
  Send(EventArgs::NewProgressionEvent(Status::Complete, LevelName(data), data.Integer(1)));
}

void GameAnalyticsAdaptor::TrackLevelFail(const EventData& eventData) {
  EventLayout data(eventData);
  // Uses the overload without a score, so element 1 is not read even if it is there.
  Send(EventArgs::NewProgressionEvent(Status::Fail, LevelName(data)));
}

void GameAnalyticsAdaptor::TrackLevelProgress(const EventData& eventData) {
  EventLayout data(eventData);
  // Sent as a design event rather than a progression event, with the progress as its value.
  // Elements "7" and "0.5" give the id "Level_Progression:Level_7" with the value 0.5.
  Send(EventArgs::NewDesignEvent("Level_Progression:" + LevelName(data), Progress(data, 1)));
}

void GameAnalyticsAdaptor::TrackLevelResumed(const EventData& eventData) {
  EventLayout data(eventData);
  // Element 2 becomes the last id segment, while element 1 is the value: "3", "0.25" and "menu"
  // give "Level_Resumed:Level_3:menu" with 0.25.
  Send(EventArgs::NewDesignEvent("Level_Resumed:" + LevelName(data) + ":" + data.Str(2), Progress(data, 1)));
}

// --- sessions, sign-up and consent

void GameAnalyticsAdaptor::TrackSessionStart(const Text& sdkVersion, const Text& sessionID, const Text& /*startTime*/,
                                             const Text& freshMemory, const Text& /*sessionNo*/) {
  // A missing text becomes an empty segment and its colon stays, so version "1.2" without a memory
  // text gives "SDKSession:Start:1.2:". The start time and session number are not sent.
  SendSession("SDKSession:Start:" + sdkVersion.value_or("") + ":" + freshMemory.value_or(""), sessionID);
}

void GameAnalyticsAdaptor::TrackSessionEnd(const Text& sdkVersion, const Text& sessionID, const Text& /*endTime*/,
                                           const Text& /*duration*/, const Text& /*sessionNo*/) {
  // End and pause carry only the version in the id, whereas start and continue also append the
  // fresh-memory text.
  SendSession("SDKSession:End:" + sdkVersion.value_or(""), sessionID);
}

void GameAnalyticsAdaptor::TrackSessionContinue(const Text& sdkVersion, const Text& sessionID,
                                                const Text& /*continueTime*/, const Text& /*duration*/,
                                                const Text& freshMemory, const Text& /*sessionNo*/) {
  SendSession("SDKSession:Continue:" + sdkVersion.value_or("") + ":" + freshMemory.value_or(""), sessionID);
}

void GameAnalyticsAdaptor::TrackSessionPause(const Text& sdkVersion, const Text& sessionID, const Text& /*pauseTime*/,
                                             const Text& /*duration*/, const Text& /*sessionNo*/) {
  SendSession("SDKSession:Pause:" + sdkVersion.value_or(""), sessionID);
}

void GameAnalyticsAdaptor::TrackSignUp(const Text& appVersion, const Text& deviceModel) {
  SendDesign("SignUp:" + appVersion.value_or("") + ":" + deviceModel.value_or(""));
}

void GameAnalyticsAdaptor::TrackConsentStatusChange(core::ConsentChangeReason reason,
                                                    core::ConsentApplicability applicability, bool analyticsConsent,
                                                    bool adConsent) {
  // The two enum names and two flags form one segment joined by question marks, so the
  // colon-separated depth of the id stays the same whatever the consent state.
  SendDesign(fmt::format("Consent:StatusChange:{}?{}?{}?{}", engine::EnumName(reason), engine::EnumName(applicability),
                         Flag(analyticsConsent), Flag(adConsent)));
}

void GameAnalyticsAdaptor::TrackConsentPopupOpen(const Text& reason) {
  SendDesign("Consent:PopupOpen:" + reason.value_or(""));
}

void GameAnalyticsAdaptor::TrackIDFAResponse(const Text& /*advertisingId*/, const Text& trackingEnabled,
                                             const Text& errorMsg) {
  // The advertising id is left out of the event. The error text is reduced to a flag as well: a
  // missing message and an empty one both count as no error.
  SendDesign("IDFAResponse:" + trackingEnabled.value_or("") + ":" + Flag(!errorMsg.value_or("").empty()));
}

void GameAnalyticsAdaptor::TrackPlixConsentPopupOpened(const EventData& eventData) {
  // Element 0 is appended as it stands and is the only element read. The other popup and bypass
  // events that take EventData follow the same pattern.
  SendDesign("Plix:Consent:Popup:Opened:" + EventLayout(eventData).Str(0));
}

void GameAnalyticsAdaptor::TrackPlixConsentPopupResult(const EventData& eventData) {
  SendDesign("Plix:Consent:Popup:Result:" + EventLayout(eventData).Str(0));
}

void GameAnalyticsAdaptor::TrackATTPopupOpened() { SendDesign("ATT:Popup:Opened"); }

void GameAnalyticsAdaptor::TrackATTPopupResult(const EventData& eventData) {
  SendDesign("ATT:Popup:Result:" + EventLayout(eventData).Str(0));
}

void GameAnalyticsAdaptor::TrackATTBypassResult(const EventData& eventData) {
  SendDesign("ATT:Bypass:Result:" + EventLayout(eventData).Str(0));
}

void GameAnalyticsAdaptor::TrackFakeNativeConsentPopupOpened() { SendDesign("Fake:Native:Popup:Opened"); }

void GameAnalyticsAdaptor::TrackFakeNativeConsentPopupResult(const EventData& eventData) {
  SendDesign("Fake:Native:Popup:Result:" + EventLayout(eventData).Str(0));
}

// --- settings clicks

void GameAnalyticsAdaptor::TrackSettingsVibrationClick(const EventData& eventData) {
  // Comparing with true makes a parse without a result count as off, so unreadable text is
  // reported as "Off" and not dropped. The sound click works the same way.
  bool on = engine::invariant::ParseBool(EventLayout(eventData).Str(0)) == true;
  SendDesign(on ? "Settings:Vibration:Click:On" : "Settings:Vibration:Click:Off");
}

void GameAnalyticsAdaptor::TrackSettingsSoundClick(const EventData& eventData) {
  bool on = engine::invariant::ParseBool(EventLayout(eventData).Str(0)) == true;
  SendDesign(on ? "Settings:Sound:Click:On" : "Settings:Sound:Click:Off");
}

void GameAnalyticsAdaptor::TrackSettingsGDPRClick(const EventData& /*eventData*/) {
  SendDesign("Settings:GDPR:View:Click");
}

// --- ads

void GameAnalyticsAdaptor::TrackRewardedAdTrigger(const std::string& rewardType, const std::string& adUnitID) {
  // The ad unit comes before the reward type, as in the click, dismiss and reward events:
  // "Ad:Rewarded:Trigger:u1:coins". Keep the order the same across them so the ids stay
  // comparable.
  SendDesign("Ad:Rewarded:Trigger:" + adUnitID + ":" + rewardType);
}

void GameAnalyticsAdaptor::TrackRewardedAdImpression(const std::string& rewardType, const std::string& adNetwork,
                                                     const std::string& placementId, double revenue,
                                                     const std::string& adUnitID) {
  // Here the reward type leads and the ad unit moves to the second event. Reward "coins", network
  // "n1", placement "p1" and unit "u1" give "Ad:Rewarded:Impression:coins:n1?p1" with the revenue,
  // then "Ad:Rewarded:AdUnit:u1".
  SendImpression("Ad:Rewarded:Impression:" + rewardType + ":" + adNetwork + "?" + placementId, revenue,
                 "Ad:Rewarded:AdUnit:" + adUnitID);
}

void GameAnalyticsAdaptor::TrackRewardedAdClick(const std::string& rewardType, const std::string& adUnitID) {
  SendDesign("Ad:Rewarded:Click:" + adUnitID + ":" + rewardType);
}

void GameAnalyticsAdaptor::TrackRewardedAdDismiss(const std::string& rewardType, const std::string& adUnitID) {
  SendDesign("Ad:Rewarded:Dismiss:" + adUnitID + ":" + rewardType);
}

void GameAnalyticsAdaptor::TrackRewardedAdStatusChanged(const std::string& adUnitId, bool status) {
  SendDesign(fmt::format("Ad:Rewarded:Status:Changed:{}:{}", adUnitId, Flag(status)));
}

void GameAnalyticsAdaptor::TrackRewardedAdReward(const std::string& rewardType, const std::string& adUnitID) {
  SendDesign("Ad:Rewarded:Reward:" + adUnitID + ":" + rewardType);
}

void GameAnalyticsAdaptor::TrackRewardedAdRequested(const std::string& adUnitID, const std::string& /*keywords*/) {
  SendDesign("Ad:Rewarded:Requested:" + adUnitID);
}

void GameAnalyticsAdaptor::TrackRewardedAdLoaded(const std::string& adUnitID) {
  SendDesign("Ad:Rewarded:Loaded:" + adUnitID);
}

void GameAnalyticsAdaptor::TrackRewardedAdFailed(const std::string& adUnitID, const std::string& /*reason*/) {
  // The failure reason is not part of the id, so failures are counted per ad unit only; the
  // interstitial and banner versions do the same.
  SendDesign("Ad:Rewarded:Failed:" + adUnitID);
}

void GameAnalyticsAdaptor::TrackInterstitialAdTrigger(const std::string& /*context*/, const std::string& adUnitID) {
  // The context argument is not sent by this or the other interstitial methods, so the ids differ
  // only by action and ad unit.
  SendDesign("Ad:Interstitial:Trigger:" + adUnitID);
}

void GameAnalyticsAdaptor::TrackInterstitialAdRejected(const std::string& /*context*/, const std::string& adUnitID,
                                                       const std::string& reason) {
  // Rejections go under the rewarded prefix.
  SendDesign("Ad:Rewarded:Reject:" + adUnitID + ":" + reason);
}

void GameAnalyticsAdaptor::TrackInterstitialAdImpression(const std::string& /*context*/, const std::string& adNetwork,
                                                         const std::string& placementId, double revenue,
                                                         const std::string& adUnitID) {
  // There is no reward type segment here, so the network follows "Impression" directly; banner
  // impressions have the same shape.
  SendImpression("Ad:Interstitial:Impression:" + adNetwork + "?" + placementId, revenue,
                 "Ad:Interstitial:AdUnit:" + adUnitID);
}

void GameAnalyticsAdaptor::TrackInterstitialAdClick(const std::string& /*context*/, const std::string& adUnitID) {
  SendDesign("Ad:Interstitial:Click:" + adUnitID);
}

void GameAnalyticsAdaptor::TrackInterstitialAdDismiss(const std::string& /*context*/, const std::string& adUnitID) {
  SendDesign("Ad:Interstitial:Dismiss:" + adUnitID);
}

void GameAnalyticsAdaptor::TrackInterstitialAdRequested(const std::string& /*context*/, const std::string& adUnitID,
                                                        const std::string& /*keywords*/) {
  SendDesign("Ad:Interstitial:Requested:" + adUnitID);
}

void GameAnalyticsAdaptor::TrackInterstitialAdLoaded(const std::string& /*context*/, const std::string& adUnitID) {
  SendDesign("Ad:Interstitial:Loaded:" + adUnitID);
}

void GameAnalyticsAdaptor::TrackInterstitialAdFailed(const std::string& /*context*/, const std::string& adUnitID,
                                                     const std::string& /*reason*/) {
  SendDesign("Ad:Interstitial:Failed:" + adUnitID);
}

void GameAnalyticsAdaptor::TrackBannerAdImpression(const std::string& adNetwork, const std::string& placementId,
                                                   double revenue, const std::string& adUnitID) {
  SendImpression("Ad:Banner:Impression:" + adNetwork + "?" + placementId, revenue, "Ad:Banner:AdUnit:" + adUnitID);
}

void GameAnalyticsAdaptor::TrackBannerClick(const std::string& adUnitID) { SendDesign("Ad:Banner:Click:" + adUnitID); }

void GameAnalyticsAdaptor::TrackBannerRequested(const std::string& adUnitID, const std::string& /*keywords*/) {
  SendDesign("Ad:Banner:Requested:" + adUnitID);
}

void GameAnalyticsAdaptor::TrackBannerLoaded(const std::string& adUnitID) {
  SendDesign("Ad:Banner:Loaded:" + adUnitID);
}

void GameAnalyticsAdaptor::TrackBannerFailed(const std::string& adUnitID, const std::string& /*reason*/) {
  SendDesign("Ad:Banner:Failed:" + adUnitID);
}

// The id names only the ad format, without an ad unit. An ad type outside these three sends
// nothing, so a new type needs a case of its own.
void GameAnalyticsAdaptor::TrackAdRequestTimeout(ml::AdType adType) {
  switch (adType) {
    case ml::AdType::Banner: SendDesign("Ad:Banner:RequestTimeout"); return;
    case ml::AdType::Rewarded: SendDesign("Ad:Rewarded:RequestTimeout"); return;
    case ml::AdType::Interstitial: SendDesign("Ad:Interstitial:RequestTimeout"); return;
  }
}

}  // namespace plix::analytics
