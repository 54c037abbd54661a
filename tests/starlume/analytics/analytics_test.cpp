#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/clock.h"
#include "engine/invariant.h"
#include "platform/app_analytics/local_app_analytics_sdk.h"
#include "sdk/platform/dere_razuredu.h"
#include "services/faults.h"
#include "starlume_sdk/analytics/firebase_analytic.h"
#include "starlume_sdk/analytics/starlume_analytics_controller.h"
#include "starlume_sdk/analytics/wavro_analytic.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/sl_platform_controller.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "tests/starlume/analytics/analytics_fixture.h"

namespace starlume_test {
namespace {

using namespace starlume::analytics;
using standin::app_analytics::Parameter;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Keeps the order and any repeats, so comparing the result with a list checks the order of the
// parameters too.
std::vector<std::string> Keys(const Pairs& pairs) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : pairs) keys.push_back(key);
  return keys;
}

// Returns the first match. The "<absent>" text keeps a missing key apart from a key stored with an
// empty value.
std::string ValueOf(const Pairs& pairs, const std::string& key) {
  for (const auto& [k, v] : pairs) {
    if (k == key) return v;
  }
  return "<absent>";
}

// The order counts here: tests compare whole key lists of stored events against it.
const std::vector<std::string> kPredefinedKeys{"owner_address",   "scholar_address",   "selected_nft_id",
                                               "nft_rewardable",  "nft_token_address", "play_time",
                                               "level_play_time", "level_replay_id"};

TEST_F(AnalyticsTest, EventsBeforeInitWaitInBothSinksAndGoOutAtInitWithTheNewSessionsId) {
  StarlumeAnalyticsController::SendLevelCompletedEvent(Parameters{{"level", "5"}});
  EXPECT_EQ(FirebaseAnalytic::QueuedCount(), 1u);
  EXPECT_EQ(WavroAnalytic::QueuedEvents().size(), 1u);
  EXPECT_TRUE(appAnalytics->Events().empty());
  EXPECT_TRUE(tw.log().Contains("[FirebaseAnalytic] Starlume SDK is not initialized yet"));
  EXPECT_TRUE(tw.log().Contains("[WavroAnalytic] Starlume SDK is not initialized yet"));

  StartAnalytics();
  // The queued level event goes out ahead of the session start that Init sends, although the
  // session starts in the same call.
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"Level_Completed", "SDKSession_Start"}));
  ASSERT_TRUE(WaitStored("SDKSession_Start"));
  auto* session = StarlumeAnalyticsController::CurrentSession();
  ASSERT_NE(session, nullptr);
  // The level event was queued before Init, so finding the session's id on it shows that the id is
  // filled in when the queue goes out, not when the event is made.
  for (const auto* name : {"Level_Completed", "SDKSession_Start"}) {
    auto stored = Stored(name);
    ASSERT_EQ(stored.size(), 1u) << name;
    EXPECT_EQ(stored[0].gameSessionId, session->Id()) << name;
  }
  EXPECT_EQ(ValueOf(*Stored("SDKSession_Start")[0].data, "session_id"), engine::invariant::ToString(session->Id()));
  // The session's id stays out of the log.
  EXPECT_FALSE(tw.log().Contains("Id:" + engine::invariant::ToString(session->Id())));
}

// Without the player's analytics consent the app analytics SDK gets nothing, the user id included; SL
// gets every event.
TEST_F(AnalyticsTest, WithoutAnalyticsConsentTheAppAnalyticsSinkHoldsItsEvents) {
  // Consent goes off before the start, so that the session start event is held back as well.
  plix::platform::DereRazuredu::UserConsentData()->AnalyticsConsent = false;
  StartAnalytics();
  StarlumeAnalyticsController::SendLevelStartedEvent(Parameters{{"level", "1"}});
  EXPECT_TRUE(appAnalytics->Events().empty());
  EXPECT_FALSE(appAnalytics->UserId());
  // The two held events are the session start and the level start.
  EXPECT_EQ(FirebaseAnalytic::QueuedCount(), 2u);
  ASSERT_TRUE(WaitStored("Level_Start"));

  plix::platform::DereRazuredu::UserConsentData()->AnalyticsConsent = true;
  // Once consent is given, this call sends the two held events in their old order, then its own,
  // and the user id is set too.
  StarlumeAnalyticsController::SendLevelCompletedEvent(Parameters{{"level", "1"}});
  EXPECT_EQ(EventNames(), (std::vector<std::string>{"SDKSession_Start", "Level_Start", "Level_Completed"}));
  EXPECT_TRUE(appAnalytics->UserId());
}

