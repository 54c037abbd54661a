/*
 * Runs a table of integration calls twice: against the hub's initialised module, where each must
 * turn into a game event with the expected text array, and against a fresh object that was never
 * initialised, where each must be refused with one error line. Some level calls are followed by a
 * second event for the level state. Separate tests cover what the table leaves out: logged ratios,
 * numbers that are not finite, and a call that works without initialisation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "sdk/events/integration_events.h"
#include "tests/sdk/sdk_fixture.h"

namespace sdk_test {
namespace {

using plix::events::CustomEventParameter;
using plix::events::CustomEventParameters;
using plix::events::IntegrationEvents;
using plix::events::ResumeLevelSource;

// Pairs are flattened into the text array after the fixed values, key before value, in list order.
const CustomEventParameters kLevelId = std::vector<CustomEventParameter>{{"uniqueLevelID", "7"}};
const CustomEventParameters kTwoPairs = std::vector<CustomEventParameter>{{"a", "1"}, {"b", "2"}};

// One row drives both table tests: the event fields serve the initialised run and the refusal
// serves the other, so a new call needs both filled in.
struct CallCase {
  const char* name;
  std::function<void(IntegrationEvents&)> call;
  GameEventType kind;
  EventData data;
  // True where the call is to be followed by an OnLevelStateUpdate event, which makes two events
  // in place of one.
  bool levelStateUpdate;
  const char* refusal;  // the error line of a call before initialisation
};

const std::vector<CallCase>& Calls() {
  // The rows pin down the array formats. Numbers become their short text, so 0.5f is "0.5" and 100
  // is "100", and flags become "True" or "False". A ratio left out counts as 1. FinishLevel with
  // 3, 120 and 0.25f sends the 120 when won and the 0.25 when lost. A failed purchase sends
  // "No_Receipt" in place of its receipt, while a paid one without a receipt keeps the null.
  static const std::vector<CallCase> cases{
      {"StartLevel", [](IntegrationEvents& e) { e.StartLevel(3, 120); }, GameEventType::OnLevelStarted,
       TextArray{"3", "120"}, true, "[Plix Game Event] Start Level called before Plix SDK initialized."},
      {"StartLevel with pairs", [](IntegrationEvents& e) { e.StartLevel(3, 120, kTwoPairs); },
       GameEventType::OnLevelStarted, TextArray{"3", "120", "a", "1", "b", "2"}, true,
       "[Plix Game Event] Start Level called before Plix SDK initialized."},
      {"SetLevelProgress", [](IntegrationEvents& e) { e.SetLevelProgress(4, 0.5f); }, GameEventType::OnLevelProgress,
       TextArray{"4", "0.5"}, false, "[Plix Game Event] Level Progress called before Plix SDK initialized."},
      {"TrackLevelProgress", [](IntegrationEvents& e) { e.TrackLevelProgress(4); },
       GameEventType::OnTriggerTrackLevelProgress, TextArray{"4", "1"}, true,
       "[Plix Game Event] Level Progress called before Plix SDK initialized."},
      {"ResumeLevel", [](IntegrationEvents& e) { e.ResumeLevel(5); }, GameEventType::OnLevelResumed,
       TextArray{"5", "1", "RewardedVideo"}, true,
       "[Plix Game Event] Level Resume called before Plix SDK initialized."},
      {"ResumeLevel for coins",
       [](IntegrationEvents& e) { e.ResumeLevel(5, 0.125f, ResumeLevelSource::GameCoin, kLevelId); },
       GameEventType::OnLevelResumed, TextArray{"5", "0.125", "GameCoin", "uniqueLevelID", "7"}, true,
       "[Plix Game Event] Level Resume called before Plix SDK initialized."},
      {"FinishLevel won", [](IntegrationEvents& e) { e.FinishLevel(true, 3, 120, 0.25f, kLevelId); },
       GameEventType::OnLevelPassed, TextArray{"3", "120", "uniqueLevelID", "7"}, true,
       "[Plix Game Event] Finish Level called before Plix SDK initialized."},
      {"FinishLevel lost", [](IntegrationEvents& e) { e.FinishLevel(false, 3, 120, 0.25f, kLevelId); },
       GameEventType::OnLevelFailed, TextArray{"3", "0.25", "uniqueLevelID", "7"}, true,
       "[Plix Game Event] Finish Level called before Plix SDK initialized."},
      {"NewTrackingEvent", [](IntegrationEvents& e) { e.NewTrackingEvent("noThanks", kLevelId); },
       GameEventType::OnCustomTrackingEvent, TextArray{"noThanks", "uniqueLevelID", "7"}, false,
       "[Plix Game Event] Custom Tracking called before Plix SDK initialized."},
      {"NewTrackingEvent without a list", [](IntegrationEvents& e) { e.NewTrackingEvent("noThanks", std::nullopt); },
       GameEventType::OnCustomTrackingEvent, TextArray{"noThanks"}, false,
       "[Plix Game Event] Custom Tracking called before Plix SDK initialized."},
      {"IAPRequest", [](IntegrationEvents& e) { e.IAPRequest("EUR", 4.99f, "consumable", "coins_500", "shop"); },
       GameEventType::OnIAPRequest, TextArray{"EUR", "4.99", "consumable", "coins_500", "shop"}, false,
       "[Plix Game Event] IAP Request Event called before Plix SDK initialized."},
      {"IAPResponse paid",
       [](IntegrationEvents& e) { e.IAPResponse("receipt-1", "EUR", 4.99f, "consumable", "coins_500", "shop", true); },
       GameEventType::OnIAPResponse, TextArray{"receipt-1", "EUR", "4.99", "consumable", "coins_500", "shop", "True"},
       false, "[Plix Game Event] IAP Response Event called before Plix SDK initialized."},
      {"IAPResponse failed",
       [](IntegrationEvents& e) { e.IAPResponse("receipt-1", "EUR", 100, "consumable", "coins_500", "shop", false); },
       GameEventType::OnIAPResponse, TextArray{"No_Receipt", "EUR", "100", "consumable", "coins_500", "shop", "False"},
       false, "[Plix Game Event] IAP Response Event called before Plix SDK initialized."},
      {"IAPResponse paid without a receipt",
       [](IntegrationEvents& e) { e.IAPResponse(std::nullopt, "EUR", 1, "consumable", "coins_500", "shop", true); },
       GameEventType::OnIAPResponse, TextArray{std::nullopt, "EUR", "1", "consumable", "coins_500", "shop", "True"},
       false, "[Plix Game Event] IAP Response Event called before Plix SDK initialized."},
      {"SubscriptionRequest", [](IntegrationEvents& e) { e.SubscriptionRequest("USD", 9.5f, "subscription", "vip"); },
       GameEventType::OnSubscriptionRequest, TextArray{"USD", "9.5", "subscription", "vip"}, false,
       "[Plix Game Event] Subscription Request Event called before Plix SDK initialized."},
      {"SubscriptionResponse failed",
       [](IntegrationEvents& e) { e.SubscriptionResponse("r", "USD", 9.5f, "subscription", "vip", false); },
       GameEventType::OnSubscriptionResponse, TextArray{"No_Receipt", "USD", "9.5", "subscription", "vip", "False"},
       false, "[Plix Game Event] Subscription Response Event called before Plix SDK initialized."},
  };
  return cases;
}

class IntegrationEventsTest : public SdkTest {
 protected:
  IntegrationEvents& Integration() { return gameEvents->IntegrationEvents(); }
};

TEST_F(IntegrationEventsTest, EachCallBecomesItsKindAndDataFollowedByALevelStateUpdateWhereTabled) {
  PlayerModelRecord level;
  level.entryID = 3;
  level.levelState = "Running";
  // Filled in before StartHub, so the hub's modules start with a level record present.
  modelRecords->records[PlayerModelContainer::Level] = {level};
  StartHub();
  for (const auto& c : Calls()) {
    SCOPED_TRACE(c.name);
    // The event list belongs to the fixture and keeps growing, so it is emptied to count this
    // row's events alone.
    events.clear();
    c.call(Integration());
    ASSERT_EQ(events.size(), c.levelStateUpdate ? 2u : 1u);
    EXPECT_EQ(events[0].kind, c.kind);
    EXPECT_EQ(events[0].data, c.data);
    if (c.levelStateUpdate) {
      EXPECT_EQ(events[1].kind, GameEventType::OnLevelStateUpdate);
    }
  }
}

TEST_F(IntegrationEventsTest, ProgressCallsLogTheirRatio) {
  StartHub();
  Integration().SetLevelProgress(2, 0.75f);
  Integration().TrackLevelProgress(2, 0.3f);
  EXPECT_TRUE(tw.log().Has("Setted Progress 0.75"));
  EXPECT_TRUE(tw.log().Has("Tracked Progress 0.3"));
}

TEST_F(IntegrationEventsTest, CallsBeforeTheModuleIsInitialisedAreRefusedWithTheirErrorLine) {
  IntegrationEvents early;
  // The hub runs although the early object does not belong to it, so an event let through by
  // mistake would appear in the list.
  StartHub();
  for (const auto& c : Calls()) {
    SCOPED_TRACE(c.name);
    // Removes lines left by the hub's start and by earlier rows, so the one error counted below
    // has to come from this call.
    tw.log().Clear();
    c.call(early);
    EXPECT_TRUE(events.empty());
    auto errors = tw.log().texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], c.refusal);
  }
}

TEST_F(IntegrationEventsTest, ANumberWithoutInvariantTextIsLoggedAndTheCallDropped) {
  StartHub();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Each of these calls would carry the bad number in its array: the progress, the ratio of a lost
  // level and the amount. The whole call is dropped, not just the one value.
  Integration().SetLevelProgress(2, nan);
  Integration().FinishLevel(false, 2, 0, inf);
  Integration().IAPRequest("EUR", nan, "consumable", "coins", "shop");
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(tw.log().Has("[Plix Game Event] Level Progress dropped: the progress ratio is not a finite number."));
  EXPECT_TRUE(tw.log().Has("[Plix Game Event] Finish Level dropped: the progress ratio is not a finite number."));
  EXPECT_TRUE(tw.log().Has("[Plix Game Event] IAP Request Event dropped: the amount is not a finite number."));

  // A won level does not carry its ratio, so the ratio does not matter there.
  Integration().FinishLevel(true, 2, 10, nan);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].data, (EventData{TextArray{"2", "10"}}));
}

TEST_F(IntegrationEventsTest, SkipLevelRewardAppliedDispatchesNoArrayEvenBeforeInitialisation) {
  IntegrationEvents early;
  StartHub();
  // Unlike the tabled calls this one is not refused before initialisation, so both objects get
  // their event through the hub and the log stays free of the event prefix.
  early.SkipLevelRewardApplied();
  Integration().SkipLevelRewardApplied();
  ASSERT_EQ(events.size(), 2u);
  for (const auto& event : events) {
    EXPECT_EQ(event.kind, GameEventType::OnSkipLevelRewardApplied);
    // No value at all, as opposed to an empty array.
    EXPECT_FALSE(event.data.has_value());
  }
  EXPECT_EQ(tw.log().Count("[Plix Game Event]"), 0);
}

}  // namespace
}  // namespace sdk_test
