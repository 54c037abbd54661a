/*
 * Checks which events a FirebaseAnalyticsAdaptor hands to a local app analytics SDK, including the
 * type of each parameter. The fixture activates the adaptor and gives consent, a test calls a
 * Track method, and the logged events are turned into short texts that can be compared as strings.
 * A table covers the plain mapping from call to event. Separate tests cover malformed pairs,
 * unreadable levels, the replay of events queued before activation, and where the user id and the
 * advertising id may appear.
 */
#include "sdk/analytics/firebase_analytics_adaptor.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/invariant.h"
#include "sdk/analytics/event_layout.h"
#include "tests/sdk/core/plix_fixture.h"

namespace analytics_test {
namespace {

using plix::analytics::FirebaseAnalyticsAdaptor;
using plix::core::AdImpressionData;
using plix::core::ConsentApplicability;
using plix::core::ConsentChangeReason;
using plix::core::TextArray;
using plix::ml::AdType;
using standin::app_analytics::LocalAppAnalyticsSdk;

constexpr const char* kMalformed = "[Firebase Analytics Adaptor] Received eventData is not constructed properly.";

// The event as the SDK got it: "name{level:int=3,Progression:double=0.5,mode=hard}", text values
// without a type, or "name" for an event without parameters.
std::string Shown(const LocalAppAnalyticsSdk::LoggedEvent& event) {
  // An event without parameters differs from one with an empty list: the first gives "name", the
  // second would give "name{}".
  if (!event.parameters) return event.name;
  std::string text = event.name + "{";
  bool first = true;
  for (const auto& parameter : *event.parameters) {
    text += (first ? "" : ",") + parameter.name;
    first = false;
    // get_if yields null when the variant holds another type, so the numeric types are tried first
    // and given a mark. The mark lets a row tell a number sent as text, "amount=4.99", from a real
    // one, "value:double=0.25".
    if (auto* integer = std::get_if<std::int64_t>(&parameter.value)) {
      text += ":int=" + engine::invariant::ToString(*integer);
    } else if (auto* number = std::get_if<double>(&parameter.value)) {
      text += ":double=" + engine::invariant::ToString(*number);
    } else {
      // Reached when the value is neither integer nor double; std::get throws if it is not a
      // string either, so a new value type needs its own branch above.
      text += "=" + std::get<std::string>(parameter.value);
    }
  }
  return text + "}";
}

class FirebaseAdaptorTest : public plix_test::PlixTest {
 protected:
  // googletest builds a new fixture for each test, so a test starts with an initialised bridge, an
  // active adaptor with consent, and nothing sent. The bridge has to exist in this state for
  // AdvertisingIdTest, which changes its consent data.
  FirebaseAdaptorTest() {
    bridge->Initialize({}, nullptr, nullptr);
    adaptor.Activate();
    adaptor.SetConsent(true);
  }

  std::vector<std::string> Sent() const {
    std::vector<std::string> sent;
    for (const auto& event : appAnalytics->Events()) sent.push_back(Shown(event));
    return sent;
  }

