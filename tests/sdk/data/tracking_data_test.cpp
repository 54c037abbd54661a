/*
 * Drives a tracking record through app continues, pauses and interstitials at chosen server times,
 * and checks the events it sends and the state it keeps. The first continue opens a session, a
 * pause notes when focus was lost, and the next continue compares that moment with the present to
 * resume the session or replace it. The hub supplies the clock, the ad record and the player model
 * records, so it is started before the record is used.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/json.h"
#include "engine/random.h"
#include "sdk/data/tracking_data.h"
#include "tests/sdk/sdk_fixture.h"

namespace sdk_test {
namespace {

using plix::data::TrackingData;

// Server times are in milliseconds, so the offsets in the tests are milliseconds too.
constexpr std::int64_t kStart = 1'700'000'000'000;

std::string Text(std::int64_t value) { return std::to_string(value); }

// A tracking record driven through the hub, with the session events recorded.
class TrackingDataTest : public SdkTest {
 protected:
  TrackingDataTest() {
    // These two facts come back as the data of the SignUp event.
    engine::Device::Update([](engine::DeviceFacts& facts) {
      facts.applicationVersion = "1.4.2";
      facts.deviceModel = "Pixel 7";
    });
    StartHub();
    SetServerTime(kStart);
    // Drops whatever was sent while the hub started, so that index 0 is the first event caused by
    // the record.
    events.clear();
  }

  // Gives a view of the stored members by name, for comparing single values or the whole state
  // before and after a call.
  engine::json::Json Stored() const { return engine::json::ToJson(record); }
  void At(std::int64_t time) { SetServerTime(time); }

  TrackingData record;
};

TEST_F(TrackingDataTest, TheFirstStartBeginsTheFirstSessionAndSignsUp) {
  record.ProcessAppContinue();
  EXPECT_EQ(Kinds(), (std::vector<GameEventType>{GameEventType::OnSessionStart, GameEventType::SignUp}));
  auto id = record.SessionID();
  EXPECT_EQ(events[0].data, (EventData{TextArray{"2.0.0", Text(id), Text(kStart), "True", "0"}}));
  EXPECT_EQ(events[1].data, (EventData{TextArray{"1.4.2", "Pixel 7"}}));
  // The id is the start time times 10000 plus a random part, so only its range can be checked.
  EXPECT_GE(id, kStart * 10000);
  EXPECT_LE(id, kStart * 10000 + 9998);
  EXPECT_TRUE(record.IsFirstSession());
  EXPECT_EQ(Stored()["_sessionCountAllTime"], 1);
  EXPECT_EQ(Stored()["_sessionStartTime"], kStart);
  // There are no session records here, so the state update is logged and does not appear among the
  // events.
  EXPECT_TRUE(tw.log().Has("[ML] Session Update Last Entry Does Not Exist"));
}

TEST_F(TrackingDataTest, APauseAndAContinueWithinTenMinutesKeepTheSession) {
  record.ProcessAppContinue();
  auto id = record.SessionID();
  events.clear();

  At(kStart + 5'000);
  record.ProcessAppPause();
  // The pause lasts exactly 600000 ms, which still counts as the same session; one millisecond
  // more would end it.
  At(kStart + 5'000 + TrackingData::MAX_PAUSE_IN_MILLISECONDS_TO_RENEW_SESSION);
  record.ProcessAppContinue();

  EXPECT_EQ(Kinds(), (std::vector<GameEventType>{GameEventType::OnSessionPause, GameEventType::OnSessionContinue}));
  EXPECT_EQ(events[0].data, (EventData{TextArray{"2.0.0", Text(id), Text(kStart + 5'000), "5000", "0"}}));
  // The length stays at 5000 because the time spent paused is not added. The first flag is False
  // since the start event already carried it.
  EXPECT_EQ(events[1].data, (EventData{TextArray{"2.0.0", Text(id), Text(kStart + 605'000), "5000", "False", "0"}}));
  EXPECT_EQ(record.SessionID(), id);
  EXPECT_EQ(record.LastFocusLostTime(), kStart + 5'000);
}

TEST_F(TrackingDataTest, AContinueAfterMoreThanTenMinutesEndsTheSessionAndStartsANewOne) {
  record.ProcessAppContinue();
  auto oldId = record.SessionID();
  At(kStart + 1'000);
  record.ProcessInterstitialShow();
  At(kStart + 8'000);
  record.ProcessAppPause();
  events.clear();

  // One millisecond past the limit: 8000 + 600000 + 1 gives the new start at 608001.
  At(kStart + 8'000 + TrackingData::MAX_PAUSE_IN_MILLISECONDS_TO_RENEW_SESSION + 1);
  record.ProcessAppContinue();

  EXPECT_EQ(Kinds(), (std::vector<GameEventType>{GameEventType::OnSessionEnd, GameEventType::OnSessionStart}));
  // The old session ends at the moment of the pause, not when the app came back, so its length is
  // 8000 and leaves out the long absence.
  EXPECT_EQ(events[0].data, (EventData{TextArray{"2.0.0", Text(oldId), Text(kStart + 8'000), "8000", "0"}}));
  auto newId = record.SessionID();
  EXPECT_NE(newId, oldId);
  EXPECT_EQ(events[1].data, (EventData{TextArray{"2.0.0", Text(newId), Text(kStart + 608'001), "False", "0"}}));
  EXPECT_FALSE(record.IsFirstSession());
  // A new session clears its own interstitial count but not the count for the day, as both
  // sessions fall on one day.
  EXPECT_EQ(record.InterstitialCountForCurrentSession(), 0);
  EXPECT_EQ(record.InterstitialCountForCurrentDay(), 1);
  EXPECT_EQ(Stored()["_sessionEndTime"], kStart + 8'000);
  EXPECT_EQ(Stored()["_sessionLength"], 0);
}

TEST_F(TrackingDataTest, TheFirstNoticeOfAProcessCarriesTheFirstFlagAlsoWhenItContinuesASession) {
  // A record as if loaded from an earlier run: session 4, focus lost 40 seconds ago. That is
  // within the limit, so the session goes on.
  record = TrackingData(4, 0, 0, kStart - 50'000, -1, kStart - 50'000, kStart - 40'000, 10'000, 0, 0, false,
                        kStart * 10000, 0);
  record.ProcessAppContinue();
  ASSERT_EQ(Kinds(), (std::vector<GameEventType>{GameEventType::OnSessionContinue}));
  // The flag is True although this is the fourth session, because it marks the first notice of the
  // process. It is held statically, not in the record.
  EXPECT_EQ(events[0].data->at(4), "True");
  EXPECT_TRUE(TrackingData::DidSendFirstSessionEvent());
}

TEST_F(TrackingDataTest, RepeatedNoticesAreRefusedWithAnErrorAndNoEvent) {
  // A fresh record counts as not visible, so a pause before any continue is already a repeat.
  record.ProcessAppPause();
  EXPECT_TRUE(tw.log().Has("Consecutive App Pause Requested For Tracking Data"));
  record.ProcessAppContinue();
  events.clear();
  auto before = Stored();
  record.ProcessAppContinue();
  EXPECT_TRUE(tw.log().Has("Consecutive App Continue Requested For Tracking Data"));
  EXPECT_TRUE(events.empty());
  // A refused continue leaves the whole record as it was, including its focus times.
  EXPECT_EQ(Stored(), before);
}

TEST_F(TrackingDataTest, TheDayCountRestartsWithTheFirstInterstitialOfAUtcDay) {
  // A whole number of days, so the times 100 ms before and after it fall on different UTC days.
  const std::int64_t midnight = 19'700 * TrackingData::MILLISECONDS_IN_A_DAY;
  record.ProcessAppContinue();
  At(midnight - 100);
  record.ProcessInterstitialShow();
  record.ProcessInterstitialShow();
  EXPECT_EQ(record.InterstitialCountForCurrentDay(), 2);
  At(midnight + 100);
  // Reading the count after midnight does not reset it. Only the next interstitial does, and it
  // then counts as the first of day 19700.
  EXPECT_EQ(record.InterstitialCountForCurrentDay(), 2);
  record.ProcessInterstitialShow();
  EXPECT_EQ(record.InterstitialCountForCurrentDay(), 1);
  EXPECT_EQ(record.InterstitialCountForCurrentSession(), 3);
  EXPECT_EQ(Stored()["_lastActiveDay"], 19'700);
  EXPECT_EQ(record.SecondsSinceLastInsterstitial(), 0);
}

TEST_F(TrackingDataTest, SecondsSinceAreWholeSecondsAndSaturateWhenTheyDoNotFit) {
  struct Case {
    std::int64_t since;
    std::int64_t now;
    int seconds;
  };
  // Division drops the fraction towards zero: 1999 ms is 1 second and -1500 ms is -1, not -2. The
  // last case is 2147483648 seconds, one more than an int holds, so it gives the maximum.
  for (auto [since, now, seconds] :
       {Case{kStart, kStart + 1'999, 1}, Case{kStart, kStart + 2'000, 2}, Case{kStart, kStart - 1'500, -1},
        Case{kStart, kStart + 2'147'483'648'000, std::numeric_limits<int>::max()}}) {
    // The same moment is put in as the session start, the last focus and the last interstitial, so
    // both getters must give the same answer.
    TrackingData tracking(1, 0, 0, since, -1, since, -1, 0, 0, since, true, 0, 0);
    At(now);
    EXPECT_EQ(tracking.SecondsSinceLastLogin(), seconds) << since << " " << now;
    EXPECT_EQ(tracking.SecondsSinceLastInsterstitial(), seconds) << since << " " << now;
  }
}

TEST_F(TrackingDataTest, SessionIdsAreTheStartTimeTimesTenThousandPlusAtMost9998) {
  // Several seeds try different random parts, and seeding keeps the runs repeatable. Starts one
  // millisecond apart have bases 10000 apart, so with at most 9998 added their ranges cannot
  // overlap.
  for (std::uint32_t seed = 0; seed < 20; ++seed) {
    engine::Random::InitState(seed);
    TrackingData tracking;
    At(kStart + seed);
    tracking.ProcessAppContinue();
    auto base = (kStart + seed) * 10000;
    EXPECT_GE(tracking.SessionID(), base);
    EXPECT_LE(tracking.SessionID(), base + 9998);
  }
}

TEST_F(TrackingDataTest, ANewSessionForgetsTheLastAdPricesAndStoresTheAdRecord) {
  auto ad = dataModule->GetAdData()->Data();
  // Any values other than -1 will do, since -1 is what marks a price as absent after the reset.
  ad->lastBannerPrice = 25;
  ad->lastRewardedPrice = 10;
  ad->lastInterstitialPrice = 15;
  record.ProcessAppContinue();
  EXPECT_EQ(ad->lastBannerPrice, -1);
  EXPECT_EQ(ad->lastRewardedPrice, -1);
  EXPECT_EQ(ad->lastInterstitialPrice, -1);
  // The stored text is compared as well, because resetting the prices only in memory would pass
  // the checks above.
  EXPECT_EQ(engine::Prefs::GetString("advertisement_data"), engine::json::Serialize(*ad));
}

TEST_F(TrackingDataTest, StateUpdatesCarryTheLastPlayerModelRecords) {
  PlayerModelRecord session;
  session.entryID = 555;
  session.startedAt = kStart;
  session.finishedAt = -1;
  session.onlineDuration = 1'000;
  session.offlineDuration = 200;
  session.inactiveDuration = 30;
  session.totalDuration = 1'230;
  auto level = [](std::int64_t id, const char* state) {
    PlayerModelRecord r;
    r.entryID = id;
    r.startedAt = kStart + id;
    r.finishedAt = kStart + id + 10;
    r.levelState = state;
    r.onlineDuration = 8;
    r.offlineDuration = 1;
    r.inactiveDuration = 1;
    r.totalDuration = 10;
    return r;
  };
  // The last record of a list is the one reported. The closing 2 in the session events matches the
  // two session records.
  modelRecords->records[PlayerModelContainer::Session] = {PlayerModelRecord{}, session};
  modelRecords->records[PlayerModelContainer::Level] = {level(4, "Failed"), level(5, "Success"), level(4, "Running")};

  record.ProcessAppContinue();
  auto updates = EventsOf({GameEventType::OnSessionStateUpdate});
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].data, (EventData{TextArray{"555", Text(kStart), "-1", "1000", "200", "30", "1230", "2"}}));
  EXPECT_EQ(EventsOf({GameEventType::OnSessionStart})[0].data->back(), "2");

  record.DispatchLevelStateUpdate();
  auto levelUpdates = EventsOf({GameEventType::OnLevelStateUpdate});
  ASSERT_EQ(levelUpdates.size(), 1u);
  // The second value is 2 because two of the three level records share id 4; the one with id 5 is
  // not counted.
  EXPECT_EQ(levelUpdates[0].data,
            (EventData{TextArray{"4", "2", Text(kStart + 4), Text(kStart + 14), "Running", "8", "1", "1", "10"}}));
}

TEST_F(TrackingDataTest, WithoutLevelRecordsTheLevelStateUpdateIsOnlyLogged) {
  record.DispatchLevelStateUpdate();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(tw.log().Has("[ML] Level Update Last Entry Does Not Exist"));
}

TEST_F(TrackingDataTest, ResetFocusTimesAndRevenue) {
  At(kStart + 42);
  record.ResetFocusTimes();
  // Both amounts are exact in binary, and the second adds to the first instead of replacing it.
  record.AddIAPRevenue(1.25);
  record.AddIAPRevenue(0.5);
  EXPECT_EQ(Stored()["_lastFocusLostTime"], kStart + 42);
  EXPECT_EQ(Stored()["_lastFocusGainedTime"], kStart + 42);
  EXPECT_DOUBLE_EQ(record.IAPRevenue(), 1.75);
}

}  // namespace
}  // namespace sdk_test
