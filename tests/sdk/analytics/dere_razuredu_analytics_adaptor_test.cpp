/*
 * Checks that each call on the analytics adaptor turns into the right event on the platform
 * bridge, and that bad input sends nothing. A fixture initializes the bridge and activates the
 * adaptor, after which a test makes its call and reads back what the bridge recorded, flattened
 * into one line of text. Two tables drive the parameterized tests: one pairs a call with the exact
 * event expected, the other holds calls whose name/value pairs must be refused with an error line.
 * Single tests cover log output, number formatting, unknown ad types and arrays that are too
 * short. The bridge and the log come from the base fixture and are shared by the adaptor and the
 * checks.
 */
#include "sdk/analytics/dere_razuredu_analytics_adaptor.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/sdk/core/plix_fixture.h"
#include "tests/support/comma_locale.h"

namespace analytics_test {
namespace {

using plix::analytics::DereRazureduAnalyticsAdaptor;
using plix::core::ConsentApplicability;
using plix::core::ConsentChangeReason;
using plix::core::TextArray;
using plix::ml::AdType;

// Compared with the log in both directions: the guard cases require this exact text, while the
// vocabulary and short-data tests require its absence. If the adaptor's wording changed and this
// did not, the absence checks would still pass and prove nothing.
constexpr const char* kMalformed = "[Plix Platform Analytics Adaptor] Received eventData is not constructed properly.";

// The event as the bridge got it: "Name{key=value,...}", or "Name" for an event without a map.
std::string Shown(const plix::platform::LocalDereRazuredu::TrackedEvent& event) {
  // A missing map and an empty one give different text, "Name" against "Name{}", so a row such as
  // ATTPopupOpened also proves that no map was sent at all.
  if (!event.parameters) return event.name;
  std::string text = event.name + "{";
  bool first = true;
  // Keys appear in the order the map yields them, and the expected strings rely on that.
  // SessionStateUpdate, for instance, wants start_time before end_time, which alphabetical order
  // would reverse.
  for (const auto& [key, value] : *event.parameters) {
    // Values are copied without quoting or escaping, so a comma inside a value looks like a
    // separator. RewardedRequested expects "keywords=level:3,mode:hard", which is one key whose
    // value holds a comma, not two keys.
    text += (first ? "" : ",") + key + "=" + value;
    first = false;
  }
  return text + "}";
}

// Googletest builds a new fixture object for each test and each table row, so every one starts
// with its own newly activated adaptor.
class BackendAdaptorTest : public plix_test::PlixTest {
 protected:
  // Setup sits in the constructor, so the bridge is initialized and the adaptor active before any
  // test body runs. Tests can call tracking methods straight away.
  BackendAdaptorTest() {
    bridge->Initialize({}, nullptr, nullptr);
    adaptor.Activate();
  }

  // Returns every recorded event rather than the last one, so comparing the result with a
  // one-element vector checks the number of events as well as their content.
  std::vector<std::string> Sent() const {
    std::vector<std::string> sent;
    for (const auto& event : bridge->TrackedEvents()) sent.push_back(Shown(event));
    return sent;
  }

