/*
 * Builds timelines of start, stop, pause, continue, online and offline times and checks what a
 * TimeDetail records and computes from them. Table cases fill one either by writing its fields
 * directly or by calling its operations while the fixture moves the server time; a shared test
 * body then compares the four lists, the durations and the paused state. Further tests check the
 * log text behind IsPaused, whether a window of time overlaps an active stretch, and how the
 * earliest next step is picked. Times and durations are in milliseconds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/saturating.h"
#include "sdk/ml/time_detail.h"
#include "tests/sdk/ml/ml_fixture.h"

namespace ml_test {
namespace {

using Times = std::vector<std::int64_t>;

constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kSmallest = std::numeric_limits<std::int64_t>::min();

// Changes the device facts only. A timeline notices at its next Start() or UpdateOnlineStatus(),
// so the order of these calls decides which time is recorded.
void Reachable(bool reachable) {
  engine::Device::Update([reachable](engine::DeviceFacts& facts) {
    facts.internetReachability = reachable ? engine::NetworkReachability::ReachableViaLocalAreaNetwork
                                           : engine::NetworkReachability::NotReachable;
  });
}

// A timeline built from its fields or by its operations (server time starts at kStart), and what it
// then holds and reads.
struct TimelineCase {
  const char* name;
  // Also gets the fixture, so that a case can move the server time with At() between operations.
  std::function<void(TimeDetail&, MlTest&)> build;
  Times paused, continued, online, offline;
  // The active duration has no field: it is expected to be onlineDuration plus offlineDuration,
  // held within the range of the type.
  std::int64_t total, onlineDuration, offlineDuration, inactive;
  bool isPaused;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TimelineCase; without it a failure shows the raw bytes of the case.
void PrintTo(const TimelineCase& c, std::ostream* os) { *os << c.name; }

// Started at 1 000 and stopped at 5 000, online from the start.
void Stopped(TimeDetail& t) {
  // The fields are set directly, so neither the server time nor the device's reachability plays a
  // part.
  t._startedAt = 1'000;
  t._finishedAt = 5'000;
  t._onlineAt = {1'000};
}

// Entries are filled by position: paused, continued, online and offline times, then total, online,
// offline and inactive duration, then isPaused. Swapping two lists or two numbers still compiles.
const TimelineCase kTimelines[] = {
    {"StoppedWithoutPauses",
     [](TimeDetail& t, MlTest&) { Stopped(t); },
     {},
     {},
     {1'000},
     {},
     4'000,
     4'000,
     0,
     0,
     false},
    {"WithAPause",
     [](TimeDetail& t, MlTest&) {
       Stopped(t);
       t.PauseAt(2'000);
       // The pause takes 1 000 out of the total of 4 000: 1 000 to 2 000 and 3 000 to 5 000 are
       // active, giving 3 000 online and 1 000 inactive.
       t.ContinueAt(3'000);
     },
     {2'000},
     {3'000},
     {1'000},
     {},
     4'000,
     3'000,
     0,
     1'000,
     false},
    {"WithAnOfflineStretch",
     [](TimeDetail& t, MlTest&) {
       Stopped(t);
       t._onlineAt = {1'000, 4'000};
       // Online from 1 000 to 2 000 and from 4 000 to 5 000 makes 2 000; offline from 2 000 to 4
       // 000 makes the other 2 000. Offline time still counts as active, so nothing is inactive.
       t._offlineAt = {2'000};
     },
     {},
     {},
     {1'000, 4'000},
     {2'000},
     4'000,
     2'000,
     2'000,
     0,
     false},
    {"RunningCountsUpToNow",
     [](TimeDetail& t, MlTest& test) {
       t.Start();
       // There is no Stop(), so the durations end at the server's present time, 3 000 after the
       // start.
       test.At(kStart + 3'000);
     },
     {},
     {},
     {kStart},
     {},
     3'000,
     3'000,
     0,
     0,
     false},
    {"NeverStarted", [](TimeDetail&, MlTest&) {}, {}, {}, {}, {}, 0, 0, 0, 0, false},
    {"APauseWithin100msOfTheLastContinueTakesItBack",
     [](TimeDetail& t, MlTest&) {
       t.Start();
       t.PauseAt(kStart + 1'000);
       t.ContinueAt(kStart + 2'000);
       // Only 50 ms after the continue: the continue is removed and this pause is not added, so
       // the pause at kStart + 1'000 is open again. The durations are 0 because the server time
       // never left kStart.
       t.PauseAt(kStart + 2'050);
     },
     {kStart + 1'000},
     {},
     {kStart},
     {},
     0,
     0,
     0,
     0,
     true},
    {"AContinueWithin100msOfTheLastPauseTakesItBack",
     [](TimeDetail& t, MlTest&) {
       t.Start();
       t.PauseAt(kStart + 1'000);
       t.ContinueAt(kStart + 1'050);
     },
     {},
     {},
     {kStart},
     {},
     0,
     0,
     0,
     0,
     false},
    {"ExactlyHundredMillisecondsApartBothStay",
     [](TimeDetail& t, MlTest&) {
       t.Start();
       t.PauseAt(kStart + 1'000);
       // The gap is exactly 100 ms, and only a shorter one takes the earlier entry back.
       t.ContinueAt(kStart + 1'100);
     },
     {kStart + 1'000},
     {kStart + 1'100},
     {kStart},
     {},
     0,
     0,
     0,
     0,
     false},
    {"ARepeatedPauseOrContinueChangesNothing",
     [](TimeDetail& t, MlTest&) {
       t.Start();
       t.PauseAt(kStart + 1'000);
       // Already paused, so the first pause keeps its time. The second continue below is dropped
       // in the same way.
       t.PauseAt(kStart + 2'000);
       t.ContinueAt(kStart + 3'000);
       t.ContinueAt(kStart + 4'000);
     },
     {kStart + 1'000},
     {kStart + 3'000},
     {kStart},
     {},
     0,
     0,
     0,
     0,
     false},
    {"AContinueWithoutAnEarlierPauseIsRecorded",
     [](TimeDetail& t, MlTest&) {
       t.Start();
       t.ContinueAt(kStart + 3'000);
     },
     {},
     {kStart + 3'000},
     {kStart},
     {},
     0,
     0,
     0,
     0,
     false},
    {"OneOnlineTimePerChange",
     [](TimeDetail& t, MlTest& test) {
       t.Start();
       test.At(kStart + 1'000);
       // Still online since Start(), so no entry is added; an entry needs a change of state.
       t.UpdateOnlineStatus();
       Reachable(false);
       test.At(kStart + 2'000);
       t.UpdateOnlineStatus();
       test.At(kStart + 3'000);
       t.UpdateOnlineStatus();
       Reachable(true);
       test.At(kStart + 4'000);
       t.UpdateOnlineStatus();
       // A second update at the same state and time must not add another online entry.
       t.UpdateOnlineStatus();
       t.Stop();
     },
     {},
     {},
     {kStart, kStart + 4'000},
     {kStart + 2'000},
     4'000,
     2'000,
     2'000,
     0,
     false},
    // Times at the ends of the range, as a damaged record or a stray event may hold them: the
    // durations stop at the range's ends.
    {"FinishedAtTheLargestTime",
     [](TimeDetail& t, MlTest&) {
       t._startedAt = 1;
       // With neither online nor offline entries the whole stretch counts as online, hence
       // kLargest - 1 for both total and online.
       t._finishedAt = kLargest;
     },
     {},
     {},
     {},
     {},
     kLargest - 1,
     kLargest - 1,
     0,
     0,
     false},
    {"FromTheSmallestToTheLargestTime",
     [](TimeDetail& t, MlTest&) {
       t._startedAt = kSmallest;
       t._finishedAt = kLargest;
       t._onlineAt = {kSmallest};
       // Online runs from kSmallest to 0, which is one more than kLargest and is cut to it;
       // offline runs from 0 to kLargest. The inactive value is the total less each of the two in
       // turn: kLargest - kLargest - kLargest, which is kSmallest + 1.
       t._offlineAt = {0};
     },
     {},
     {},
     {kSmallest},
     {0},
     kLargest,
     kLargest,
     kLargest,
     kSmallest + 1,
     false},
    {"ADebounceAcrossTheWholeRange",
     [](TimeDetail& t, MlTest&) {
       t.Start();
       t._continuedAt = {kLargest};
       // The true distance is far over 100 ms, but kSmallest - kLargest does not fit in 64 bits
       // and would wrap round to 1. The continue must therefore stay and the pause be added.
       t.PauseAt(kSmallest);
     },
     {kSmallest},
     {kLargest},
     {kStart},
     {},
     0,
     0,
     0,
     0,
     false},
};

class TimelineCases : public MlTest, public ::testing::WithParamInterface<TimelineCase> {};

TEST_P(TimelineCases, HoldAndRead) {
  const auto& c = GetParam();
  // Start() files its time as online or offline by the reachability it finds, and the table
  // expects kStart among the online times, so this comes before build.
  Reachable(true);
  TimeDetail t;
  c.build(t, *this);
  EXPECT_EQ(t.PausedAt(), c.paused);
  EXPECT_EQ(t.ContinuedAt(), c.continued);
  EXPECT_EQ(t.OnlineAt(), c.online);
  EXPECT_EQ(t.OfflineAt(), c.offline);
  EXPECT_EQ(t.GetTotalDuration(), c.total);
  EXPECT_EQ(t.GetOnlineDuration(), c.onlineDuration);
  EXPECT_EQ(t.GetOfflineDuration(), c.offlineDuration);
  EXPECT_EQ(t.GetInactiveDuration(), c.inactive);
  EXPECT_EQ(t.GetActiveDuration(), engine::SaturatingAdd(c.onlineDuration, c.offlineDuration));
  EXPECT_EQ(t.IsPaused(), c.isPaused);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Timelines, TimelineCases, ::testing::ValuesIn(kTimelines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MlTest, IsPausedSaysWhyInTheLog) {
  TimeDetail t;
  EXPECT_FALSE(t.IsPaused());
  EXPECT_TRUE(tw.log().Has("[MLVerbose] session is not running so it is not paused."));
  t.StartAt(1'000);
  EXPECT_FALSE(t.IsPaused());
  EXPECT_TRUE(tw.log().Has("[MLVerbose] There are no pause entries"));
  t.PauseAt(2'000);
  EXPECT_TRUE(t.IsPaused());
  // Without a continue the start time serves as the last active time; after ContinueAt the
  // continue's time takes its place. The timeline is paused when the last pause is the later of
  // the two.
  EXPECT_TRUE(tw.log().Has("[MLVerbose] last pause: 2000 | last active: 1000 | paused: True "));
  t.ContinueAt(3'000);
  EXPECT_FALSE(t.IsPaused());
  EXPECT_TRUE(tw.log().Has("[MLVerbose] last pause: 2000 | last active: 3000 | paused: False "));
}

// The window runs from startFrom to startFrom + duration.
struct WindowCase {
  const char* name;
  std::int64_t startFrom;
  int duration;
  bool active;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class ActiveInWindows : public MlTest, public ::testing::WithParamInterface<WindowCase> {};

// Active from 1 000 to 2 000 and from 3 000 to 5 000.
TEST_P(ActiveInWindows, OfAStoppedTimeline) {
  const auto& c = GetParam();
  TimeDetail t;
  Stopped(t);
  t.PauseAt(2'000);
  t.ContinueAt(3'000);
  EXPECT_EQ(t.ActiveIn(c.startFrom, c.duration), c.active);
}

// A window counts when an active stretch begins strictly inside it or when it begins strictly
// inside a stretch. So 999 to 1 009 catches the start at 1 000, while a window from exactly 1 000
// does not; 2 100 to 2 600 ends before the continue at 3 000, and 2 100 to 3 100 reaches it.
INSTANTIATE_TEST_SUITE_P(Windows, ActiveInWindows,
                         ::testing::Values(WindowCase{"AFrameStartingExactlyAtTheWindowsStartDoesNotCount", 1'000, 500,
                                                      false},
                                           WindowCase{"AFrameStartingInsideTheWindow", 999, 10, true},
                                           WindowCase{"TheWindowStartingInsideAFrame", 1'500, 100, true},
                                           WindowCase{"AWindowInsideThePause", 2'100, 500, false},
                                           WindowCase{"AWindowReachingTheSecondFrame", 2'100, 1'000, true},
                                           WindowCase{"FinishedBeforeTheWindow", 6'000, 1'000, false},
                                           WindowCase{"StartedAfterTheWindow", 0, 500, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MlTest, ANeverStartedTimelineIsActiveInNoWindow) {
  TimeDetail t;
  EXPECT_FALSE(t.ActiveIn(0, 1'000));
  // This window spans the present time, so an unset start must not be taken for a timeline running
  // now.
  EXPECT_FALSE(t.ActiveIn(kStart - 10'000, 20'000));
}

TEST_F(MlTest, ARunningTimelineIsActiveUpToTheDevicesNow) {
  TimeDetail t;
  t._startedAt = kStart - 10'000;
  t.PauseAt(kStart - 8'000);
  t.ContinueAt(kStart - 6'000);
  EXPECT_TRUE(t.ActiveIn(kStart - 5'000, 1'000));
  // From kStart - 7'500 to kStart - 6'500 lies wholly within the pause, which lasts until kStart -
  // 6'000.
  EXPECT_FALSE(t.ActiveIn(kStart - 7'500, 1'000));
  // Past the device's now nothing was active.
  EXPECT_FALSE(t.ActiveIn(kStart + 1'000, 1'000));
  EXPECT_FALSE(t.ActiveIn(kLargest - 10, 600'000)) << "a window that ends past the range ends at its end";
}

TEST(TimeDetailSteps, TheSmallestValueWinsAndTiesGoToTheFirst) {
  // The value 3 stands at index 1 and index 2; the lower index wins, and the index alone decides
  // the step type.
  auto step = TimeDetail::GetNextStep({5, 3, 3, 9});
  EXPECT_EQ(step.index, 1);
  EXPECT_EQ(step.result, 3);
  EXPECT_EQ(step.stepType(), TimeDetail::SmallestTimeEntry::StepType::CONTINUE);
}

}  // namespace
}  // namespace ml_test
