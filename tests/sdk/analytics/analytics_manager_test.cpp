/*
 * Checks the analytics manager from the outside: an event goes in at a source module, and the
 * recorded adaptor calls, the log lines and the stored tracking record are compared with exact
 * text. The usual path is to add adaptors, call Start, clear what start-up left behind, raise the
 * event and compare. The clearing matters because start-up itself sends TrackSessionStart and
 * TrackSignUp to the adaptors. Tables of rows cover the plain event-to-operation mapping, the ad
 * pauses and malformed data, while single tests cover start-up, consent, remote values and failing
 * adaptors.
 */
#include "sdk/analytics/analytics_manager.h"

#include <gtest/gtest.h>

#include "engine/json.h"
#include "engine/prefs.h"
#include "tests/sdk/analytics/analytics_fixture.h"

namespace analytics_test {
namespace {

using plix::core::GameEventType;
using plix::core::UIEventType;
using plix::platform::DereRazuredu;
using plix::platform::UserLoginData;

// The stored session-tracking record.
engine::json::Json StoredTracking() {
  // Reads the preferences afresh at each call, so two calls around an event show the state before
  // and after it. If the text does not parse, a default Json takes its place, and the comparison
  // with an expected value then fails instead of reading an empty result.
  return engine::json::Parse(engine::Prefs::GetString("tracking_data")).value_or(engine::json::Json());
}

// The operation names of journal entries ("A: TrackLevelStart([3])" gives "A: TrackLevelStart").
std::vector<std::string> Operations(const std::vector<std::string>& entries) {
  // Works for both records: journal entries keep their "A: " prefix, and entries from an adaptor's
  // own list have none to keep. It is meant for calls whose arguments vary from run to run, such
  // as session ids and times.
  std::vector<std::string> operations;
  // The cut is at the first parenthesis, so parentheses inside the arguments do no harm. An entry
  // without one is kept whole, because find then gives npos and substr takes everything.
  for (const auto& entry : entries) operations.push_back(entry.substr(0, entry.find('(')));
  return operations;
}

// --- start -------------------------------------------------------------------------------------------

TEST_F(AnalyticsTest, AnAdaptorWhoseStepReportsIsActivatedGetsTheUserIdAndReplaysItsQueue) {
  // The login comes before Start, so the id is already known when the adaptor's step reports. The
  // next test covers the opposite order.
  bridge->LoginData(UserLoginData("token", "user-7", "device"));
  auto adaptor = AddAdaptor("Recorder");
  Start();
  // Start has reported the data module's step and the analytics module's step, but not the
  // adaptor's, so the adaptor is still unready here.
  EXPECT_FALSE(adaptor->IsAdaptorReady());

  Report(StepOf("Recorder"));
  EXPECT_TRUE(adaptor->IsAdaptorReady());
  // Compares the last two entries alone, because the session start and sign-up were delivered
  // earlier, while the adaptor was unready. The order is part of the check: the user id is set
  // before the queue is cleared, so replayed events already belong to that user.
  EXPECT_EQ(std::vector<std::string>(adaptor->calls.end() - 2, adaptor->calls.end()),
            (std::vector<std::string>{"SetUserId(user-7)", "ClearQueue()"}));
  EXPECT_TRUE(tw.log().Has("[ANALYTICS] Recorder has been initialized. Clearing the queue."));
  EXPECT_TRUE(tw.log().Has("[ANALYTICS] UserID has been set to Recorder."));

  adaptor->calls.clear();
  // Raises the login notice once more. An adaptor that got its id at start must not be listening
  // for it, or the id would be set a second time.
  DereRazuredu::DereRazureduInitialized().Invoke();
  EXPECT_TRUE(adaptor->calls.empty()) << "an id known at the start is set once";
}

TEST_F(AnalyticsTest, WithoutAUserIdTheAdaptorGetsItAtEachLaterLogin) {
  auto adaptor = AddAdaptor("Recorder");
  Start();
  Report(StepOf("Recorder"));
  // With no id known, activation ends at the queue and SetUserId is left out, rather than being
  // called with an empty id.
  EXPECT_EQ(adaptor->calls.back(), "ClearQueue()");
  EXPECT_FALSE(tw.log().Contains("UserID has been set"));

  // Two logins are needed to show that the adaptor goes on listening after the first one. A
  // subscription that ended after one notice would pass with "first-id" and fail with "second-id".
  for (const char* id : {"first-id", "second-id"}) {
    adaptor->calls.clear();
    bridge->LoginData(UserLoginData("token", id, "device"));
    // The notice carries no argument, so the new login data has to be on the bridge before it is
    // raised.
    DereRazuredu::DereRazureduInitialized().Invoke();
    EXPECT_EQ(adaptor->calls, std::vector<std::string>{"SetUserId(" + std::string(id) + ")"});
  }
}

TEST_F(AnalyticsTest, TheModulesStepSubscribesTheSourcesAndStartsSessionTracking) {
  auto adaptor = AddAdaptor("Recorder");
  int completions = 0;
  // Subscribed before the hub starts, so that a completion raised too early or twice would be
  // counted as well.
  analytics->InitCompleted().Subscribe([&completions] { ++completions; });
  // Start would report the module's step at once, so the hub is started by hand here to leave a
  // gap between the data module's step and the module's own. The lambda is called on the spot and
  // yields a configuration in which just analytics is switched on explicitly.
  StartHub(nullptr, [] {
    auto config = std::make_shared<plix::core::PlixGlobalConfig>();
    config->analyticsEnabled = true;
    return config;
  }());
  ReportDataStep();
  // This level start is lost, not kept for later: after the module's step the adaptor has the
  // session start and the sign-up and no TrackLevelStart.
  gameEvents->DispatchGameEvent(GameEventType::OnLevelStarted, TextArray{"1", "0"});
  EXPECT_TRUE(adaptor->calls.empty()) << "nothing is heard before the module's step";
  EXPECT_FALSE(analytics->IsReadyToTrack());

  // Reporting this step is what connects the module to its sources. From here on it is ready to
  // track, and the completion notice has gone out exactly once.
  Report(moduleStep);
  EXPECT_TRUE(analytics->IsReadyToTrack());
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(tw.log().Has("[TRACK] AnalyticsManager Initialize"));
  // A first run: the tracking record starts the first session and signs the player up.
  EXPECT_EQ(Operations(adaptor->calls), (std::vector<std::string>{"TrackSessionStart", "TrackSignUp"}));
  // The first session is written to the preferences during start-up, visible and counted as
  // session 1, without waiting for a pause.
  EXPECT_EQ(StoredTracking()["_visible"], true);
  EXPECT_EQ(StoredTracking()["_sessionCountAllTime"], 1);
}

// Switching analytics off stops the events and the consent from reaching adaptors, but neither the
// adaptors' activation nor the stored session record. The two halves are checked separately, with
// the adaptor's list cleared in between.
TEST_F(AnalyticsTest, WithAnalyticsOffNothingIsHeardYetPausesStillReachSessionTracking) {
  auto adaptor = AddAdaptor("Recorder");
  Start(false);
  EXPECT_TRUE(tw.log().Has("[ANALYTICS] Analytics module is disabled, skipping on modules loaded callback."));
  EXPECT_FALSE(analytics->IsReadyToTrack());

  gameEvents->DispatchGameEvent(GameEventType::OnLevelStarted, TextArray{"1", "0"});
  analytics->SetConsent(false);
  EXPECT_TRUE(adaptor->calls.empty());

  // The adaptor's step is independent of the switch: once it reports, the queue is cleared as
  // usual. No user id was given, so ClearQueue is the single entry.
  Report(StepOf("Recorder"));
  EXPECT_EQ(adaptor->calls, std::vector<std::string>{"ClearQueue()"}) << "still activated";

  adaptor->calls.clear();
  // The resume comes first because start-up has not begun a session here. It makes the record
  // visible, the pause after it makes it hidden, and the count stays at 1 since both belong to the
  // same session.
  analytics->OnApplicationPause(false);
  EXPECT_EQ(StoredTracking()["_visible"], true);
  analytics->OnApplicationPause(true);
  EXPECT_EQ(StoredTracking()["_visible"], false);
  EXPECT_EQ(StoredTracking()["_sessionCountAllTime"], 1);
  EXPECT_TRUE(adaptor->calls.empty()) << "the adaptors hear neither the sessions nor the pauses";
}

// Two views of the adaptors are told apart: Adapters() holds an adaptor once however often it is
// listed, while activation, consent and pauses follow the settings list and so repeat. With two
// listings, one event gives one call and one pause gives two.
TEST_F(AnalyticsTest, AnAdaptorListedTwiceGetsEachEventOnceButConsentPausesAndItsStartTwice) {
  auto adaptor = AddAdaptor("Recorder");
  List(adaptor);
  Start();
  EXPECT_EQ(analytics->Adapters().size(), 1u);

  adaptor->calls.clear();
  Report(StepOf("Recorder"));
  // One step serves both listings, so a single report activates the adaptor once for each of them
  // and clears the queue twice.
  EXPECT_EQ(adaptor->calls, (std::vector<std::string>{"ClearQueue()", "ClearQueue()"}));

  adaptor->calls.clear();
  gameEvents->DispatchGameEvent(GameEventType::OnLevelStarted, TextArray{"1", "0"});
  analytics->SetConsent(false);
  analytics->OnApplicationPause(true);
  // Entry 3 is the session pause, whose arguments contain an id and times that cannot be written
  // down beforehand. The recorded text is therefore put into the expected list at that place, and
  // the check after it covers its operation name. The at() call throws if fewer than four entries
  // were recorded.
  EXPECT_EQ(adaptor->calls,
            (std::vector<std::string>{"TrackLevelStart([1,0])", "SetConsent(False)", "SetConsent(False)",
                                      adaptor->calls.at(3), "OnApplicationPause(True)", "OnApplicationPause(True)"}));
  EXPECT_TRUE(adaptor->calls.at(3).starts_with("TrackSessionPause(")) << adaptor->calls.at(3);
  // The adaptor's own consent state has to follow as well, not just the record of the call.
  EXPECT_FALSE(adaptor->IsConsentGranted());
}

// --- every source to its adaptor operation, with its log line -------------------------------------

struct SourceRow {
  // Also becomes the last part of the test's name, so it has to be unique within the table and
  // made of letters, digits or underscores.
  const char* name;
  // A game event kind, or with `screen` a screen event kind.
  int kind;
  // Chooses the bus the row is raised on, and with it the enum that the kind number is cast back
  // to.
  bool screen;
  // May be without a value, for events sent without data. That is a different input from an empty
  // array.
  EventData data;
  const char* call;  // the adaptor call, none for a kind the module does not hear
  const char* line;  // the log line, none when the operation writes none
  // Info unless a row says otherwise. The rows for custom events, triggered level progress and
  // resumed levels expect Warning.
  engine::LogLevel level = engine::LogLevel::Info;
};

// GoogleTest finds this function by argument type and uses it to print a failing row by name.
// Without it the row would be printed as raw bytes.
void PrintTo(const SourceRow& row, std::ostream* out) { *out << row.name; }

// The parameter interface is added beside the existing fixture, so the rows run in the same hub as
// the TEST_F cases.
class SourceRowTest : public AnalyticsTest, public testing::WithParamInterface<SourceRow> {};

TEST_P(SourceRowTest, ReachesItsAdaptorOperationWithItsArgumentsAfterItsLogLine) {
  const auto& row = GetParam();
  auto adaptor = AddAdaptor("Recorder");
  Start();
  // Start-up has already left a session start and a sign-up here, as well as lines in the log.
  // Both records are cleared so that what follows comes from the row's event alone.
  adaptor->calls.clear();
  tw.log().Clear();

  if (row.screen) {
    ui->DispatchUIEvent(static_cast<UIEventType>(row.kind), row.data);
  } else {
    gameEvents->DispatchGameEvent(static_cast<GameEventType>(row.kind), row.data);
  }
  // The whole list is compared, so an event that also reached a second operation would fail. A row
  // without a call expects an empty list, which shows that the module ignores the kind.
  EXPECT_EQ(adaptor->calls, row.call ? std::vector<std::string>{row.call} : std::vector<std::string>{});
  if (row.line) {
    auto lines = tw.log().lines();
    // An assertion and not an expectation, because front() on an empty vector is undefined and the
    // test must stop here.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().text, row.line);
    EXPECT_EQ(lines.front().level, row.level);
  } else {
    // Other log lines are allowed. What must be absent is a tracking line, for model results as
    // well as for kinds that are not heard.
    EXPECT_FALSE(tw.log().Contains("[TRACK]"));
  }
}

// Keeps the rows that need this level short.
constexpr auto Warning = engine::LogLevel::Warning;

// Two unrelated enums share one int field in the row, so both are cast on the way in. The row's
// screen flag must agree with the helper used, since the number alone does not tell them apart.
int Game(GameEventType type) { return static_cast<int>(type); }
int Screen(UIEventType type) { return static_cast<int>(type); }

// Where data and log line differ, both are pinned. Model features are read in pairs after the
// probability: f1=1, f2=2, f1=3 and a lone "dangling" give {f1=3,f2=2}, so the later value wins
// and an unpaired key is dropped. The external event's line leaves out the session_id pair and the
// unpaired "c", yet the adaptor gets all eight elements. The receipt and the advertising id reach
// the adaptor but stay out of the log. Button texts are read without regard to case: "TRUE" is
// logged as True.
INSTANTIATE_TEST_SUITE_P(
    Sources, SourceRowTest,
    testing::Values(
        SourceRow{"HardcoreModel", Game(GameEventType::OnHardcoreUserModelRan), false,
                  TextArray{"0.7", "f1", "1", "f2", "2", "f1", "3", "dangling"},
                  "TrackHardcoreUserModel(0.7,{f1=3,f2=2})", nullptr},
        SourceRow{"HighValueModel", Game(GameEventType::OnHighValueUserModelRan), false, TextArray{"0.2", "spend", "5"},
                  "TrackHighValueUserModel(0.2,{spend=5})", nullptr},
        SourceRow{"AdChurnModel", Game(GameEventType::OnAdChurnFeaturesReadyToSend), false,
                  TextArray{"a", "b", "c", "d", "e", "f"}, "TrackAdChurnModel(a,b,c,d,e,f)", nullptr},
        SourceRow{"AdChurnSegments", Game(GameEventType::OnAdChurnerSegmentAssignmentReady), false,
                  TextArray{"s", "t", "i", "n"}, "TrackAdChurnSegments(s,t,i,n)", nullptr},
        SourceRow{"LevelStarted", Game(GameEventType::OnLevelStarted), false, TextArray{"3", "10", "mode", "hard"},
                  "TrackLevelStart([3,10,mode,hard])", "[TRACK] TrackLevelStart: level=3 segment=10"},
        SourceRow{"LevelPassed", Game(GameEventType::OnLevelPassed), false, TextArray{"3", "120"},
                  "TrackLevelComplete([3,120])", "[TRACK] TrackLevelComplete: level=3 total coins=120"},
        SourceRow{"LevelFailed", Game(GameEventType::OnLevelFailed), false, TextArray{"3", "0.25"},
                  "TrackLevelFail([3,0.25])", "[TRACK] TrackLevelFail: level=3 segment=0.25"},
        SourceRow{"CustomTracking", Game(GameEventType::OnCustomTrackingEvent), false,
                  TextArray{"Boss_Seen", "phase", "2"}, "TrackCustomEvent([Boss_Seen,phase,2])",
                  "[TRACK] TrackCustomEvent: eventID=Boss_Seen", Warning},
        SourceRow{"TriggerLevelProgress", Game(GameEventType::OnTriggerTrackLevelProgress), false,
                  TextArray{"3", "0.5"}, "TrackLevelProgress([3,0.5])", "[TRACK] TrackLevelProgress: eventID=3",
                  Warning},
        SourceRow{"LevelResumed", Game(GameEventType::OnLevelResumed), false, TextArray{"3", "0.5", "GameCoin"},
                  "TrackLevelResumed([3,0.5,GameCoin])", "[TRACK] TrackLevelResumed: eventID=3", Warning},
        SourceRow{"SessionStateUpdate", Game(GameEventType::OnSessionStateUpdate), false,
                  TextArray{"4242", "100", "900", "700", "50", "50", "800", "2"},
                  "TrackSessionStateUpdate([4242,100,900,700,50,50,800,2])",
                  "[TRACK] TrackSessionStateUpdate:sessionStartTime=100:sessionEndTime=900:sessionOnlineDuration=700:"
                  "sessionOfflineDuration=50:sessionInactiveDuration=50:sessionTotalDuration=800"},
        SourceRow{"LevelStateUpdate", Game(GameEventType::OnLevelStateUpdate), false,
                  TextArray{"3", "2", "100", "900", "Success", "700", "50", "50", "800"},
                  "TrackLevelStateUpdate([3,2,100,900,Success,700,50,50,800])",
                  "[TRACK] TrackLevelStateUpdate:levelId=3:attempNo=2:levelStartTime=100:levelEndTime=900:"
                  "levelStatus=Success:levelOnlineDuration=700:levelOfflineDuration=50:levelInactiveDuration=50:"
                  "levelTotalDuration=800"},
        SourceRow{"IAPRequest", Game(GameEventType::OnIAPRequest), false,
                  TextArray{"USD", "1.99", "consumable", "coins_100", "shop"},
                  "TrackIAPRequested([USD,1.99,consumable,coins_100,shop])",
                  "[TRACK] IAP_Request: currencyCode=USD amount=1.99 item_type=consumable item_id=coins_100 "
                  "cart_type=shop"},
        SourceRow{"IAPResponse", Game(GameEventType::OnIAPResponse), false,
                  TextArray{"receipt-secret", "USD", "1.99", "consumable", "coins_100", "shop", "True"},
                  "TrackIAPResponse([receipt-secret,USD,1.99,consumable,coins_100,shop,True])",
                  "[TRACK] IAP_Response:  currencyCode=USD amount=1.99 product_type=consumable product_id=coins_100 "
                  "cart_type=shop statusTrue"},
        SourceRow{"SubscriptionRequest", Game(GameEventType::OnSubscriptionRequest), false,
                  TextArray{"USD", "4.99", "subscription", "vip"},
                  "TrackSubscriptionRequested([USD,4.99,subscription,vip])",
                  "[TRACK] Subscription_Request: currencyCode=USD amount=4.99 product_type=subscription product_idvip"},
        SourceRow{"SubscriptionResponse", Game(GameEventType::OnSubscriptionResponse), false,
                  TextArray{"No_Receipt", "USD", "4.99", "subscription", "vip", "False"},
                  "TrackSubscriptionResponse([No_Receipt,USD,4.99,subscription,vip,False])",
                  "[TRACK] Subscription_Response:  currencyCode=USD amount=4.99 product_type=subscription "
                  "product_id=vip statusFalse"},
        SourceRow{"IDFAResponse", Game(GameEventType::IDFAResponse), false, TextArray{"ad-id-1", "True", ""},
                  "TrackIDFAResponse(ad-id-1,True,)", "[TRACK] IDFA_Response:  trackingEnabled=True error:"},
        SourceRow{"SessionStart", Game(GameEventType::OnSessionStart), false,
                  TextArray{"2.0.0", "17000042", "1700", "True", "1"}, "TrackSessionStart(2.0.0,17000042,1700,True,1)",
                  "[TRACK] TrackSessionStart | SDK Version:2.0.0 | Session Start Time: 1700"},
        SourceRow{"SessionEnd", Game(GameEventType::OnSessionEnd), false,
                  TextArray{"2.0.0", "17000042", "1800", "100", "1"}, "TrackSessionEnd(2.0.0,17000042,1800,100,1)",
                  "[TRACK] TrackSessionEnd | SDK Version:2.0.0 | Session End Time: 1800 | Session Duration: 100"},
        SourceRow{"SessionPause", Game(GameEventType::OnSessionPause), false,
                  TextArray{"2.0.0", "17000042", "1800", "100", "1"}, "TrackSessionPause(2.0.0,17000042,1800,100,1)",
                  "[TRACK] TrackSessionPause | SDK Version:2.0.0 | Session Pause Time: 1800 | Session Duration: 100"},
        SourceRow{"SessionContinue", Game(GameEventType::OnSessionContinue), false,
                  TextArray{"2.0.0", "17000042", "1900", "100", "False", "1"},
                  "TrackSessionContinue(2.0.0,17000042,1900,100,False,1)",
                  "[TRACK] TrackSessionContinue | SDK Version:2.0.0 | Session Continue Time: 1900 | Session Duration: "
                  "100"},
        SourceRow{"SignUp", Game(GameEventType::SignUp), false, TextArray{"1.2.3", "Pixel 7"},
                  "TrackSignUp(1.2.3,Pixel 7)", "[TRACK] TrackSignUp | App Version:1.2.3 | Device Model:Pixel 7"},
        SourceRow{"ExternalEvent", Game(GameEventType::OnExternalEventCallback), false,
                  TextArray{"Ext", "a", "1", "session_id", "17000042", "b", "2", "c"},
                  "TrackExternalEvent([Ext,a,1,session_id,17000042,b,2,c])",
                  "[TRACK] Track External Event | eventId:Ext | a:1 | b:2"},
        SourceRow{"PlixConsentPopupOpened", Game(GameEventType::OnPlixConsentPopupOpened), false, TextArray{"1"},
                  "TrackPlixConsentPopupOpened([1])", "[TRACK] Plix_Consent_Popup_Opened: popupOpenCount=1"},
        SourceRow{"PlixConsentPopupResult", Game(GameEventType::OnPlixConsentPopupResult), false, TextArray{"True"},
                  "TrackPlixConsentPopupResult([True])", "[TRACK] Plix_Consent_Popup_Result: plixConsentResult=True"},
        SourceRow{"ATTPopupOpened", Game(GameEventType::OnATTPopupOpened), false, std::nullopt, "TrackATTPopupOpened()",
                  "[TRACK] ATT_Popup_Opened"},
        SourceRow{"ATTPopupResult", Game(GameEventType::OnATTPopupResult), false, TextArray{"Authorized", "3"},
                  "TrackATTPopupResult([Authorized,3])", "[TRACK] ATT_Popup_Result: attResult=Authorized "},
        SourceRow{"ATTBypassed", Game(GameEventType::OnATTBypassed), false, TextArray{"Denied", "2"},
                  "TrackATTBypassResult([Denied,2])", "[TRACK] ATT_Bypass_Result: attResult=Denied "},
        SourceRow{"LevelProgressIsNotHeard", Game(GameEventType::OnLevelProgress), false, TextArray{"3", "0.5"},
                  nullptr, nullptr},
        SourceRow{"SkipLevelRewardIsNotHeard", Game(GameEventType::OnSkipLevelRewardApplied), false, std::nullopt,
                  nullptr, nullptr},
        SourceRow{"SoundClick", Screen(UIEventType::OnSoundButtonClicked), true, TextArray{"false"},
                  "TrackSettingsSoundClick([false])", "[TRACK] TrackSettingsSoundClick: status=False"},
        SourceRow{"VibrationClick", Screen(UIEventType::OnVibrationButtonClicked), true, TextArray{"TRUE"},
                  "TrackSettingsVibrationClick([TRUE])", "[TRACK] TrackSettingsVibrationClick: status=True"},
        SourceRow{"GDPRClick", Screen(UIEventType::OnGDPRButtonClicked), true, std::nullopt,
                  "TrackSettingsGDPRClick(none)", "[TRACK] TrackSettingsGDPRClick"},
        SourceRow{"ConsentPopupOpened", Screen(UIEventType::OnConsentPopupOpened), true, TextArray{"UserInitiated"},
                  "TrackConsentPopupOpen(UserInitiated)",
                  "[TRACK] TrackConsentPopupOpened | Open Reason: UserInitiated"}),
    [](const testing::TestParamInfo<SourceRow>& info) { return std::string(info.param.name); });

// --- the ad events, as the ad module's callbacks hand them over ----------------------------------

// Raised by the ad module's callback hub, or for the few operations no source calls, on the module.
using Raise = std::function<void(plix::core::IAdManager&, AnalyticsManager&)>;

// Pairs an action with the first adaptor call and the first log line it must cause. The action is
// a function and not data, because the ad callbacks differ in their argument lists.
struct AdRow {
  const char* name;
  Raise raise;
  const char* call;
  const char* line;
};

// Needed here too, since a row holding a std::function has no readable form of its own.
void PrintTo(const AdRow& row, std::ostream* out) { *out << row.name; }

class AdRowTest : public AnalyticsTest, public testing::WithParamInterface<AdRow> {};

TEST_P(AdRowTest, ReachesItsAdaptorOperationAfterItsLogLine) {
  const auto& row = GetParam();
  auto adaptor = AddAdaptor("Recorder");
  Start();
  adaptor->calls.clear();
  tw.log().Clear();
  // Both objects are passed to each row, and a row uses the one it needs: the ad manager for
  // callbacks, or the module for operations called directly.
  row.raise(*ads, *analytics);
  ASSERT_FALSE(adaptor->calls.empty());
  // Just the first entry is compared, because an ad event may cause more. A triggered ad is
  // followed by a session pause and OnApplicationPause, which the pause tests check.
  EXPECT_EQ(adaptor->calls.front(), row.call);
  ASSERT_FALSE(tw.log().lines().empty());
  // The first line after the clearing has to be the operation's own, ahead of anything that the
  // pause or session tracking may write.
  EXPECT_EQ(tw.log().lines().front().text, row.line);
}

// The rows use a different text for each argument, so two swapped strings would change the
// recorded call and fail. Contexts, networks, placements and ad units are short made-up words for
// that reason.
INSTANTIATE_TEST_SUITE_P(
    AdEvents, AdRowTest,
    testing::Values(
        AdRow{"ImpressionData",
              [](plix::core::IAdManager& a, AnalyticsManager&) {
                plix::core::AdImpressionData data;
                // Just this field is filled in, as it is the one the recorder writes down.
                data.AdNetworkName = "Network";
                a.DispatchImpressionDataEvent(data);
              },
              "TrackCustomAdImpression(Network)", "[TRACK] Custom ad impression"},
        AdRow{"RewardedTriggered",
              [](plix::core::IAdManager& a, AnalyticsManager&) {
                // The context comes first and the ad unit second, and the adaptor gets them in the
                // same order.
                a.CallbackRewardedAdTriggered("Open_Paid_Dialog", "rw");
              },
              "TrackRewardedAdTrigger(Open_Paid_Dialog,rw)", "[TRACK] TrackRewardedAdTrigger"},
        AdRow{"RewardedImpression",
              [](plix::core::IAdManager& a, AnalyticsManager&) {
                // The callback takes six values and the adaptor operation five: the closing -1
                // does not appear in the recorded call. The revenue has to arrive with its small
                // fraction intact, as 0.0025.
                a.CallbackRewardedAdImpression("Open_Paid_Dialog", "Net", "p1", 0.0025, "rw", -1);
              },
              "TrackRewardedAdImpression(Open_Paid_Dialog,Net,p1,0.0025,rw)", "[TRACK] TrackRewardedAdImpression"},
        AdRow{"RewardedClicked",
              [](plix::core::IAdManager& a, AnalyticsManager&) { a.CallbackRewardedAdClicked("c", "rw"); },
              "TrackRewardedAdClick(c,rw)", "[TRACK] TrackRewardedAdClick"},
        AdRow{"RewardedDismissed",
              [](plix::core::IAdManager& a, AnalyticsManager&) { a.CallbackRewardedAdDismissed("c", "rw"); },
              "TrackRewardedAdDismiss(c,rw)", "[TRACK] TrackRewardedAdDismiss"},
        AdRow{"RewardedStatusChanged",
              [](plix::core::IAdManager& a, AnalyticsManager&) { a.CallbackRewardedAdStatusChanged("rw", false); },
              "TrackRewardedAdStatusChanged(rw,False)",
              "[TRACK] TrackRewardedAdStatusChanged:adUnitId:rw:status:False"},
        AdRow{"RewardedRewarded",
              [](plix::core::IAdManager& a, AnalyticsManager&) { a.CallbackRewardedAdRewarded("c", "rw"); },
              "TrackRewardedAdReward(c,rw)", "[TRACK] TrackRewardedAdReward"},
        AdRow{"RewardedRequested",
              [](plix::core::IAdManager& a, AnalyticsManager&) { a.CallbackRewardedAdRequested("rw", "level:3"); },
              "TrackRewardedAdRequested(rw,level:3)", "[TRACK] TrackRewardedAdRequested"},
        AdRow{"RewardedLoaded", [](plix::core::IAdManager& a, AnalyticsManager&) { a.CallbackRewardedAdLoaded("rw"); },
              "TrackRewardedAdLoaded(rw)", "[TRACK] TrackRewardedAdLoaded"},
        AdRow{"RewardedFailed",
              [](plix::core::IAdManager& a, AnalyticsManager&) { a.CallbackRewardedAdFailed("rw", "No fill"); },
              "TrackRewardedAdFailed(rw,No fill)", "[TRACK] TrackRewardedAdFailed"},
        AdRow{"InterstitialTriggered",
              [](plix::core::IAdManager& a, AnalyticsManager&) { a.CallbackInterstitialAdTriggered("Default", "in"); },
              "TrackInterstitialAdTrigger(Default,in)", "[TRACK] TrackInterstitialAdTriggered"},
        AdRow{"InterstitialRejected",
              [](plix::core::IAdManager& a, AnalyticsManager&) {
                // Three strings in a row are easy to swap unnoticed by the compiler. The expected
                // order is context, ad unit, reason.
                a.CallbackInterstitialAdRejected("Default", "in", "firstSession");
              },
              "TrackInterstitialAdRejected(Default,in,firstSession)", "[TRACK] TrackInterstitialAdRejected"},
        AdRow{"InterstitialImpression",
              [](plix::core::IAdManager& a, AnalyticsManager&) {
                // As with the rewarded impression, the last value is not passed on, and the ad
                // unit moves to the end of the recorded call.
                a.CallbackInterstitialAdImpression("Default", "Net", "p2", 0.5, "in", -1);
              },
              "TrackInterstitialAdImpression(Default,Net,p2,0.5,in)", "[TRACK] TrackInterstitialAdImpression"},
        AdRow{"InterstitialClicked",
              [](plix::core::IAdManager& a, AnalyticsManager&) { a.CallbackInterstitialAdClicked("Default", "in"); },
              "TrackInterstitialAdClick(Default,in)", "[TRACK] TrackInterstitialAdClick"},
        AdRow{"InterstitialDismissed",
              [](plix::core::IAdManager& a, AnalyticsManager&) { a.CallbackInterstitialAdDismissed("Default", "in"); },
              "TrackInterstitialAdDismiss(Default,in)", "[TRACK] TrackInterstitialAdDismiss"},
        AdRow{"InterstitialRequested",
              [](plix::core::IAdManager& a, AnalyticsManager&) {
                a.CallbackInterstitialAdRequested("Default", "in", "k:v");
              },
              "TrackInterstitialAdRequested(Default,in,k:v)", "[TRACK] TrackInterstitialAdRequested"},
        AdRow{"InterstitialLoaded",
              [](plix::core::IAdManager& a, AnalyticsManager&) { a.CallbackInterstitialAdLoaded("Default", "in"); },
              "TrackInterstitialAdLoaded(Default,in)", "[TRACK] TrackInterstitialAdLoaded"},
        AdRow{"InterstitialFailed",
              [](plix::core::IAdManager& a, AnalyticsManager&) {
                // An interstitial failure carries a context in front of the ad unit, unlike the
                // rewarded one, which has just the ad unit and the reason.
                a.CallbackInterstitialAdFailed("Default", "in", "No fill");
              },
              "TrackInterstitialAdFailed(Default,in,No fill)", "[TRACK] TrackInterstitialAdFailed"},
        AdRow{"BannerImpression",
              [](plix::core::IAdManager& a, AnalyticsManager&) {
                // Banners have no context, so the network is the first argument here. The last
                // value is again left out of the adaptor call.
                a.CallbackBannerAdImpression("Net", "p3", 0.001, "bn", -1);
              },
              "TrackBannerAdImpression(Net,p3,0.001,bn)", "[TRACK] TrackBannerImpression"},
        AdRow{"BannerRequested",
              [](plix::core::IAdManager& a, AnalyticsManager&) { a.CallbackBannerAdRequested("bn", "k:v"); },
              "TrackBannerRequested(bn,k:v)", "[TRACK] TrackBannerRequested"},
        AdRow{"BannerLoaded", [](plix::core::IAdManager& a, AnalyticsManager&) { a.CallbackBannerAdLoaded("bn"); },
              "TrackBannerLoaded(bn)", "[TRACK] TrackBannerLoaded"},
        AdRow{"BannerFailed",
              [](plix::core::IAdManager& a, AnalyticsManager&) { a.CallbackBannerAdFailed("bn", "No fill"); },
              "TrackBannerFailed(bn,No fill)", "[TRACK] TrackBannerFailed"},
        AdRow{"BannerClicked",
              [](plix::core::IAdManager& a, AnalyticsManager&) { a.CallbackBannerAdClicked(true, "bn"); },
              "TrackBannerClick(bn)", "[TRACK] TrackBannerClick"},
        AdRow{"ResourceProgression",
              [](plix::core::IAdManager&, AnalyticsManager& m) { m.TrackResourceProgression(40); },
              "TrackResourceProgression(40)", "[TRACK] TrackResourceProgression: amount=40"},
        AdRow{"ResourceAd", [](plix::core::IAdManager&, AnalyticsManager& m) { m.TrackResourceAd(15); },
              "TrackResourceAd(15)", "[TRACK] TracResourceAd: amount=15"},
        AdRow{"FakeNativeOpened",
              [](plix::core::IAdManager&, AnalyticsManager& m) { m.TrackFakeNativeConsentPopupOpened(std::nullopt); },
              "TrackFakeNativeConsentPopupOpened()", "[TRACK] Fake_Popup_Opened"},
        AdRow{
            "FakeNativeResult",
            [](plix::core::IAdManager&, AnalyticsManager& m) { m.TrackFakeNativeConsentPopupResult(TextArray{"Yes"}); },
            "TrackFakeNativeConsentPopupResult([Yes])", "[TRACK] Fake_Popup_Result: attResult=Yes "}),
    [](const testing::TestParamInfo<AdRow>& info) { return std::string(info.param.name); });

// These five callbacks exist on the ad manager but have no matching adaptor operation. The test
// fixes that they stay silent, so that a finished ad is not reported on top of its dismissal.
TEST_F(AnalyticsTest, TheFinishedExpiredAndVisibilityNoticesReachNoAdaptor) {
  auto adaptor = AddAdaptor("Recorder");
  Start();
  adaptor->calls.clear();
  ads->CallbackRewardedAdFinished("c", "rw");
  ads->CallbackRewardedAdExpired("rw");
  ads->CallbackInterstitialAdFinished("Default", "in");
  ads->CallbackInterstitialAdExpired("Default", "in");
  ads->CallbackBannerVisibilityChanged(true);
  EXPECT_TRUE(adaptor->calls.empty());
}

TEST_F(AnalyticsTest, WithAdsOffTheAdNoticesAreRefusedAndTheRestIsTracked) {
  auto adaptor = AddAdaptor("Recorder");
  Start(true, false);
  // Switching ads off must not hold back the module as a whole: it still becomes ready and hears
  // the game events.
  EXPECT_TRUE(analytics->IsReadyToTrack());
  adaptor->calls.clear();
  // A triggered ad would normally cause a tracking call, a session pause and an application pause.
  // With ads off none of the three may appear, so the adaptor's list stays empty.
  ads->CallbackRewardedAdTriggered("c", "rw");
  EXPECT_TRUE(adaptor->calls.empty());
  gameEvents->DispatchGameEvent(GameEventType::OnLevelStarted, TextArray{"1", "0"});
  EXPECT_EQ(adaptor->calls, std::vector<std::string>{"TrackLevelStart([1,0])"});
}

// --- consent and remote values ---------------------------------------------------------------------

TEST_F(AnalyticsTest, AConsentAppliedAgainReachesNoAdaptorWhileAChangeReachesEach) {
  // Two adaptors are used so that the shared journal shows both the delivery to each and their
  // order, which follows the order in which they were added.
  auto first = AddAdaptor("First");
  auto second = AddAdaptor("Second");
  Start();
  ClearCalls();
  tw.log().Clear();

  // The reason alone decides: Skip marks consent that is being applied again. The module then
  // writes one info line and calls no adaptor, whatever the other three values are.
  consent->applied.Invoke(ConsentChangeReason::Skip, ConsentApplicability::True, true, true);
  EXPECT_TRUE(adaptorCalls->empty());
  // Compares the complete list of info lines, which works because the log was cleared just before.
  // An extra tracking line would fail here.
  EXPECT_EQ(tw.log().texts(engine::LogLevel::Info),
            std::vector<std::string>{"[TRACK] Applying already collected consent, skipping analytics event."});

  // With another reason the four values go through unchanged, including an applicability of
  // Unknown and two consents that differ from each other.
  consent->applied.Invoke(ConsentChangeReason::Forced, ConsentApplicability::Unknown, true, false);
  EXPECT_EQ(*adaptorCalls, (std::vector<std::string>{"First: TrackConsentStatusChange(Forced,Unknown,True,False)",
                                                     "Second: TrackConsentStatusChange(Forced,Unknown,True,False)"}));
  EXPECT_TRUE(
      tw.log().Has("[TRACK] TrackConsentStatusChange | Reason: Forced | Applicability: Unknown | Analytics "
                   "Consent: True | Ad Consent: False"));
}

TEST_F(AnalyticsTest, EachRemoteConfigurationFetchGivesEveryAdaptorOneEventWithTheValuesAsJson) {
  auto first = AddAdaptor("First");
  auto second = AddAdaptor("Second");
  Start();
  ClearCalls();
  // The values have to be in place before the fetch notice, which carries no data itself. The
  // module asks the A/B module for the text and passes it on unparsed, as the single element of
  // the event data.
  abTesting->json = R"({"no_lose":false})";
  abTesting->fetched.Invoke();
  EXPECT_EQ(*adaptorCalls, (std::vector<std::string>{R"(First: TrackRemoteConfigValues([{"no_lose":false}]))",
                                                     R"(Second: TrackRemoteConfigValues([{"no_lose":false}]))"}));
  EXPECT_TRUE(tw.log().Has("[REMOTE CONF] configs are fetched. Event will be fired."));
  // The same values fetched again are reported again: two adaptors times two fetches give four
  // entries. The module does not compare a fetch with the one before.
  abTesting->fetched.Invoke();
  EXPECT_EQ(adaptorCalls->size(), 4u);
}

// --- a shown ad is a pause --------------------------------------------------------------------------

TEST_F(AnalyticsTest, AShownRewardedAdPausesSessionTrackingAndEveryAdaptorUntilItIsDismissed) {
  AddAdaptor("A");
  AddAdaptor("B");
  Start();
  ClearCalls();

  ads->CallbackRewardedAdTriggered("Open_Paid_Dialog", "rw");
  // The order is fixed: the ad event first, then the session pause from session tracking, then the
  // pause notice to the adaptors. Names are compared without arguments because the session entries
  // contain times.
  EXPECT_EQ(Operations(*adaptorCalls),
            (std::vector<std::string>{"A: TrackRewardedAdTrigger", "B: TrackRewardedAdTrigger", "A: TrackSessionPause",
                                      "B: TrackSessionPause", "A: OnApplicationPause", "B: OnApplicationPause"}));
  EXPECT_EQ(adaptorCalls->back(), "B: OnApplicationPause(True)");
  // The hidden state is written at once, so the record is already right if the app is closed while
  // the ad is showing.
  EXPECT_EQ(StoredTracking()["_visible"], false) << "the pause is saved";

  ClearCalls();
  tw.Step(30);
  ads->CallbackRewardedAdDismissed("Open_Paid_Dialog", "rw");
  // The dismissal mirrors the trigger: ad event, session continue, resume. It continues the paused
  // session, so no second TrackSessionStart may appear.
  EXPECT_EQ(
      Operations(*adaptorCalls),
      (std::vector<std::string>{"A: TrackRewardedAdDismiss", "B: TrackRewardedAdDismiss", "A: TrackSessionContinue",
                                "B: TrackSessionContinue", "A: OnApplicationPause", "B: OnApplicationPause"}));
  EXPECT_EQ(adaptorCalls->back(), "B: OnApplicationPause(False)");
  EXPECT_EQ(StoredTracking()["_visible"], true);
}

// Describes a run of ad callbacks by the pause notices it must cause. Other calls are left out of
// the comparison, so a case states just what it is about.
struct AdPauseCase {
  const char* name;
  // Takes the ad manager alone, since the pauses have to follow from its callbacks without a
  // direct call to the module.
  std::function<void(plix::core::IAdManager&)> events;
  std::vector<std::string> pauses;  // the adaptor's pause notices, in order
};

void PrintTo(const AdPauseCase& c, std::ostream* out) { *out << c.name; }

class AdPauseTest : public AnalyticsTest, public testing::WithParamInterface<AdPauseCase> {};

TEST_P(AdPauseTest, EndsWhereTheAdDoes) {
  auto adaptor = AddAdaptor("Recorder");
  Start();
  adaptor->calls.clear();
  GetParam().events(*ads);
  std::vector<std::string> pauses;
  for (const auto& call : adaptor->calls) {
    // Keeps the pause notices with their True or False and in their order. The other entries of
    // the run, such as the ad events and session pauses, are passed over.
    if (call.starts_with("OnApplicationPause")) pauses.push_back(call);
  }
  EXPECT_EQ(pauses, GetParam().pauses);
  // Searches the whole log since the test began, as it is not cleared here. A doubled pause or
  // resume handed to session tracking would show up even if the adaptors' notices looked right.
  EXPECT_FALSE(tw.log().Contains("Consecutive App")) << "session tracking saw each notice once";
}

// The cases turn on whether an ad is currently counted as open. A failure ends the pause when it
// belongs to the kind being shown, and it does nothing for the other kind or when no ad is open.
// An open pause is not opened again, and a closed one is not closed again, so each run gives at
// most one True and one False.
INSTANTIATE_TEST_SUITE_P(
    Ads, AdPauseTest,
    testing::Values(AdPauseCase{"RewardedFailingToDisplay",
                                [](plix::core::IAdManager& m) {
                                  m.CallbackRewardedAdTriggered("c", "rw");
                                  // The ad was announced but could not be displayed, so no
                                  // dismissal will follow. The failure has to end the pause, or
                                  // the session would stay paused for good.
                                  m.CallbackRewardedAdFailed("rw", "display failed");
                                },
                                {"OnApplicationPause(True)", "OnApplicationPause(False)"}},
                    AdPauseCase{"InterstitialFailingToDisplay",
                                [](plix::core::IAdManager& m) {
                                  m.CallbackInterstitialAdTriggered("Default", "in");
                                  m.CallbackInterstitialAdFailed("Default", "in", "display failed");
                                },
                                {"OnApplicationPause(True)", "OnApplicationPause(False)"}},
                    AdPauseCase{"OtherKindFailingToLoadMeanwhile",
                                [](plix::core::IAdManager& m) {
                                  m.CallbackRewardedAdTriggered("c", "rw");
                                  // An interstitial that fails to load in the background says
                                  // nothing about the rewarded ad on screen. The expected list
                                  // therefore ends with True, as the rewarded ad is still open.
                                  m.CallbackInterstitialAdFailed("Default", "in", "No fill");
                                },
                                {"OnApplicationPause(True)"}},
                    AdPauseCase{"LoadFailureWithoutAShow",
                                [](plix::core::IAdManager& m) { m.CallbackRewardedAdFailed("rw", "No fill"); },
                                {}},
                    AdPauseCase{"InterstitialInPlaceOfARewardedAd",
                                [](plix::core::IAdManager& m) {
                                  m.CallbackRewardedAdTriggered("c", "rw");
                                  // The interstitial takes the place of the rewarded ad that
                                  // opened the pause, and its own trigger adds no second True. No
                                  // rewarded dismissal follows, so the interstitial's callbacks
                                  // have to end the pause.
                                  m.CallbackInterstitialAdTriggered("InsteadOfRewarded", "in");
                                  m.CallbackInterstitialAdDismissed("InsteadOfRewarded", "in");
                                  // The reward arrives after the ad has closed, and it must
                                  // neither resume a second time nor pause again.
                                  m.CallbackRewardedAdRewarded("InsteadOfRewarded", "in");
                                },
                                {"OnApplicationPause(True)", "OnApplicationPause(False)"}},
                    AdPauseCase{"DismissedTwice",
                                [](plix::core::IAdManager& m) {
                                  m.CallbackInterstitialAdTriggered("Default", "in");
                                  m.CallbackInterstitialAdDismissed("Default", "in");
                                  // The second dismissal finds no open pause. Without that check
                                  // the adaptors would get two resumes in a row.
                                  m.CallbackInterstitialAdDismissed("Default", "in");
                                },
                                {"OnApplicationPause(True)", "OnApplicationPause(False)"}}),
    [](const testing::TestParamInfo<AdPauseCase>& info) { return std::string(info.param.name); });

// --- what senders and adaptors get wrong stays in the module ----------------------------------------

TEST_F(AnalyticsTest, AnAdaptorThatFailsIsLoggedAndTheAdaptorsAfterItStillGetTheEvent) {
  auto first = AddAdaptor("First");
  auto second = AddAdaptor("Second");
  Start();
  ClearCalls();
  // Set after Start, so that start-up runs without failures. The first adaptor is the one that
  // throws, because a failure in the last one could not show whether delivery goes on.
  first->throwFrom = {"TrackLevelStart", "OnApplicationPause"};

  // The exception has to stay inside the module, since otherwise it would travel through the event
  // bus into the game code that sent the event.
  EXPECT_NO_THROW(gameEvents->DispatchGameEvent(GameEventType::OnLevelStarted, TextArray{"2", "5"}));
  EXPECT_EQ(second->calls.back(), "TrackLevelStart([2,5])");
  EXPECT_TRUE(tw.log().Has(
      "[ANALYTICS] First failed in TrackLevelStart: scripted failure. The other adaptors still get the event."));

  // Pauses take another route to the adaptors than events do, so their error handling is checked
  // separately. Its log line is the shorter one, without the sentence about the other adaptors.
  EXPECT_NO_THROW(analytics->OnApplicationPause(true));
  EXPECT_EQ(second->calls.back(), "OnApplicationPause(True)");
  EXPECT_TRUE(tw.log().Has("[ANALYTICS] First failed in OnApplicationPause: scripted failure."));
}

// Describes an event whose data does not fit its kind, along with the exact log line that names
// the operation and what is wrong.
struct MalformedCase {
  const char* name;
  GameEventType kind;
  // No value and an empty array are different mistakes with different messages: "has no data" for
  // the first, "has 0 elements" for the second.
  EventData data;
  const char* error;
};

void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

class MalformedEventTest : public AnalyticsTest, public testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedEventTest, IsLoggedAndReachesNoAdaptor) {
  const auto& c = GetParam();
  auto adaptor = AddAdaptor("Recorder");
  Start();
  adaptor->calls.clear();
  // Bad data from a sender must be dropped without an exception reaching that sender.
  EXPECT_NO_THROW(gameEvents->DispatchGameEvent(c.kind, c.data));
  EXPECT_TRUE(adaptor->calls.empty());
  // On a failure the error lines that were written are printed, so the difference from the
  // expected text can be seen directly.
  EXPECT_TRUE(tw.log().Has(c.error)) << testing::PrintToString(tw.log().texts(engine::LogLevel::Error));
}

// The element count is a minimum: a level start with one element is dropped, while the four
// elements in the source table are accepted. Indexes in the messages start at 0. A level has to be
// a whole number, so "three" fails at element 0, and progress may have a fraction, so 0.25 passes
// where "half" fails at element 1. A model result needs just its probability, as its feature pairs
// may be absent.
INSTANTIATE_TEST_SUITE_P(
    Senders, MalformedEventTest,
    testing::Values(
        MalformedCase{"LevelStartWithoutCoins", GameEventType::OnLevelStarted, TextArray{"3"},
                      "[ANALYTICS] TrackLevelStart: the event data has 1 elements, its kind has 2; the event is "
                      "dropped."},
        MalformedCase{"LevelThatIsNoNumber", GameEventType::OnLevelPassed, TextArray{"three", "10"},
                      "[ANALYTICS] TrackLevelComplete: element 0 is not a whole number; the event is dropped."},
        MalformedCase{"ProgressThatIsNoNumber", GameEventType::OnLevelFailed, TextArray{"3", "half"},
                      "[ANALYTICS] TrackLevelFail: element 1 is not a number; the event is dropped."},
        MalformedCase{"SessionStartCutShort", GameEventType::OnSessionStart, TextArray{"2.0.0", "17"},
                      "[ANALYTICS] TrackSessionStart: the event data has 2 elements, its kind has 5; the event is "
                      "dropped."},
        MalformedCase{"CustomEventWithoutData", GameEventType::OnCustomTrackingEvent, std::nullopt,
                      "[ANALYTICS] TrackCustomEvent: the event has no data; the event is dropped."},
        MalformedCase{"ModelResultWithoutProbability", GameEventType::OnHighValueUserModelRan, TextArray{},
                      "[ANALYTICS] TrackHighValueUserModel: the event data has 0 elements, its kind has 1; the event "
                      "is dropped."}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST_F(AnalyticsTest, AnAdRequestTimeoutNamesItsPlayerModelAdType) {
  auto adaptor = AddAdaptor("Recorder");
  Start();
  adaptor->calls.clear();
  // The text is turned into the ad type enum. The three names are understood, and so is a number:
  // "7" has no name and is passed on as the value 7.
  for (const char* name : {"Banner", "Rewarded", "Interstitial", "7"})
    analytics->TrackAdRequestTimeout(TextArray{name});
  EXPECT_EQ(adaptor->calls,
            (std::vector<std::string>{"TrackAdRequestTimeout(Banner)", "TrackAdRequestTimeout(Rewarded)",
                                      "TrackAdRequestTimeout(Interstitial)", "TrackAdRequestTimeout(7)"}));
  // A word that is neither a known name nor a number is dropped with an error line. The count
  // staying at 4 shows that no default ad type is sent in its place.
  analytics->TrackAdRequestTimeout(TextArray{"Video"});
  EXPECT_EQ(adaptor->calls.size(), 4u);
  EXPECT_TRUE(tw.log().Has("[ANALYTICS] TrackAdRequestTimeout: element 0 names no ad type; the event is dropped."));
}

}  // namespace
}  // namespace analytics_test