  // Built after the base fixture and destroyed before it, so the bridge member exists for the
  // adaptor's whole lifetime.
  DereRazureduAnalyticsAdaptor adaptor;
};

// One adaptor call and the single event it must produce. A new tracking method is covered by
// adding a row, with no new test body.
struct VocabularyRow {
  // Also becomes the suffix of the generated test name, so it must be unique within the table and
  // use only letters and digits, as googletest demands of such names.
  const char* name;
  std::function<void(DereRazureduAnalyticsAdaptor&)> call;
  const char* sent;  // the one event sent, as `Shown` writes it
};

// Googletest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the row type. Without it, a failure would print the row as raw bytes.
void PrintTo(const VocabularyRow& row, std::ostream* out) { *out << row.name; }

// Uses WithParamInterface rather than TestWithParam because the fixture already derives from
// googletest's Test class, and TestWithParam would bring in a second copy of that base.
class VocabularyTest : public BackendAdaptorTest, public testing::WithParamInterface<VocabularyRow> {};

TEST_P(VocabularyTest, SendsItsEventIdWithItsKeysInOrder) {
  GetParam().call(adaptor);
  // The braces build a vector holding one string, so an extra event fails the row just as a wrong
  // key, value or order does.
  EXPECT_EQ(Sent(), std::vector<std::string>{GetParam().sent});
  // A row must be accepted quietly too: sending the right event while also logging the
  // malformed-data error counts as a failure.
  EXPECT_FALSE(tw.log().Contains(kMalformed));
}

using A = DereRazureduAnalyticsAdaptor;

// Each row runs as its own test, named by the lambda at the end of this call, for example
// Operations/VocabularyTest.SendsItsEventIdWithItsKeysInOrder/LevelStart.
INSTANTIATE_TEST_SUITE_P(
    Operations, VocabularyTest,
    testing::Values(
        VocabularyRow{"LevelStart",
                      [](A& a) {
                        // Leading elements are positional: the first becomes level and the second
                        // score, with no names in the array.
                        a.TrackLevelStart(TextArray{"3", "10"});
                      },
                      "Level_Start{level=3,score=10}"},
        VocabularyRow{"LevelStartWithPairs",
                      [](A& a) {
                        // Whatever follows the two fixed elements is read as name, value, name,
                        // value. Here "mode" and "hard" become mode=hard, placed after the fixed
                        // keys.
                        a.TrackLevelStart(TextArray{"3", "10", "mode", "hard"});
                      },
                      "Level_Start{level=3,score=10,mode=hard}"},
        VocabularyRow{"LevelComplete",
                      [](A& a) {
                        a.TrackLevelComplete(TextArray{"4", "250", "time", "31"});
                      },
                      "Level_Completed{level=4,score=250,time=31}"},
        VocabularyRow{"LevelFail",
                      [](A& a) {
                        // The second position means progression here, where the start and complete
                        // events put a score. The text "0.5" goes out unchanged.
                        a.TrackLevelFail(TextArray{"4", "0.5"});
                      },
                      "Level_Failed{level=4,progression=0.5}"},
        VocabularyRow{"LevelProgress",
                      [](A& a) {
                        // The level travels under level_id in this event and in Level_Resumed, but
                        // under level in the start, complete and fail events. The keys are not
                        // interchangeable.
                        a.TrackLevelProgress(TextArray{"4", "0.75", "stage", "2"});
                      },
                      "Level_Progression{level_id=4,progression=0.75,stage=2}"},
        VocabularyRow{"LevelResumed",
                      [](A& a) {
                        // Three elements are fixed here, so the pairs begin one place later:
                        // "GameCoin" is the resume_source value, and "cost", "20" form the first
                        // pair.
                        a.TrackLevelResumed(TextArray{"4", "0.75", "GameCoin", "cost", "20"});
                      },
                      "Level_Resumed{level_id=4,progression=0.75,resume_source=GameCoin,cost=20}"},
        VocabularyRow{"CustomEventAlone", [](A& a) { a.TrackCustomEvent(TextArray{"Boss_Seen"}); }, "Boss_Seen"},
        VocabularyRow{"CustomEventWithPairs",
                      [](A& a) {
                        // The one fixed element is the event name itself, so pairs start at the
                        // second element. With no pairs, as in CustomEventAlone, the event goes
                        // out without a map.
                        a.TrackCustomEvent(TextArray{"Boss_Seen", "phase", "2"});
                      },
                      "Boss_Seen{phase=2}"},
        VocabularyRow{"ExternalEventAlone", [](A& a) { a.TrackExternalEvent(TextArray{"Ext"}); }, "Ext"},
        VocabularyRow{"ExternalEventWithPairs",
                      [](A& a) {
                        a.TrackExternalEvent(TextArray{"Ext", "a", "1"});
                      },
                      "Ext{a=1}"},
        VocabularyRow{
            "IAPRequested",
            [](A& a) {
              // The currency key is currencyCode in this event but currency in IAP_Response and
              // both subscription events.
              a.TrackIAPRequested(TextArray{"USD", "1.99", "consumable", "coins", "shop"});
            },
            "IAP_Requested{currencyCode=USD,amount=1.99,product_type=consumable,product_id=coins,cart_type=shop}"},
        VocabularyRow{"IAPResponse",
                      [](A& a) {
                        a.TrackIAPResponse(TextArray{"rcpt", "USD", "1.99", "consumable", "coins", "shop", "True"});
                      },
                      "IAP_Response{receipt=rcpt,currency=USD,amount=1.99,product_type=consumable,product_id=coins,"
                      "cart_type=shop,status=True}"},
        VocabularyRow{"SubscriptionRequested",
                      [](A& a) {
                        a.TrackSubscriptionRequested(TextArray{"USD", "4.99", "subscription", "vip"});
                      },
                      "Subscription_Requested{currency=USD,amount=4.99,product_type=subscription,product_id=vip}"},
        VocabularyRow{
            "SubscriptionResponse",
            [](A& a) {
              // Six elements against the seven of an IAP response, because a subscription has no
              // cart_type. The status therefore sits one position earlier.
              a.TrackSubscriptionResponse(TextArray{"No_Receipt", "USD", "4.99", "subscription", "vip", "False"});
            },
            "Subscription_Response{receipt=No_Receipt,currency=USD,amount=4.99,product_type=subscription,"
            "product_id=vip,status=False}"},
        VocabularyRow{"SessionStateUpdate",
                      [](A& a) {
                        // Output order differs from input order: the eighth element, "3", is sent
                        // second as session_no, and the other seven keep their relative order.
                        a.TrackSessionStateUpdate(TextArray{"42", "100", "900", "700", "50", "60", "810", "3"});
                      },
                      "Session_State_Card_Update{session_id=42,session_no=3,start_time=100,end_time=900,"
                      "online_duration=700,offline_duration=50,inactive_duration=60,total_duration=810}"},
        VocabularyRow{"LevelStateUpdate",
                      [](A& a) {
                        // The key attemp_no is part of the exact text sent, so changing its
                        // spelling changes the event and breaks this row.
                        a.TrackLevelStateUpdate(TextArray{"4", "2", "100", "900", "Success", "700", "50", "60", "810"});
                      },
                      "Level_State_Card_Update{level_id=4,attemp_no=2,start_time=100,end_time=900,status=Success,"
                      "online_duration=700,offline_duration=50,inactive_duration=60,total_duration=810}"},
        VocabularyRow{"ResourceProgression", [](A& a) { a.TrackResourceProgression(40); },
                      "Resource_Progression{Cash=40}"},
        VocabularyRow{"ResourceAd", [](A& a) { a.TrackResourceAd(-5); }, "Resource_Ad{Cash=-5}"},
        VocabularyRow{
            "SessionStart", [](A& a) { a.TrackSessionStart("2.0.0", "42", "1700", "True", "1"); },
            "SDKSession_Start{sdk_version=2.0.0,session_id=42,session_no=1,start_time=1700,fresh_memory=True}"},
        VocabularyRow{"SessionEnd", [](A& a) { a.TrackSessionEnd("2.0.0", "42", "1800", "100", "1"); },
                      "SDKSession_End{sdk_version=2.0.0,session_id=42,session_no=1,end_time=1800,duration=100}"},
        VocabularyRow{"SessionPause", [](A& a) { a.TrackSessionPause("2.0.0", "42", "1800", "100", "1"); },
                      "SDKSession_Pause{sdk_version=2.0.0,session_id=42,session_no=1,pause_time=1800,duration=100}"},
        VocabularyRow{
            "SessionContinue", [](A& a) { a.TrackSessionContinue("2.0.0", "42", "1900", "100", "False", "1"); },
            "SDKSession_Continue{sdk_version=2.0.0,session_id=42,session_no=1,continue_time=1900,duration=100,"
            "fresh_memory=False}"},
        VocabularyRow{"SignUp", [](A& a) { a.TrackSignUp("1.2.3", "Pixel"); },
                      "Sign_Up{app_version=1.2.3,device_model=Pixel}"},
        VocabularyRow{"RewardedTrigger", [](A& a) { a.TrackRewardedAdTrigger("Open", "rw"); },
                      "Ad_Rewarded_Trigger{reward_type=Open,ad_unit_id=rw}"},
        VocabularyRow{
            "RewardedImpression", [](A& a) { a.TrackRewardedAdImpression("Open", "Net", "p", 0.0025, "rw"); },
            "Ad_Rewarded_Impression{reward_type=Open,ad_network=Net,placement_id=p,revenue=0.0025,ad_unit_id=rw}"},
        VocabularyRow{"RewardedClick", [](A& a) { a.TrackRewardedAdClick("Open", "rw"); },
                      "Ad_Rewarded_Click{reward_type=Open,ad_unit_id=rw}"},
        VocabularyRow{"RewardedDismiss", [](A& a) { a.TrackRewardedAdDismiss("Open", "rw"); },
                      "Ad_Rewarded_Dismiss{reward_type=Open,ad_unit_id=rw}"},
        VocabularyRow{"RewardedStatusChanged", [](A& a) { a.TrackRewardedAdStatusChanged("rw", false); },
                      "Ad_Rewarded_Status_Changed{ad_unit_id=rw,status=False}"},
        VocabularyRow{"RewardedReward", [](A& a) { a.TrackRewardedAdReward("Open", "rw"); },
                      "Ad_Rewarded_Reward{reward_type=Open,ad_unit_id=rw}"},
        VocabularyRow{"RewardedRequested", [](A& a) { a.TrackRewardedAdRequested("rw", "level:3,mode:hard"); },
                      "Ad_Rewarded_Requested{ad_unit_id=rw,keywords=level:3,mode:hard}"},
        VocabularyRow{"RewardedLoaded", [](A& a) { a.TrackRewardedAdLoaded("rw"); },
                      "Ad_Rewarded_Loaded{ad_unit_id=rw}"},
        VocabularyRow{"RewardedFailed", [](A& a) { a.TrackRewardedAdFailed("rw", "No fill"); },
                      "Ad_Rewarded_Failed{ad_unit_id=rw,reason=No fill}"},
        VocabularyRow{"InterstitialTrigger", [](A& a) { a.TrackInterstitialAdTrigger("Default", "in"); },
                      "Ad_Interstitial_Trigger{ad_unit_id=in,context=Default}"},
        VocabularyRow{"InterstitialRejected", [](A& a) { a.TrackInterstitialAdRejected("Default", "in", "cap"); },
                      "Ad_Interstitial_Reject{ad_unit_id=in,reason=cap,context=Default}"},
        VocabularyRow{
            "InterstitialImpression", [](A& a) { a.TrackInterstitialAdImpression("Default", "Net", "p", 1.5, "in"); },
            "Ad_Interstitial_Impression{ad_network=Net,placement_id=p,revenue=1.5,ad_unit_id=in,context=Default}"},
        VocabularyRow{"InterstitialClick", [](A& a) { a.TrackInterstitialAdClick("Default", "in"); },
                      "Ad_Interstitial_Click{ad_unit_id=in,context=Default}"},
        VocabularyRow{"InterstitialDismiss", [](A& a) { a.TrackInterstitialAdDismiss("Default", "in"); },
                      "Ad_Interstitial_Dismiss{ad_unit_id=in,context=Default}"},
        VocabularyRow{"InterstitialRequested", [](A& a) { a.TrackInterstitialAdRequested("Default", "in", "k:v"); },
                      "Ad_Interstitial_Requested{ad_context=Default,ad_unit_id=in,keywords=k:v}"},
        VocabularyRow{"InterstitialLoaded", [](A& a) { a.TrackInterstitialAdLoaded("Default", "in"); },
                      "Ad_Interstitial_Loaded{ad_context=Default,ad_unit_id=in}"},
        VocabularyRow{"InterstitialFailed", [](A& a) { a.TrackInterstitialAdFailed("Default", "in", "No fill"); },
                      "Ad_Interstitial_Failed{ad_context=Default,ad_unit_id=in,reason=No fill}"},
        VocabularyRow{"BannerClick", [](A& a) { a.TrackBannerClick("bn"); }, "Ad_Banner_Click{ad_unit_id=bn}"},
        VocabularyRow{"BannerImpression", [](A& a) { a.TrackBannerAdImpression("Net", "p", 0.00012, "bn"); },
                      "Ad_Banner_Impression{ad_network=Net,placement_id=p,revenue=0.00012,ad_unit_id=bn}"},
        VocabularyRow{"BannerRequested", [](A& a) { a.TrackBannerRequested("bn", "k:v"); },
                      "Ad_Banner_Requested{ad_unit_id=bn,keywords=k:v}"},
        VocabularyRow{"BannerLoaded", [](A& a) { a.TrackBannerLoaded("bn"); }, "Ad_Banner_Loaded{ad_unit_id=bn}"},
        VocabularyRow{"BannerFailed", [](A& a) { a.TrackBannerFailed("bn", "No fill"); },
                      "Ad_Banner_Failed{ad_unit_id=bn,reason=No fill}"},
        VocabularyRow{"VibrationOn", [](A& a) { a.TrackSettingsVibrationClick(TextArray{"True"}); },
                      "Settings_Vibration_On_Click"},
        VocabularyRow{"VibrationOffInAnyCase", [](A& a) { a.TrackSettingsVibrationClick(TextArray{"fALSE"}); },
                      "Settings_Vibration_Off_Click"},
        VocabularyRow{"SoundOnInAnyCase", [](A& a) { a.TrackSettingsSoundClick(TextArray{"tRuE"}); },
                      "Settings_Sound_On_Click"},
        VocabularyRow{"SoundOff", [](A& a) { a.TrackSettingsSoundClick(TextArray{"False"}); },
                      "Settings_Sound_Off_Click"},
        VocabularyRow{"GDPRClick", [](A& a) { a.TrackSettingsGDPRClick(std::nullopt); }, "Settings_GDPR_View_Click"},
        VocabularyRow{"BannerTimeout", [](A& a) { a.TrackAdRequestTimeout(AdType::Banner); },
                      "Ad_Banner_Request_Timeout"},
        VocabularyRow{"RewardedTimeout", [](A& a) { a.TrackAdRequestTimeout(AdType::Rewarded); },
                      "Ad_Rewarded_Request_Timeout"},
        VocabularyRow{"InterstitialTimeout", [](A& a) { a.TrackAdRequestTimeout(AdType::Interstitial); },
                      "Ad_Interstitial_Request_Timeout"},
        VocabularyRow{"ConsentStatusChange",
                      [](A& a) {
                        // Enum arguments are sent as their enumerator names and booleans as "True"
                        // or "False" with a capital letter, not as numbers or lower-case words.
                        a.TrackConsentStatusChange(ConsentChangeReason::UserInitiated, ConsentApplicability::Unknown,
                                                   true, false);
                      },
                      "Consent_Status_Change{reason=UserInitiated,applicability=Unknown,analytics_consent=True,"
                      "ad_consent=False}"},
        VocabularyRow{"ConsentPopupOpen", [](A& a) { a.TrackConsentPopupOpen("Auto"); },
                      "Consent_Popup_Open{reason=Auto}"},
        VocabularyRow{"HardcoreModel",
                      [](A& a) {
                        // The probability is given twice, as 0.8 in the argument and 0.9 in the
                        // list. The list's value wins but the key keeps its first place, so the
                        // result is probability=0.9, then f1 and f2, rather than a duplicate key
                        // or a rejected event.
                        a.TrackHardcoreUserModel("0.8", {{"f1", "1"}, {"probability", "0.9"}, {"f2", "2"}});
                      },
                      "Hardcore_User_Model_Result{probability=0.9,f1=1,f2=2}"},
        VocabularyRow{"HighValueModel",
                      [](A& a) {
                        // With no probability in the list, the argument's 0.1 stands and the
                        // list's entries follow it.
                        a.TrackHighValueUserModel("0.1", {{"spend", "5"}});
                      },
                      "High_Value_User_Model_Result{probability=0.1,spend=5}"},
        VocabularyRow{"AdChurnSegments", [](A& a) { a.TrackAdChurnSegments("s", "t", "i", "n"); },
                      "Ad_Churner_Segment_Assignment{p_serial_churner=s,p_ad_tolerator=t,p_int_ad_churn=i,"
                      "p_int_ad_churn_no_return=n}"},
        VocabularyRow{"AdChurnModel", [](A& a) { a.TrackAdChurnModel("a", "b", "c", "d", "e", "f"); },
                      "Ad_Churn_Probabilities{p_ad_churn=a,p_int_ad_churn=b,p_rew_ad_churn=c,p_ad_churn_no_return=d,"
                      "p_int_ad_churn_no_return=e,p_rew_ad_churn_no_return=f}"},
        VocabularyRow{"IDFAResponse", [](A& a) { a.TrackIDFAResponse("ad-id", "True", ""); },
                      "IDFA_Response{advertising_id=ad-id,tracking_enabled=True,error=}"},
        VocabularyRow{"PlixConsentPopupOpened", [](A& a) { a.TrackPlixConsentPopupOpened(TextArray{"2"}); },
                      "Plix_Consent_Popup_Opened{popup_open_count=2}"},
        VocabularyRow{"PlixConsentPopupResult", [](A& a) { a.TrackPlixConsentPopupResult(TextArray{"True"}); },
                      "Plix_Consent_Popup_Result{plix_consent_result=True}"},
        VocabularyRow{"ATTPopupOpened", [](A& a) { a.TrackATTPopupOpened(); }, "ATT_Popup_Opened"},
        VocabularyRow{"ATTPopupResult",
                      [](A& a) {
                        // The second element, "3", does not appear in the event; att_result is the
                        // sole key sent. The bypass result below treats its "2" the same way.
                        a.TrackATTPopupResult(TextArray{"Authorized", "3"});
                      },
                      "ATT_Popup_Result{att_result=Authorized}"},
        VocabularyRow{"ATTBypassResult",
                      [](A& a) {
                        a.TrackATTBypassResult(TextArray{"Denied", "2"});
                      },
                      "ATT_Bypass_Result{att_result=Denied}"},
        VocabularyRow{"FakeNativeOpened", [](A& a) { a.TrackFakeNativeConsentPopupOpened(); },
                      "Fake_Native_Popup_Opened"},
        VocabularyRow{"FakeNativeResult", [](A& a) { a.TrackFakeNativeConsentPopupResult(TextArray{"Yes"}); },
                      "Fake_Native_Popup_Result{fake_native_result=Yes}"},
        VocabularyRow{"RemoteConfigValues", [](A& a) { a.TrackRemoteConfigValues(TextArray{R"({"a":1})"}); },
                      R"(Remote_Configs_Fetched{config_json={"a":1}})"}),
    [](const testing::TestParamInfo<VocabularyRow>& info) { return std::string(info.param.name); });

TEST_F(BackendAdaptorTest, OnlyTheSoundClickWritesALineFirst) {
  adaptor.TrackSettingsSoundClick(TextArray{"False"});
  EXPECT_TRUE(tw.log().Has("[Plix Platform Analytics Adaptor] sound event sent"));
  // Clearing is needed because the sound line carries the same prefix that the last check searches
  // for, and would otherwise make it fail.
  tw.log().Clear();
  adaptor.TrackSettingsVibrationClick(TextArray{"True"});
  // Searches for the bare prefix, so any line from the adaptor fails the check, the malformed-data
  // error included.
  EXPECT_FALSE(tw.log().Contains("[Plix Platform Analytics Adaptor]"));
}

TEST_F(BackendAdaptorTest, RevenueIsInvariantFixedPointTextUnderAnyDeviceLocale) {
  // Kept as a named local so that it lives until the end of the test and covers all three calls.
  // Formatting that followed such a locale would turn 0.0025 into "0,0025".
  testing_support::CommaDecimalLocale comma;
  adaptor.TrackRewardedAdImpression("Open", "Net", "p", 0.0025, "rw");
  adaptor.TrackInterstitialAdImpression("Default", "Net", "p", 1234.5, "in");
  // Small enough to expose the usual shortcuts: default stream formatting would give "1e-07", and
  // six fixed decimals would give "0.000000". The expected text has neither an exponent nor lost
  // digits.
  adaptor.TrackBannerAdImpression("Net", "p", 1e-7, "bn");
  auto events = bridge->TrackedEvents();
  // An assertion rather than an expectation, because the lines below index three events and must
  // not run if fewer were recorded.
  ASSERT_EQ(events.size(), 3u);
  // Looks revenue up by key since its position varies: it is fourth in the rewarded event and
  // third in the other two.
  EXPECT_EQ(events[0].parameters->find("revenue")->second, "0.0025");
  EXPECT_EQ(events[1].parameters->find("revenue")->second, "1234.5");
  EXPECT_EQ(events[2].parameters->find("revenue")->second, "0.0000001");
}

// Needs no expected text, unlike a vocabulary row, because every case must end the same way: no
// event and one known error line.
struct GuardCase {
  const char* name;
  std::function<void(DereRazureduAnalyticsAdaptor&)> call;
};

void PrintTo(const GuardCase& c, std::ostream* out) { *out << c.name; }

class GuardTest : public BackendAdaptorTest, public testing::WithParamInterface<GuardCase> {};

TEST_P(GuardTest, MalformedPairsSendNothingAndWriteTheErrorLine) {
  GetParam().call(adaptor);
  // The whole event is dropped, valid fixed elements included; it is not sent with the faulty
  // pairs left out.
  EXPECT_TRUE(bridge->TrackedEvents().empty());
  EXPECT_TRUE(tw.log().Has(kMalformed));
  tw.log().Clear();
  // Follows the refused call with a valid one on the same adaptor. Finding exactly one event shows
  // both that the adaptor still works and that nothing from the refused call was held back and
  // sent later. Clearing the log first separates the two calls.
  adaptor.TrackLevelStart(TextArray{"1", "0"});
  EXPECT_EQ(Sent(), std::vector<std::string>{"Level_Start{level=1,score=0}"}) << "the adaptor stays usable";
}

INSTANTIATE_TEST_SUITE_P(Pairs, GuardTest,
                         testing::Values(GuardCase{"DanglingName",
                                                   [](A& a) {
                                                     // Three elements less the two fixed ones leave a
                                                     // single name without a value.
                                                     a.TrackLevelStart(TextArray{"3", "10", "mode"});
                                                   }},
                                         GuardCase{"PairNamedLikeAFixedKey",
                                                   [](A& a) {
                                                     // "score" is already taken by the second fixed
                                                     // element, so accepting the pair would put 10 and 99
                                                     // under one key. Contrast the hardcore model row,
                                                     // where a repeated probability is allowed to replace
                                                     // the first.
                                                     a.TrackLevelComplete(TextArray{"3", "10", "score", "99"});
                                                   }},
                                         GuardCase{"RepeatedPairName",
                                                   [](A& a) {
                                                     // Neither name clashes with a fixed key here; the
                                                     // pairs clash with each other, since k is given both
                                                     // 1 and 2.
                                                     a.TrackLevelFail(TextArray{"3", "0.5", "k", "1", "k", "2"});
                                                   }},
                                         GuardCase{
                                             "ResumedPairNamedLikeTheSource",
                                             [](A& a) {
                                               // The reserved names depend on the event:
                                               // resume_source is a fixed key of Level_Resumed, so
                                               // a pair may not reuse it there.
                                               a.TrackLevelResumed(TextArray{"3", "0.5", "Free", "resume_source", "x"});
                                             }},
                                         GuardCase{"CustomEventWithAnIdAndOneName",
                                                   [](A& a) {
                                                     // Two elements are a complete level start but not a
                                                     // complete custom event: after the one fixed id, a
                                                     // lone name remains. The pair check must count what
                                                     // is left after the fixed part, not the array's
                                                     // length.
                                                     a.TrackCustomEvent(TextArray{"Boss_Seen", "phase"});
                                                   }},
                                         GuardCase{"ExternalEventWithARepeatedName",
                                                   [](A& a) {
                                                     a.TrackExternalEvent(TextArray{"Ext", "a", "1", "a", "2"});
                                                   }}),
                         [](const testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

// The casts produce values on either side of the valid range, which match none of Banner, Rewarded
// and Interstitial. Such a value must be ignored without an event and without an exception, since
// a throw would fail the test.
TEST_F(BackendAdaptorTest, AnAdRequestTimeoutOutsideTheThreeAdTypesSendsNothing) {
  adaptor.TrackAdRequestTimeout(static_cast<AdType>(3));
  adaptor.TrackAdRequestTimeout(static_cast<AdType>(-1));
  EXPECT_TRUE(bridge->TrackedEvents().empty());
}

// Missing fixed elements are handled differently from bad pairs: the call throws to its caller
// instead of logging the malformed-data line and returning.
TEST_F(BackendAdaptorTest, DataShorterThanItsFixedElementsIsTheSendersErrorAndSendsNothing) {
  // Each array is one element short of its minimum: one of two here, none of one for the custom
  // event, and seven of eight for the session update, which lacks the final session number.
  EXPECT_ANY_THROW(adaptor.TrackLevelStart(TextArray{"3"}));
  EXPECT_ANY_THROW(adaptor.TrackCustomEvent(TextArray{}));
  EXPECT_ANY_THROW(adaptor.TrackSessionStateUpdate(TextArray{"42", "100", "900", "700", "50", "60", "810"}));
  // Checked after all three throws, so an event sent before the missing element was reached would
  // show up here.
  EXPECT_TRUE(bridge->TrackedEvents().empty());
  EXPECT_FALSE(tw.log().Contains(kMalformed));
}

}  // namespace
}  // namespace analytics_test