TEST_F(AnalyticsTest, TwoAdsWithAnApplicationPauseBetweenSendOnePauseAndOneContinue) {
  StartAnalytics();
  StarlumeAnalyticsController::SendSessionPausedEvent();
  // The ad has already paused the session, so this pause is refused with a log line. The resume on
  // the next line continues the session, which leaves the first ad's own continue nothing to do:
  // that is the one refused continue. The second ad then pauses and continues normally.
  controller.OnApplicationPause(true);
  controller.OnApplicationPause(false);
  StarlumeAnalyticsController::SendSessionContinuedEvent();
  StarlumeAnalyticsController::SendSessionPausedEvent();
  StarlumeAnalyticsController::SendSessionContinuedEvent();

  EXPECT_EQ(EventNames(), (std::vector<std::string>{"SDKSession_Start", "SDKSession_Pause", "SDKSession_Continue",
                                                    "SDKSession_Pause", "SDKSession_Continue"}));
  EXPECT_EQ(tw.log().Count("[AnalyticsController] Current Session Is Already Paused, Cannot Send Pause Event"), 1);
  EXPECT_EQ(tw.log().Count("[AnalyticsController] Current Session Is NOT Paused, Cannot Send Continue Event"), 1);
}

TEST_F(AnalyticsTest, SessionLengthIsTextInThePlatformSinkAndAnIntegerInTheAppAnalyticsSink) {
  StartAnalytics();
  // 90 seconds between Init and the pause give a session_length of 90000 milliseconds.
  tw.clock().Advance(90);
  StarlumeAnalyticsController::SendSessionPausedEvent();

  auto events = appAnalytics->Events();
  ASSERT_EQ(events.size(), 2u);
  ASSERT_TRUE(events[1].parameters);
  const auto& parameters = *events[1].parameters;
  ASSERT_EQ(parameters.size(), 3u);
  EXPECT_EQ(parameters[0].name, "session_id");
  EXPECT_EQ(parameters[1].name, "session_pause_time");
  // The pause time is text even in this sink, while the length below stays a 64-bit integer.
  EXPECT_TRUE(std::holds_alternative<std::string>(parameters[1].value));
  EXPECT_EQ(parameters[2], (Parameter{"session_length", std::int64_t{90000}}));

  ASSERT_TRUE(WaitStored("SDKSession_Pause"));
  // Stored returns a temporary vector, so the data is copied out of it before that vector goes
  // away.
  auto data = *Stored("SDKSession_Pause")[0].data;
  EXPECT_EQ(ValueOf(data, "session_length"), "90000");
  EXPECT_EQ(ValueOf(data, "session_pause_time"), std::get<std::string>(parameters[1].value));
}

TEST_F(AnalyticsTest, TheCallersParametersComeFirstThenThePredefinedOnesAndACallersPlayTimeIsKept) {
  StartAnalytics();
  StarlumeAnalyticsController::SendLevelStartedEvent(Parameters{{"level", "2"}});
  // 12.5 seconds of play become 12500 in level_play_time. The caller's play_time of "7" is passed
  // on purpose to collide with the predefined key of that name.
  tw.clock().Advance(12.5);
  StarlumeAnalyticsController::SendLevelCompletedEvent(Parameters{{"level", "2"}, {"play_time", "7"}});

  ASSERT_TRUE(WaitStored("Level_Completed"));
  auto data = *Stored("Level_Completed")[0].data;
  std::vector<std::string> expected{"level", "play_time"};
  // The caller's two keys come first, then the seven predefined keys that remain once play_time is
  // skipped, nine in all.
  for (const auto& key : kPredefinedKeys) {
    if (key != "play_time") expected.push_back(key);
  }
  EXPECT_EQ(Keys(data), expected);
  EXPECT_EQ(ValueOf(data, "play_time"), "7");
  EXPECT_EQ(ValueOf(data, "level_play_time"), "12500");
  EXPECT_EQ(ValueOf(data, "nft_rewardable"), "False");
  EXPECT_EQ(ValueOf(data, "nft_token_address"), kNftTokenAddress);
  EXPECT_EQ(ValueOf(data, "level_replay_id"), StarlumeAnalyticsController::LevelData().ReplayId());
  // The start and the completion of one level share a replay id, which ties the two events
  // together.
  EXPECT_EQ(ValueOf(*Stored("Level_Start")[0].data, "level_replay_id"), ValueOf(data, "level_replay_id"));
  // The measured 12500 is what gets refused for play_time, so the caller's "7" stays and the
  // measured value survives under level_play_time alone.
  EXPECT_TRUE(tw.log().Contains("[Extensions] key:play_time already exist with the value:12500, not adding"));

  // The app analytics sink gets the caller's map alone.
  auto events = appAnalytics->Events();
  EXPECT_EQ(*events.back().parameters, (std::vector<Parameter>{{"level", "2"}, {"play_time", "7"}}));
}

