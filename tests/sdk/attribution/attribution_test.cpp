/*
 * Tests the attribution module from game and ad events down to the calls its SDK receives, using a
 * local SDK that journals each call. The fixture wires manager, adaptor, settings and ad module
 * into the container, and Start brings the hub up and optionally decides consent. Tests then raise
 * events through the hub or the ad module's callbacks and compare the journal with exact JSON
 * text. SDK answers are held until a test releases them, so anything that depends on a callback
 * happens at a chosen moment.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/attribution/local_attribution_sdk.h"
#include "sdk/ads/ad_manager.h"
#include "sdk/ads/ad_settings.h"
#include "sdk/attribution/adjust_attribution_adaptor.h"
#include "sdk/attribution/attribution_manager.h"
#include "sdk/attribution/attribution_settings.h"
#include "tests/sdk/sdk_fixture.h"

namespace attribution_test {
namespace {

using plix::attribution::AdjustAttributionAdaptor;
using plix::attribution::AttributionManager;
using plix::attribution::AttributionSettings;
using plix::core::AdProviderEventType;
using plix::core::EventData;
using plix::core::GameEventType;
using plix::core::TextArray;
using standin::AnswerMode;

// The ad module as the attribution adaptor reads it: the real callback hub with the test's settings
// and last played level.
class LevelAds : public plix::ads::AdManager {
 public:
  int LastPlayedLevel() override { return level; }
  // Writes the inherited settings directly, so the ad module uses the tokens prepared by the
  // fixture.
  void Give(std::shared_ptr<plix::ads::AdSettings> given) { settings = std::move(given); }
  int level = 0;
};

// Shared set-up for the attribution tests. The constructor prepares everything but starts nothing,
// so a test can still change tokens or SDK answers before it calls Start.
class AttributionTest : public sdk_test::SdkTest {
 public:
  // Public, like the ads and remote members, because the rows of the event table trigger their
  // events from outside the class.
  void Dispatch(GameEventType type, EventData data) { gameEvents->DispatchGameEvent(type, std::move(data)); }

 protected:
  AttributionTest() {
    // The SDK is installed in a static slot, which is why the destructor has to empty it again.
    standin::attribution::AttributionSdk::Set(sdk);
    settings->ModuleInitializationStep(step);
    settings->SetAttributionAdaptors({adaptor});
    // Each token has its own short text, so an event sent with the wrong token shows up in the
    // comparison.
    settings->SetLevel20PassedToken("l20");
    settings->SetRewardedImpressionToken("rwi");
    settings->SetInterstitialImpressionToken("isi");
    adSettings->SetAdjustIAPToken("iap");
    adSettings->SetAdjustSubscriptionToken("sub");
    adSettings->SetAdjustPrePermissionPromptToken("pre");
    adSettings->SetAdjustApplePopupToken("att");
    // Five different numbers, so that mixed-up secret fields could be told apart; the start test
    // reads back info4 as 44.
    adaptor->appSecretID = 1;
    adaptor->appSecretInfo1 = 11;
    adaptor->appSecretInfo2 = 22;
    adaptor->appSecretInfo3 = 33;
    adaptor->appSecretInfo4 = 44;
    adaptor->appToken = "secret-app-token";
    // Held answers stay with the SDK until ReleaseHeld, which lets a test check the state before
    // and after a callback.
    sdk->answers().Mode(AnswerMode::Held);
    sdk->conversionUpdates().Mode(AnswerMode::Held);
    auto& container = tw.container();
    container.BindInstance<plix::core::IAttributionManager>(attribution);
    container.BindInstance<plix::core::IAttributionSettings>(settings);
    container.BindInstance<plix::core::IAdManager>(ads);
    remote = Bind<plix_test::RemoteValues, plix::core::IABTestingManager>("abTesting");
  }

  // Both calls reset static state. Without them the next test would find this test's SDK or its
  // revenue function, which may refer to things that no longer exist.
  ~AttributionTest() override {
    standin::attribution::AttributionSdk::Set(nullptr);
    AdjustAttributionAdaptor::UseTotalRevenue(nullptr);
  }

  // Starts the hub with attribution on or off and reports the module's step; a consent decision
  // follows when one is given.
  void Start(bool attributionEnabled = true, std::optional<bool> consent = true) {
    // A fresh config for each start; advertising stays on even when attribution is off, so only
    // the attribution switch varies.
    auto config = std::make_shared<plix::core::PlixGlobalConfig>();
    config->attributionEnabled = attributionEnabled;
    config->advertisementEnabled = true;
    StartHub(nullptr, config);
    ads->Give(adSettings);
    ReportDataStep();
    step->Report();
    StepUntilInitialized(step);
    // Tests whether a decision is present, not its value: false is passed on as a refusal, while
    // nullopt leaves consent undecided.
    if (consent) attribution->SetConsent(*consent);
  }

  // The SDK's calls of this kind, without their time and name.
  std::vector<std::string> Calls(const std::string& call) const {
    std::vector<std::string> shown;
    // Each entry is copied before its keys are erased, so the journal keeps them for later checks.
    // The result is dumped JSON, so callers compare spelling and key order too.
    for (auto entry : sdk->sent().Calls(call)) {
      entry.erase("time");
      entry.erase("call");
      shown.push_back(entry.dump());
    }
    return shown;
  }

 public:
  std::shared_ptr<standin::attribution::LocalAttributionSdk> sdk =
      std::make_shared<standin::attribution::LocalAttributionSdk>();
  std::shared_ptr<AttributionManager> attribution = std::make_shared<AttributionManager>();
  std::shared_ptr<AttributionSettings> settings = std::make_shared<AttributionSettings>();
  std::shared_ptr<AdjustAttributionAdaptor> adaptor = std::make_shared<AdjustAttributionAdaptor>();
  std::shared_ptr<sdk_test::HeldStep> step = std::make_shared<sdk_test::HeldStep>("AttributionStep");
  std::shared_ptr<LevelAds> ads = std::make_shared<LevelAds>();
  std::shared_ptr<plix::ads::AdSettings> adSettings = std::make_shared<plix::ads::AdSettings>();
  std::shared_ptr<plix_test::RemoteValues> remote;
};

TEST_F(AttributionTest, WithAttributionOffItWarnsTwiceStartsNothingAndNeverCompletes) {
  // The callback fails the test by itself, so a completion at any point before the unsubscribe is
  // caught.
  attribution->InitCompleted().Subscribe(this, "Completed", [] { FAIL() << "InitCompleted raised"; });
  Start(false);
  attribution->OnApplicationPause(true);
  EXPECT_TRUE(tw.log().Contains("[ATTRIBUTION] Attribution module is disabled, skipping adaptor initializations."));
  EXPECT_FALSE(attribution->IsInitCompleted());
  EXPECT_FALSE(adaptor->IsAdapterReady());
  // With the module switched off the manager counts its adaptors as ready, even though the adaptor
  // itself, checked just above, is not.
  EXPECT_TRUE(attribution->IsAdaptersReady());
  EXPECT_TRUE(sdk->sent().Entries().empty());
  EXPECT_FALSE(tw.log().Contains("[ATTRIBUTION] Attribution Manager Paused"));
  attribution->InitCompleted().UnsubscribeAll(this);
}

TEST_F(AttributionTest, TheModuleCompletesOnceItsAdaptorHasStartedTheSdk) {
  bool completed = false;
  // Stores whether the SDK had started at the moment of completion, not whether completion
  // happened; IsInitCompleted checks that separately. The callback refers to a local variable, so
  // it must be unsubscribed before the test body ends, as the manager outlives it.
  attribution->InitCompleted().Subscribe(this, "Completed", [&] { completed = sdk->Started().has_value(); });
  Start(true, std::nullopt);
  EXPECT_TRUE(attribution->IsInitCompleted());
  EXPECT_FALSE(completed);  // no consent decided yet, so the SDK waits
  EXPECT_FALSE(sdk->Started());
  // The grant alone starts the SDK here; no further step is run between the decision and the
  // check.
  attribution->SetConsent(true);
  ASSERT_TRUE(sdk->Started());
  EXPECT_TRUE(attribution->IsAdaptersReady());
  attribution->InitCompleted().UnsubscribeAll(this);
}

TEST_F(AttributionTest, TheSdkStartsWithItsSettingsAndTheSecretsAppearOnlyAsSet) {
  Start();
  // Started gives the real values, whereas the journal shows only "set" for the token and the
  // secret. Checking both proves that the values arrive and that they are not written out.
  auto started = sdk->Started();
  ASSERT_TRUE(started);
  EXPECT_EQ(started->appToken, "secret-app-token");
  ASSERT_TRUE(started->appSecret);
  EXPECT_EQ(started->appSecret->info4, 44);
  EXPECT_EQ(Calls("start"),
            std::vector<std::string>{R"({"appToken":"set","appSecret":"set","environment":"Sandbox","logLevel":"Info",)"
                                     R"("eventBuffering":false,"sendInBackground":true,"launchDeferredDeeplink":true,)"
                                     R"("urlStrategy":"india","callbackReceiver":"PlixAttributionCallbacks"})"});
  EXPECT_FALSE(tw.log().Contains("secret-app-token"));
  EXPECT_TRUE(tw.log().Contains("[ATTRIBUTION] Adjust Adaptor Initialized"));
}

// One game or ad event and the SDK events it must cause; an empty list means that nothing may be
// sent.
struct EventRow {
  const char* name;
  std::function<void(AttributionTest&)> trigger;
  std::vector<std::string> sent;  // the SDK's events, without their time
};

// GoogleTest finds this by argument lookup and prints the row's name instead of the raw bytes of
// the struct.
void PrintTo(const EventRow& row, std::ostream* out) { *out << row.name; }

class AttributionEventTest : public AttributionTest, public testing::WithParamInterface<EventRow> {};

// The whole list is compared, so an extra, missing or reordered event fails as well as a wrong
// parameter.
TEST_P(AttributionEventTest, SendsItsEventWithItsTokenAndParameters) {
  Start();
  GetParam().trigger(*this);
  EXPECT_EQ(Calls("trackEvent"), GetParam().sent);
}

void Dispatch(AttributionTest& t, GameEventType type, EventData data) { t.Dispatch(type, std::move(data)); }

INSTANTIATE_TEST_SUITE_P(
    Events, AttributionEventTest,
    testing::Values(
        EventRow{"PurchaseSucceeded",
                 [](AttributionTest& t) {
                   // The success flag is the last of the seven texts. Revenue arrives as the text
                   // "4.5" and leaves as the number 4.5.
                   Dispatch(t, GameEventType::OnIAPResponse,
                            TextArray{"r", "USD", "4.5", "consumable", "coins", "shop", "True"});
                 },
                 {R"({"token":"iap","revenue":4.5,"currency":"USD"})"}},
        EventRow{"PurchaseFailed",
                 [](AttributionTest& t) {
                   Dispatch(t, GameEventType::OnIAPResponse,
                            TextArray{"r", "USD", "4.5", "consumable", "coins", "shop", "False"});
                 },
                 {}},
        EventRow{"PurchaseFlagUnreadable",
                 [](AttributionTest& t) {
                   // A flag that is neither True nor False counts as no success, so no revenue is
                   // reported.
                   Dispatch(t, GameEventType::OnIAPResponse,
                            TextArray{"r", "USD", "4.5", "consumable", "coins", "shop", "yes please"});
                 },
                 {}},
        EventRow{
            "SubscriptionSucceeded",
            [](AttributionTest& t) {
              // Subscription data has six texts, one fewer than a purchase, so the flag sits at
              // index 5 instead of 6.
              Dispatch(t, GameEventType::OnSubscriptionResponse, TextArray{"r", "EUR", "9.5", "sub", "vip", "True"});
            },
            {R"({"token":"sub","revenue":9.5,"currency":"EUR"})"}},
        EventRow{"LevelTwentyPassedTwice",
                 [](AttributionTest& t) {
                   // The level is set on the ad module because the adaptor asks it for the last
                   // played level. Passing level 20 twice sends two events: there is no once-only
                   // guard.
                   t.ads->level = 20;
                   Dispatch(t, GameEventType::OnLevelPassed, TextArray{"20", "0"});
                   Dispatch(t, GameEventType::OnLevelPassed, TextArray{"20", "0"});
                 },
                 {R"({"token":"l20"})", R"({"token":"l20"})"}},
        EventRow{"LevelsNineteenAndTwentyOne",
                 [](AttributionTest& t) {
                   // The neighbours of 20 pin the comparison to exactly that level. The event
                   // carries "x" instead of a number, as its text does not decide the level.
                   for (int level : {19, 21}) {
                     t.ads->level = level;
                     Dispatch(t, GameEventType::OnLevelPassed, TextArray{"x", "0"});
                   }
                 },
                 {}},
        EventRow{
            "RewardedImpression",
            [](AttributionTest& t) { t.ads->CallbackRewardedAdImpression("coins", "NetA", "p", 0.5, "unit-r", 1); },
            {R"({"token":"rwi"})"}},
        EventRow{"InterstitialImpression",
                 [](AttributionTest& t) {
                   // Goes through the real callback of the ad module, so the adaptor's
                   // subscription is tested along with the token.
                   t.ads->CallbackInterstitialAdImpression("Default", "NetA", "p", 0.5, "unit-i", 1);
                 },
                 {R"({"token":"isi"})"}},
        EventRow{"PrePermissionAccepted",
                 [](AttributionTest& t) { Dispatch(t, GameEventType::OnPlixConsentPopupResult, TextArray{"True"}); },
                 {R"({"token":"pre","callbackParameters":{"group":"b","response":"authorized"}})"}},
        EventRow{"PrePermissionRefused",
                 [](AttributionTest& t) { Dispatch(t, GameEventType::OnPlixConsentPopupResult, TextArray{"False"}); },
                 {R"({"token":"pre","callbackParameters":{"group":"b","response":"denied"}})"}},
        EventRow{"PrePermissionUnreadable",
                 [](AttributionTest& t) { Dispatch(t, GameEventType::OnPlixConsentPopupResult, TextArray{"perhaps"}); },
                 {}},
        EventRow{"TrackingPopupAuthorized",
                 [](AttributionTest& t) { Dispatch(t, GameEventType::OnATTPopupResult, TextArray{"3"}); },
                 {R"({"token":"att","callbackParameters":{"group":"a","response":"authorized"}})"}},
        EventRow{"TrackingPopupDeniedAfterThePlixConsent",
                 [](AttributionTest& t) {
                   // This remote value moves the tracking popup's group from "a", as in the row
                   // before, to "b". The popup result is a number in text form: "3" is reported as
                   // authorized and "2" as denied, while a word such as "three" sends nothing.
                   t.remote->bools["showPlixConsentFirst"] = true;
                   Dispatch(t, GameEventType::OnATTPopupResult, TextArray{"2"});
                 },
                 {R"({"token":"att","callbackParameters":{"group":"b","response":"denied"}})"}},
        EventRow{"TrackingPopupUnreadable",
                 [](AttributionTest& t) { Dispatch(t, GameEventType::OnATTPopupResult, TextArray{"three"}); },
                 {}}),
    [](const testing::TestParamInfo<EventRow>& info) { return std::string(info.param.name); });

// An empty token switches off its SDK event but not the log line, which is written with nothing
// after "token: ".
TEST_F(AttributionTest, EmptyLevelAndImpressionTokensSkipTheirEventsButStillLog) {
  settings->SetLevel20PassedToken("");
  settings->SetRewardedImpressionToken("");
  settings->SetInterstitialImpressionToken("");
  Start();
  ads->level = 20;
  gameEvents->DispatchGameEvent(GameEventType::OnLevelPassed, TextArray{"20", "0"});
  ads->CallbackRewardedAdImpression("coins", "NetA", "p", 0.5, "unit-r", 1);
  ads->CallbackInterstitialAdImpression("Default", "NetA", "p", 0.5, "unit-i", 1);
  EXPECT_TRUE(Calls("trackEvent").empty());
  EXPECT_TRUE(tw.log().Contains("[ADJ] Level Passed: 20, token: "));
  EXPECT_TRUE(tw.log().Contains("[ADJ] Rewarded impression, token: "));
  EXPECT_TRUE(tw.log().Contains("[ADJ] Interstitial impression, token: "));
}

TEST_F(AttributionTest, ImpressionDataBecomesAnAdRevenueReport) {
  Start();
  // Ad unit, placement, network, revenue and currency are carried over one to one. The ad format
  // and the empty last text do not appear in the expected report.
  ads->DispatchImpressionDataEvent(plix::core::AdImpressionData{"NetA", plix::core::AdFormat::Rewarded, "unit-r",
                                                                "Open_Paid_Dialog", 0.25, "USD", ""});
  EXPECT_EQ(Calls("trackAdRevenue"), std::vector<std::string>{R"({"source":"ad_mediation_sdk","revenue":0.25,)"
                                                              R"("currency":"USD","network":"NetA","adUnit":"unit-r",)"
                                                              R"("placement":"Open_Paid_Dialog"})"});
  EXPECT_TRUE(tw.log().Contains("[Adjust Adaptor] Impression data for adUnit: unit-r"));
}

TEST_F(AttributionTest, TheDeviceIdReachesTheAdModuleOnceTheAttributionDataHasArrived) {
  Start();
  // The ad module's provider events exist once it has started.
  std::vector<EventData> heard;
  ads->SubscribeAdProviderEvent(
      AdProviderEventType::OnAdjustUserIDReadyToSet,
      plix::core::OnAdProviderEventSent(this, "Heard", [&](const EventData& data) { heard.push_back(data); }));
  // With the SDK's answer held, 30 steps must pass without the id being handed over; this shows
  // that it waits for the data and not just for time.
  tw.Step(30);
  EXPECT_TRUE(heard.empty());
  // Exactly one answer was waiting, so the adaptor asked for the attribution data once.
  EXPECT_EQ(sdk->answers().ReleaseHeld(), 1U);
  tw.Step(30);
  ASSERT_EQ(heard.size(), 1U);
  EXPECT_EQ(heard[0], (EventData{TextArray{sdk->DeviceId()}}));
  // The id may reach the ad module, but neither the log nor any journaled SDK call may contain it.
  EXPECT_FALSE(tw.log().Contains(sdk->DeviceId()));
  for (const auto& entry : sdk->sent().Entries()) EXPECT_EQ(entry.dump().find(sdk->DeviceId()), std::string::npos);
}

TEST_F(AttributionTest, AConversionValueUpdateBecomesATrackingEventWithTheTotalRevenue) {
  // Delay and value are set before Start, so they are in place when the SDK starts and schedules
  // its update.
  sdk->ConversionValueDelay(0);
  sdk->ConversionValue(7);
  Start();
  // Waits until the update is held; releasing earlier would find nothing to deliver.
  ASSERT_TRUE(tw.StepUntil([&] { return sdk->conversionUpdates().HeldCount() == 1; }, 5));
  sdk->conversionUpdates().ReleaseHeld();
  // Set only after the first update was delivered, so the two events differ: "0" without a revenue
  // function and "2.5" with one. 2.5 is exact in a float, so its text has no rounding digits.
  AdjustAttributionAdaptor::UseTotalRevenue([] { return 2.5F; });
  adaptor->OnAdjustConversionValueUpdated(7);
  auto tracked = EventsOf({GameEventType::OnCustomTrackingEvent});
  ASSERT_EQ(tracked.size(), 2U);
  EXPECT_EQ(tracked[0].data,
            (EventData{TextArray{"Adjust_Conversion_Value_Updated", "Conversion_Value", "7", "Total_Revenue", "0"}}));
  EXPECT_EQ(tracked[1].data,
            (EventData{TextArray{"Adjust_Conversion_Value_Updated", "Conversion_Value", "7", "Total_Revenue", "2.5"}}));
}

TEST_F(AttributionTest, PausesAndResumesArePassedOn) {
  Start();
  attribution->OnApplicationPause(true);
  attribution->OnApplicationPause(false);
  EXPECT_EQ(sdk->sent().Calls("onPause").size(), 1U);
  EXPECT_EQ(sdk->sent().Calls("onResume").size(), 1U);
  // Both calls log the same words, so one pause and one resume give a count of 2, while the SDK
  // sees one call of each kind.
  EXPECT_EQ(tw.log().Count("[ATTRIBUTION] Attribution Manager Paused"), 2);
  EXPECT_EQ(tw.log().Count("[ATTRIBUTION] Adjust Paused"), 2);
}

// The decisions made between one report before and one report after.
struct ConsentCase {
  const char* name;
  std::vector<bool> decisions;
  // Whether the SDK was ever started; a later withdrawal does not turn this back to false.
  bool started;
  // How many of the two impression reports reached the SDK.
  std::size_t sent;
};

// Makes a failed run show the name of the decision list, as for EventRow.
void PrintTo(const ConsentCase& row, std::ostream* out) { *out << row.name; }

class AttributionConsentTest : public AttributionTest, public testing::WithParamInterface<ConsentCase> {};

TEST_P(AttributionConsentTest, OnlyAGrantedAnalyticsConsentStartsTheSdkAndLetsReportsThrough) {
  Start(true, std::nullopt);
  ads->CallbackRewardedAdImpression("coins", "NetA", "p", 0.5, "unit-r", 1);
  // With {false, true} the refusal discards the first report, and the grant then starts the SDK
  // and lets only the second through: started, 1 sent.
  for (bool decision : GetParam().decisions) attribution->SetConsent(decision);
  ads->CallbackRewardedAdImpression("coins", "NetA", "p", 0.5, "unit-r", 1);
  attribution->OnApplicationPause(true);
  EXPECT_EQ(sdk->Started().has_value(), GetParam().started);
  EXPECT_EQ(Calls("trackEvent").size(), GetParam().sent);
  // Only the last decision counts for the pause, as it comes after all of them; an empty list is
  // not a grant.
  bool granted = !GetParam().decisions.empty() && GetParam().decisions.back();
  EXPECT_EQ(sdk->sent().Calls("onPause").size(), granted ? 1U : 0U);
  // Before any decision the two impressions wait, which makes 2; the pause is not queued. After
  // any decision the queue is empty, because its reports were either sent or dropped.
  EXPECT_EQ(adaptor->QueuedCount(), GetParam().decisions.empty() ? 2U : 0U);
}

// The same five decision lists as for the analytics adaptors, with the SDK's start as an
// additional result.
INSTANTIATE_TEST_SUITE_P(Decisions, AttributionConsentTest,
                         testing::Values(ConsentCase{"NoDecisionYet", {}, false, 0},
                                         ConsentCase{"Granted", {true}, true, 2},
                                         ConsentCase{"Refused", {false}, false, 0},
                                         ConsentCase{"GrantedThenWithdrawn", {true, false}, true, 1},
                                         ConsentCase{"RefusedThenGranted", {false, true}, true, 1}),
                         [](const testing::TestParamInfo<ConsentCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace attribution_test