  FirebaseAnalyticsAdaptor adaptor;
};

struct EventRow {
  const char* name;
  // Held as a std::function so that rows can call methods with quite different arguments; it runs
  // on the fixture's adaptor.
  std::function<void(FirebaseAnalyticsAdaptor&)> call;
  const char* sent;  // the one event sent, as `Shown` writes it
};

void PrintTo(const EventRow& row, std::ostream* out) { *out << row.name; }

class FirebaseEventTest : public FirebaseAdaptorTest, public testing::WithParamInterface<EventRow> {};

// Comparing with a list of one makes an extra event fail the row as much as a missing one. The log
// check makes sure that well-formed input is not reported as malformed.
TEST_P(FirebaseEventTest, SendsItsEventWithItsTypedParametersInOrder) {
  GetParam().call(adaptor);
  EXPECT_EQ(Sent(), std::vector<std::string>{GetParam().sent});
  EXPECT_FALSE(tw.log().Contains(kMalformed));
}

using F = FirebaseAnalyticsAdaptor;

// The last argument names each case after its row, so row names have to be unique and made of
// letters and digits, or googletest rejects them.
INSTANTIATE_TEST_SUITE_P(
    Operations, FirebaseEventTest,
    testing::Values(
        EventRow{"LevelStartWithPairs",
                 [](F& a) {
                   // The first two values are read as integers, and what follows is taken two by
                   // two as key and value: "mode", "hard" becomes mode=hard and stays text.
                   a.TrackLevelStart(TextArray{"3", "10", "mode", "hard"});
                 },
                 "level_start{level:int=3,score:int=10,mode=hard}"},
        EventRow{"LevelComplete",
                 [](F& a) {
                   a.TrackLevelComplete(TextArray{"4", "25"});
                 },
                 "level_up{level:int=4,score:int=25}"},
        EventRow{"LevelFailHalfWay",
                 [](F& a) {
                   // The second value is a fraction here, so it is sent as a double under
                   // Progression instead of as an integer score.
                   a.TrackLevelFail(TextArray{"5", "0.5", "boss", "yes"});
                 },
                 "level_end{level:int=5,Progression:double=0.5,boss=yes}"},
        EventRow{"LevelFailUnreadableProgress",
                 [](F& a) {
                   // Progress that does not read becomes 0 and the event still goes out; an
                   // unreadable level, by contrast, throws.
                   a.TrackLevelFail(TextArray{"5", "half"});
                 },
                 "level_end{level:int=5,Progression:double=0}"},
        EventRow{"LevelProgress",
                 [](F& a) {
                   // This event names its parameters level_id and progression, not level and
                   // Progression as level_end does. The names are case-sensitive, so the two
                   // spellings must not be merged.
                   a.TrackLevelProgress(TextArray{"6", "0.25"});
                 },
                 "Level_Progression{level_id:int=6,progression:double=0.25}"},
        EventRow{"LevelResumed",
                 [](F& a) {
                   // The third value is not the start of a pair: it is sent under the fixed key
                   // resume_source.
                   a.TrackLevelResumed(TextArray{"6", "0.75", "ad"});
                 },
                 "Level_Resumed{level_id:int=6,progression:double=0.75,resume_source=ad}"},
        EventRow{"CustomEventIdOnly", [](F& a) { a.TrackCustomEvent(TextArray{"Opened_Shop"}); }, "Opened_Shop"},
        EventRow{"ExternalEventWithPairs",
                 [](F& a) {
                   a.TrackExternalEvent(TextArray{"Ext", "a", "1", "b", "2"});
                 },
                 "Ext{a=1,b=2}"},
        EventRow{"IAPRequested",
                 [](F& a) {
                   // The amount is passed on as the text it came in, so it has no double mark and
                   // an unreadable one would not show up here.
                   a.TrackIAPRequested(TextArray{"USD", "4.99", "consumable", "coins", "shop"});
                 },
                 "IAP_Requested{currency=USD,amount=4.99,item_type=consumable,item_id=coins,cart_type=shop}"},
        EventRow{"IAPResponseWithoutTheReceipt",
                 [](F& a) {
                   // The receipt comes first in the array but is dropped, so the event's
                   // parameters start at the second value. The item keys also change from
                   // item_type and item_id in the request to product_type and product_id.
                   a.TrackIAPResponse(TextArray{"receipt-1", "USD", "4.99", "consumable", "coins", "shop", "True"});
                 },
                 "IAP_Response{currency=USD,amount=4.99,product_type=consumable,product_id=coins,cart_type=shop,"
                 "status=True}"},
        EventRow{"SubscriptionRequested",
                 [](F& a) {
                   // Subscriptions have no cart type, so four values are enough where a purchase
                   // request takes five.
                   a.TrackSubscriptionRequested(TextArray{"EUR", "9.99", "sub", "vip"});
                 },
                 "Subscription_Requested{currency=EUR,amount=9.99,product_type=sub,product_id=vip}"},
        EventRow{"SubscriptionResponse",
                 [](F& a) {
                   // As with purchases, the leading receipt is dropped and the status comes last.
                   a.TrackSubscriptionResponse(TextArray{"r", "EUR", "9.99", "sub", "vip", "False"});
                 },
                 "Subscription_Response{currency=EUR,amount=9.99,product_type=sub,product_id=vip,status=False}"},
        EventRow{"ResourceAd", [](F& a) { a.TrackResourceAd(40); },
                 "earn_virtual_currency{virtual_currency_name=Cash,quantity:int=40,source=Advertising}"},
        EventRow{"CustomAdImpressionCarriesThePlacementAsFormat",
                 [](F& a) {
                   // ad_format carries "Main_Menu" from the impression data, not the Banner
                   // format, and the trailing "exact" is not sent. The revenue goes out as a
                   // double, unlike the amounts of purchases.
                   a.TrackCustomAdImpression(AdImpressionData{"NetA", plix::core::AdFormat::Banner, "unit-1",
                                                              "Main_Menu", 0.25, "USD", "exact"});
                 },
                 "custom_ad_impression{ad_platform=AdMediation,ad_source=NetA,ad_unit_name=unit-1,"
                 "ad_format=Main_Menu,value:double=0.25,currency=USD}"},
        EventRow{"RewardedStatusChangeGoesAsADismissal", [](F& a) { a.TrackRewardedAdStatusChanged("unit-r", true); },
                 "Ad_Rewarded_Dismiss{ad_unit_id=unit-r,status=True}"},
        EventRow{"RewardedImpression", [](F& a) { a.TrackRewardedAdImpression("coins", "NetA", "p1", 0.5, "unit-r"); },
                 "Ad_Rewarded_Impression{reward_type=coins,ad_network=NetA,placement_id=p1,revenue:double=0.5,"
                 "ad_unit_id=unit-r}"},
        EventRow{"InterstitialRequested", [](F& a) { a.TrackInterstitialAdRequested("Default", "unit-i", "k=v"); },
                 "Ad_Interstitial_Requested{ad_context=Default,ad_unit_id=unit-i,keywords=k=v}"},
        EventRow{"InterstitialRejected", [](F& a) { a.TrackInterstitialAdRejected("Default", "unit-i", "why"); },
                 "Ad_Interstitial_Reject{ad_unit_id=unit-i,reason=why,context=Default}"},
        EventRow{"BannerRequestTimeout", [](F& a) { a.TrackAdRequestTimeout(AdType::Banner); },
                 "Ad_Banner_Request_Timeout"},
        EventRow{"SessionStart", [](F& a) { a.TrackSessionStart("1.2", "77", "1000", "True", "3"); },
                 "SDKSession_Start{sdk_version=1.2,session_id=77,session_no=3,start_time=1000,fresh_memory=True}"},
        EventRow{"ConsentStatusChange",
                 [](F& a) {
                   // Enum values are written by name and booleans as "True" or "False", so a
                   // renamed enum value would have to keep its text here.
                   a.TrackConsentStatusChange(ConsentChangeReason::UserInitiated, ConsentApplicability::True, true,
                                              false);
                 },
                 "Consent_Status_Change{reason=UserInitiated,applicability=True,analytics_consent=True,"
                 "ad_consent=False}"},
        EventRow{"SoundClickOff", [](F& a) { a.TrackSettingsSoundClick(TextArray{"False"}); },
                 "Settings_Sound_Off_Click"},
        EventRow{"AttPopupOpened", [](F& a) { a.TrackATTPopupOpened(); }, "ATT_Popup_Opened"},
        EventRow{"RemoteConfigs", [](F& a) { a.TrackRemoteConfigValues(TextArray{"{}"}); },
                 "Remote_Configs_Fetched{config_json={}}"}),
    [](const testing::TestParamInfo<EventRow>& info) { return std::string(info.param.name); });

TEST_F(FirebaseAdaptorTest, AnOddPairInALevelEventLogsAndSendsTheCompletePairs) {
  // After level and score come one complete pair and a key without a value. The event keeps
  // mode=hard, drops "lonely" and logs the malformed message.
  adaptor.TrackLevelStart(TextArray{"3", "10", "mode", "hard", "lonely"});
  EXPECT_TRUE(tw.log().Contains(kMalformed));
  EXPECT_EQ(Sent(), std::vector<std::string>{"level_start{level:int=3,score:int=10,mode=hard}"});
}

TEST_F(FirebaseAdaptorTest, ABadPairInACustomOrExternalEventSendsNothing) {
  adaptor.TrackCustomEvent(TextArray{"Opened_Shop", "lonely"});
  // A missing value counts as a bad pair, just like a missing element. Unlike level events, custom
  // and external events are dropped whole, and each logs once.
  adaptor.TrackExternalEvent(TextArray{"Ext", "a", std::nullopt});
  EXPECT_EQ(tw.log().Count(kMalformed), 2);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(FirebaseAdaptorTest, ALevelThatIsNotAWholeNumberFailsBeforeAnythingIsSent) {
  // The level has to be an integer; "three" throws while the event is being built, so no
  // half-filled event reaches the SDK.
  EXPECT_THROW(adaptor.TrackLevelStart(TextArray{"three", "10"}), plix::analytics::LayoutError);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(FirebaseAdaptorTest, TheUserIdGoesToTheSdkAndAFrameLaterToTheCrashReporterAndNeverToTheLog) {
  adaptor.SetUserId("user-4711");
  EXPECT_EQ(appAnalytics->UserId(), "user-4711");
  // The crash reporter gets the id later than the analytics SDK, so it is still empty right after
  // the call and the test steps up to three frames.
  EXPECT_FALSE(appAnalytics->CrashReporterUserId());
  ASSERT_TRUE(tw.StepUntil([&] { return appAnalytics->CrashReporterUserId().has_value(); }, 3));
  EXPECT_EQ(appAnalytics->CrashReporterUserId(), "user-4711");
  EXPECT_TRUE(tw.log().Contains("[Firebase Analytics Adaptor] The user id has been set."));
  // The log confirms that an id was set without repeating it, and the SDK's recorded entries must
  // not contain it either.
  EXPECT_FALSE(tw.log().Contains("user-4711"));
  for (const auto& entry : appAnalytics->sent().Entries()) EXPECT_EQ(entry.dump().find("user-4711"), std::string::npos);
}

TEST_F(FirebaseAdaptorTest, EventsBeforeActivationReachTheSdkInArrivalOrderAtTheReplay) {
  // The fixture's adaptor is already active, so a second one is needed to see what happens before
  // activation. It sends to the same SDK, which is why Sent can be used for it.
  FirebaseAnalyticsAdaptor fresh;
  fresh.SetConsent(true);
  fresh.TrackATTPopupOpened();
  fresh.TrackLevelComplete(TextArray{"1", "5"});
  EXPECT_TRUE(Sent().empty());
  fresh.Activate();
  // The flush replays both events in the order they were tracked and leaves the queue empty, so
  // another flush would have nothing to repeat.
  fresh.ClearQueue();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"ATT_Popup_Opened", "level_up{level:int=1,score:int=5}"}));
  EXPECT_TRUE(fresh.QueuedEvents().empty());
}

struct AdvertisingIdRow {
  const char* name;
  bool adConsent;
  const char* sent;
};

void PrintTo(const AdvertisingIdRow& row, std::ostream* out) { *out << row.name; }

class AdvertisingIdTest : public FirebaseAdaptorTest, public testing::WithParamInterface<AdvertisingIdRow> {};

TEST_P(AdvertisingIdTest, TheAdvertisingIdGoesOnlyWithTheAdConsent) {
  // Ad consent is read from the bridge's consent data, apart from the adaptor's own consent, which
  // the fixture leaves granted. It has to be set before the call, since the event is sent during
  // it.
  bridge->ConsentData()->AdConsent = GetParam().adConsent;
  adaptor.TrackIDFAResponse("ad-id-1", "True", "");
  EXPECT_EQ(Sent(), std::vector<std::string>{GetParam().sent});
  // Even when the event itself carries the advertising id, the recorded entries must not show it.
  for (const auto& entry : appAnalytics->sent().Entries()) EXPECT_EQ(entry.dump().find("ad-id-1"), std::string::npos);
}

// Refusing ad consent removes just the advertising_id parameter; the event still goes out. The
// empty error text is sent too, as "error=".
INSTANTIATE_TEST_SUITE_P(
    AdConsent, AdvertisingIdTest,
    testing::Values(AdvertisingIdRow{"Granted", true,
                                     "IDFA_Response{advertising_id=ad-id-1,tracking_enabled=True,error=}"},
                    AdvertisingIdRow{"Refused", false, "IDFA_Response{tracking_enabled=True,error=}"}),
    [](const testing::TestParamInfo<AdvertisingIdRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace analytics_test