TEST_F(AnalyticsTest, WalletConnectedCarriesThePredefinedParametersInOneSinkAndTheAddressInTheOther) {
  StartAnalytics();
  const std::string address = "0x3b7c4f2a9d1e8b6c5a4f3e2d1c0b9a8f7e6d5c4b";
  starlume::core::StarlumeController::WalletData().WalletAddress = address;
  starlume::core::StarlumeController::WalletConnectedToPolygon().Invoke(address);

  auto events = appAnalytics->Events();
  EXPECT_EQ(events.back().name, "Wallet_Connected");
  // This sink gets the address as wallet_address and nothing else. The platform sink has no such
  // key: there the address shows up as scholar_address among the predefined ones.
  EXPECT_EQ(*events.back().parameters, (std::vector<Parameter>{{"wallet_address", address}}));
  ASSERT_TRUE(WaitStored("Wallet_Connected"));
  auto data = *Stored("Wallet_Connected")[0].data;
  EXPECT_EQ(Keys(data), kPredefinedKeys);
  EXPECT_EQ(ValueOf(data, "scholar_address"), address);
}

// A failed batch stays with the SL client, which sends it again: the sink queues nothing again, so an
// event sent after the failure goes alone and each event arrives once.
TEST_F(AnalyticsTest, AFailedBatchFollowedByASuccessDeliversEachEventOnce) {
  // A fault without a code comes back as FailedUnknown, which the client answers by sending the
  // batch again. The test for invalid data below sets code 3 and gets a drop instead.
  services::Fault fault;
  fault.call = "trackEvents";
  service->Faults().Add(fault);
  StartAnalytics();
  ASSERT_TRUE(
      StepUntil([&] { return tw.log().Contains("Analytic event/s Request Failed with Status:FailedUnknown"); }));
  EXPECT_TRUE(tw.log().Contains("re-enqueuing those events to send them again later. name:SDKSession_Start"));
  // Sent after the failure has been logged, so it meets the failed batch while that one may still
  // be waiting for its resend.
  StarlumeAnalyticsController::SendLevelStartedEvent(Parameters{{"level", "1"}});

  ASSERT_TRUE(WaitStored("SDKSession_Start"));
  ASSERT_TRUE(WaitStored("Level_Start"));
  EXPECT_TRUE(WavroAnalytic::QueuedEvents().empty());
  // Deliveries are counted by replay id, so an event sent by both the client and the sink would
  // show a count of 2 here.
  for (const auto& [replayId, deliveries] : service->Store().ReplayIdDeliveries()) {
    EXPECT_EQ(deliveries, 1) << replayId;
  }
  EXPECT_EQ(service->Store().Events().size(), 2u);
}

TEST_F(AnalyticsTest, ABatchTheClientDroppedForInvalidDataIsLoggedAndNotSentAgain) {
  services::Fault fault;
  fault.call = "trackEvents";
  fault.code = 3;
  service->Faults().Add(fault);
  StartAnalytics();
  ASSERT_TRUE(StepUntil([&] { return tw.log().Contains("Request Failed with Status:FailedInvalidData"); }));
  EXPECT_TRUE(
      tw.log().Contains("Analytic event dropped for invalid data, it is not sent again. name:SDKSession_Start"));
  // A new event after the drop shows that sending still works. It ends up as the single stored
  // event, because the dropped session start never arrives.
  StarlumeAnalyticsController::SendLevelStartedEvent(Parameters{{"level", "1"}});

  ASSERT_TRUE(WaitStored("Level_Start"));
  EXPECT_TRUE(Stored("SDKSession_Start").empty());
  EXPECT_EQ(service->Store().Events().size(), 1u);
}

TEST_F(AnalyticsTest, ALaterLoginStartsANewSessionWithoutAnEvent) {
  StartAnalytics();
  // The start time is copied out first, because the login below replaces the current session. One
  // second later the new session must start exactly 1000 milliseconds after this value.
  auto first = StarlumeAnalyticsController::CurrentSession()->SessionStartTime();
  tw.clock().Advance(1);
  starlume::core::SLPlatformController::WavroPlatformLoggedIn().Invoke();
  EXPECT_EQ(StarlumeAnalyticsController::CurrentSession()->SessionStartTime(), first + 1000);
  // Still a single session start: the second login swaps the session without reporting it.
  EXPECT_EQ(EventNames(), std::vector<std::string>{"SDKSession_Start"});
}

TEST_F(AnalyticsTest, APauseBeforeInitOnlyPausesThePlayTime) {
  StarlumeAnalyticsController::SendLevelStartedEvent(Parameters{{"level", "1"}});
  tw.clock().Advance(2);
  StarlumeAnalyticsController::SendSessionPausedEvent();
  // These 5 seconds fall inside the pause, so the play time stays at the 2000 milliseconds from
  // before it, not 7000.
  tw.clock().Advance(5);
  StarlumeAnalyticsController::SendSessionContinuedEvent();
  EXPECT_EQ(StarlumeAnalyticsController::PlayData().LevelPlaytime(), 2000);
  // The one queued event is the level start. The pause and the continue found no started session
  // to report on, so they added nothing to the queue.
  EXPECT_EQ(FirebaseAnalytic::QueuedCount(), 1u);
}

TEST_F(AnalyticsTest, WithVerboseLoggingOffNothingIsLogged) {
  // Switched off before the start, because the check at the end looks through the whole log, login
  // and Init included.
  starlume::core::SLLogger::DisableVerboseLogging();
  StartAnalytics();
  StarlumeAnalyticsController::SendSessionPausedEvent();
  // A second pause in a row is the case that logs a refusal when verbose logging is on, so it must
  // stay silent here.
  StarlumeAnalyticsController::SendSessionPausedEvent();
  EXPECT_FALSE(tw.log().Contains("[StarlumeSDK]"));
}

// A level's play time is the whole milliseconds between two readings of the clock, whatever the
// clock read when the level started.
TEST(PlayTime, IsTheWholeMillisecondsOfTheLevelWhereverTheClockStood) {
  // The first two values are in seconds, the expected play time in whole milliseconds.
  struct Case {
    double clockAtStart;
    double level;
    std::int64_t milliseconds;
  };
  // Sums such as 4.9 + 12.5 are not exact in binary floating point, so subtracting two readings
  // and cutting off the fraction could give 12499 instead of 12500. The last case checks that a
  // real fraction is still cut, not rounded: 0.0015 seconds are 1.5 milliseconds and count as 1.
  for (const auto& c : std::vector<Case>{{0, 12.5, 12500}, {4.9, 12.5, 12500}, {100000.1, 90, 90000}, {3, 0.0015, 1}}) {
    auto clock = std::make_shared<engine::ManualClock>();
    // PlayData is handed no clock and reads the shared one, so the case's clock must be installed
    // before StartPlaying.
    engine::Clock::Set(clock);
    clock->Advance(c.clockAtStart);
    starlume::analytics::PlayData play;
    play.StartPlaying();
    clock->Advance(c.level);
    play.EndPlaying();
    EXPECT_EQ(play.LevelPlaytime(), c.milliseconds) << c.clockAtStart << " + " << c.level;
  }
  // This test has no fixture to clean up after it, so it takes its clock out of the shared slot
  // itself.
  engine::Clock::Set(nullptr);
}

}  // namespace
}  // namespace starlume_test
