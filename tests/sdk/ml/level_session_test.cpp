/*
 * Runs game events through a RecordEventDriver and compares the level and session records they
 * leave. Tables hold the cases: each names its timed events and the rows expected in the
 * containers, and Rows() flattens the live records into plain values that can be compared and
 * printed. Run() sets the clock before it hands over each event, because many recorded times come
 * from the clock and not from the event's data. Further tests cover events with unusable data, the
 * gathering of the online status over frames, and the log lines of pauses and continues.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/device.h"
#include "sdk/data/game_data.h"
#include "sdk/data/tracking_data.h"
#include "sdk/ml/record_event_driver.h"
#include "tests/sdk/ml/ml_fixture.h"

namespace ml_test {
namespace {

using plix::core::GameEventType;
using plix::core::TextArray;
using Times = std::vector<std::int64_t>;

// Record times are absolute while the cases think in offsets: T(5'000) is 5 s after kStart.
// Step::at stays an offset until Run() converts it.
constexpr std::int64_t T(std::int64_t ms) { return kStart + ms; }

// One record as the table shows it; sessions have no state.
struct Row {
  std::int64_t entryID;
  std::optional<LevelState> state;
  // In either time -1 means not set, so a running record has a start and a finish of -1.
  std::int64_t startedAt;
  std::int64_t finishedAt;
  Times paused = {};
  Times continued = {};
  bool retried = false;
  bool skipped = false;

  // Compares every field, so a pause list or flag that a case leaves out is expected to be empty
  // or false.
  friend bool operator==(const Row&, const Row&) = default;
  // GoogleTest finds this operator and prints the rows with it when a comparison fails.
  friend std::ostream& operator<<(std::ostream& os, const Row& row) {
    os << "{" << row.entryID << ", " << (row.state ? engine::EnumName(*row.state) : "-") << ", " << row.startedAt
       << ", " << row.finishedAt << ", paused";
    for (auto t : row.paused) os << " " << t;
    os << ", continued";
    for (auto t : row.continued) os << " " << t;
    return os << (row.retried ? ", retried" : "") << (row.skipped ? ", skipped" : "") << "}";
  }
};

// Copies the values out of the details, so a result stays as it was when the container changes
// later; RecordCases relies on this across a restart. The rows keep the order of the entries.
std::vector<Row> Rows(BaseCollectionContainer& container) {
  std::vector<Row> rows;
  for (const auto& entry : container.Collection()->Entries()) {
    auto time = entry->GetDetail<TimeDetail>();
    // Null for a session entry, which has no level detail; the state and both flags then keep
    // their defaults.
    auto level = entry->GetDetail<LevelDetail>();
    Row row{entry->GetDetail<IdentifierDetail>()->EntryID(),
            std::nullopt,
            time->StartedAt(),
            time->FinishedAt(),
            time->PausedAt(),
            time->ContinuedAt()};
    if (level) {
      row.state = level->_levelState;
      row.retried = level->_retried;
      row.skipped = level->_skipped;
    }
    rows.push_back(row);
  }
  return rows;
}

// A game event at a time after kStart.
struct Step {
  // Where the clock stands when the event is handled; a time inside the data may differ from it.
  std::int64_t at;
  GameEventType kind;
  TextArray data;
};

// The driver reads the id at [1] and the time at [2]. A session's end is recorded at this time,
// but its start at the clock's: ANewSessionStopsTheRunningOne passes T(0) at 5'000 and expects a
// start at T(5'000).
TextArray Session(const char* id, std::int64_t time) { return {"2.0.0", id, std::to_string(time), "3"}; }

struct RecordCase {
  const char* name;
  // May be null, and then nothing runs before the first step. It takes the base MlTest because
  // LevelSessionTest is declared further down; the cases cast it back.
  std::function<void(MlTest&)> setup;
  std::vector<Step> steps;
  // Empty means that the container is not compared. An empty vector would instead expect a
  // container without records.
  std::optional<std::vector<Row>> levels;
  std::optional<std::vector<Row>> sessions;
};

// Without this GoogleTest would print the parameter as raw bytes.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

// The unused record that a container appends after a finish, for the next start to fill.
const Row kFreshLevel{-1, LevelState::NotStarted, -1, -1};
const Row kFreshSession{-1, std::nullopt, -1, -1};

class LevelSessionTest : public MlTest {
 public:
  LevelSessionTest() {
    LoadAll();
    // The driver works on the containers that LoadAll() prepares, so it is built after that call.
    driver = std::make_unique<RecordEventDriver>(levels, sessions);
  }

  // The session tracking record's last focus loss.
  void FocusLost(std::int64_t time) {
    // Assigns through the pointer, so whoever shares this tracking record sees the new focus loss
    // without another lookup.
    auto tracking = dataModule->GetTracking()->Data();
    *tracking = plix::data::TrackingData(1, 0, 0, T(0), -1, T(0), time, 0, 0, 0, false, 1, 0);
  }
  void LastLevelStartedAt(std::int64_t time) {
    // Sets the start without going through StartLevel(). The record then counts as running
    // although no level number was given, so its id stays -1 and the next start closes it as
    // Unknown.
    levels->Collection()->LastEntry()->GetDetail<TimeDetail>()->_startedAt = time;
  }
  void Run(const std::vector<Step>& steps) {
    for (const auto& step : steps) {
      // The clock has to move first because the handlers read it: a churn without a usable focus
      // loss ends at now.
      At(T(step.at));
      driver->Handle(step.kind, step.data);
    }
  }

  std::unique_ptr<RecordEventDriver> driver;
};

// A start while a level is running closes that level as Churned at the last focus loss if this
// lies after the level's start, and otherwise at now. With level 3 started at 0 and level 4 at
// 9'000, a focus loss at 5'000 ends level 3 at 5'000, while one at -1'000 ends it at 9'000. A
// pause and a continue 50 ms apart, at 1'000 and 1'050, leave no trace, and a repeated pause is
// recorded once. A finish on an unused record sets its start and finish to the same time.
const RecordCase kRecordCases[] = {
    {"ALevelStartedAgainChurnsAtTheLastFocusLoss",
     [](MlTest& t) { static_cast<LevelSessionTest&>(t).FocusLost(T(5'000)); },
     {{0, GameEventType::OnLevelStarted, {"3"}}, {9'000, GameEventType::OnLevelStarted, {"4"}}},
     std::vector<Row>{{3, LevelState::Churned, T(0), T(5'000)}, {4, LevelState::Running, T(9'000), -1}},
     std::nullopt},
    {"WithoutAFocusLossTheChurnEndsNow",
     nullptr,
     {{0, GameEventType::OnLevelStarted, {"3"}}, {9'000, GameEventType::OnLevelStarted, {"4"}}},
     std::vector<Row>{{3, LevelState::Churned, T(0), T(9'000)}, {4, LevelState::Running, T(9'000), -1}},
     std::nullopt},
    {"AFocusLossBeforeTheLevelsStartEndsTheChurnNow",
     [](MlTest& t) { static_cast<LevelSessionTest&>(t).FocusLost(T(-1'000)); },
     {{0, GameEventType::OnLevelStarted, {"3"}}, {9'000, GameEventType::OnLevelStarted, {"4"}}},
     std::vector<Row>{{3, LevelState::Churned, T(0), T(9'000)}, {4, LevelState::Running, T(9'000), -1}},
     std::nullopt},
    {"APassWithoutAStartGetsAZeroLengthTimeline",
     nullptr,
     {{0, GameEventType::OnLevelPassed, {"3"}}, {1'000, GameEventType::OnLevelPassed, {"3"}}},
     std::vector<Row>{
         {-1, LevelState::Success, T(0), T(0)}, {-1, LevelState::Success, T(1'000), T(1'000)}, kFreshLevel},
     std::nullopt},
    {"AFinishAfterAChurnFinishesTheNewRecord",
     nullptr,
     {{0, GameEventType::OnLevelStarted, {"3"}},
      {9'000, GameEventType::OnLevelStarted, {"4"}},
      {12'000, GameEventType::OnLevelFailed, {"4"}}},
     std::vector<Row>{
         {3, LevelState::Churned, T(0), T(9'000)}, {4, LevelState::Failed, T(9'000), T(12'000)}, kFreshLevel},
     std::nullopt},
    {"OnlyAResumeByRewardedVideoMarksARetryWhichTheNextStartClears",
     nullptr,
     {{0, GameEventType::OnLevelStarted, {"3"}},
      {1'000, GameEventType::OnLevelResumed, {"3", "0", "GameCoin"}},
      {2'000, GameEventType::OnLevelResumed, {"3", "0", "Free"}},
      {3'000, GameEventType::OnLevelResumed, {"3", "0", "RewardedVideo"}},
      {4'000, GameEventType::OnLevelFailed, {"3"}},
      {5'000, GameEventType::OnLevelStarted, {"3"}}},
     std::vector<Row>{{3, LevelState::Failed, T(0), T(4'000), {}, {}, true}, {3, LevelState::Running, T(5'000), -1}},
     std::nullopt},
    {"ARunningTimelineThatNoStartOpenedIsClosedAsUnknown",
     [](MlTest& t) { static_cast<LevelSessionTest&>(t).LastLevelStartedAt(T(0)); },
     {{1'000, GameEventType::OnLevelStarted, {"5"}}},
     std::vector<Row>{{-1, LevelState::Unknown, T(0), T(1'000)}, {5, LevelState::Running, T(1'000), -1}},
     std::nullopt},
    {"ASkippedLevelIsMarked",
     nullptr,
     {{0, GameEventType::OnLevelStarted, {"3"}}, {1'000, GameEventType::OnSkipLevelRewardApplied, {}}},
     std::vector<Row>{{3, LevelState::Running, T(0), -1, {}, {}, false, true}},
     std::nullopt},
    {"ASessionPauseAndAContinueWithin100msLeaveNoPause",
     nullptr,
     {{0, GameEventType::OnSessionStart, Session("42", T(0))},
      {1'000, GameEventType::OnSessionPause, Session("42", T(1'000))},
      {1'050, GameEventType::OnSessionContinue, Session("42", T(1'050))}},
     std::nullopt,
     std::vector<Row>{{42, std::nullopt, T(0), -1}}},
    {"ASessionEndOnAnUnusedRecordStartsAndEndsItAtTheEndTime",
     nullptr,
     {{5'000, GameEventType::OnSessionEnd, Session("42", T(4'000))}},
     std::nullopt,
     std::vector<Row>{{-1, std::nullopt, T(4'000), T(4'000)}, kFreshSession}},
    {"ANewSessionStopsTheRunningOne",
     nullptr,
     {{0, GameEventType::OnSessionStart, Session("1", T(0))},
      {5'000, GameEventType::OnSessionStart, Session("2", T(0))}},
     std::nullopt,
     std::vector<Row>{{1, std::nullopt, T(0), T(5'000)}, {2, std::nullopt, T(5'000), -1}}},
    {"AnEndedSessionIsFollowedByTheNextStart",
     nullptr,
     {{0, GameEventType::OnSessionStart, Session("1", T(0))},
      {5'000, GameEventType::OnSessionEnd, Session("1", T(3'000))},
      {9'000, GameEventType::OnSessionStart, Session("2", T(9'000))}},
     std::nullopt,
     std::vector<Row>{{1, std::nullopt, T(0), T(3'000)}, {2, std::nullopt, T(9'000), -1}}},
    {"SessionPausesAndContinuesReachTheRunningLevel",
     nullptr,
     {{0, GameEventType::OnSessionStart, Session("7", T(0))},
      {0, GameEventType::OnLevelStarted, {"3"}},
      {1'000, GameEventType::OnSessionPause, Session("7", T(1'000))},
      {1'000, GameEventType::OnSessionPause, Session("7", T(1'000))},
      {400'000, GameEventType::OnSessionContinue, Session("7", T(400'000))}},
     std::vector<Row>{{3, LevelState::Running, T(0), -1, {T(1'000)}, {T(400'000)}}},
     std::vector<Row>{{7, std::nullopt, T(0), -1, {T(1'000)}, {T(400'000)}}}},
    {"ASessionEndPausesTheLevelAndTheNextStartContinuesIt",
     nullptr,
     {{0, GameEventType::OnSessionStart, Session("7", T(0))},
      {0, GameEventType::OnLevelStarted, {"3"}},
      {700'000, GameEventType::OnSessionEnd, Session("7", T(2'000))},
      {700'000, GameEventType::OnSessionStart, Session("8", T(700'000))}},
     std::vector<Row>{{3, LevelState::Running, T(0), -1, {T(2'000)}, {T(700'000)}}},
     std::vector<Row>{{7, std::nullopt, T(0), T(2'000)}, {8, std::nullopt, T(700'000), -1}}},
};

class RecordCases : public LevelSessionTest, public ::testing::WithParamInterface<RecordCase> {};

// Checks a case twice: against its expected rows, and after a restart against the rows read just
// before it. The second check covers both containers even where the case names one.
TEST_P(RecordCases, LeaveTheRecords) {
  const auto& c = GetParam();
  if (c.setup) c.setup(*this);
  Run(c.steps);
  if (c.levels) {
    EXPECT_EQ(Rows(*levels), *c.levels);
  }
  if (c.sessions) {
    EXPECT_EQ(Rows(*sessions), *c.sessions);
  }
  // Every change is stored.
  auto before = std::make_pair(Rows(*levels), Rows(*sessions));
  // The containers are loaded again from the store, so a change made in memory alone would show as
  // a difference.
  Restart();
  LoadAll();
  EXPECT_EQ(std::make_pair(Rows(*levels), Rows(*sessions)), before);
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores, so a new
// case's name has to keep to that.
INSTANTIATE_TEST_SUITE_P(Records, RecordCases, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadEventCase {
  const char* name;
  GameEventType kind;
  // The data is optional as a whole, and so is each text in it: one case passes no data at all,
  // another a missing first entry.
  plix::core::EventData data;
  const char* error;
};

void PrintTo(const BadEventCase& c, std::ostream* os) { *os << c.name; }

class BadEvents : public LevelSessionTest, public ::testing::WithParamInterface<BadEventCase> {};

TEST_P(BadEvents, AreLoggedAndDroppedWithoutChangingARecord) {
  const auto& c = GetParam();
  // A running session and level give a wrongly accepted event something to change: a level start
  // at 5'000 would close level 3 as Churned.
  Run({{0, GameEventType::OnSessionStart, Session("7", T(0))}, {0, GameEventType::OnLevelStarted, {"3"}}});
  // Comparing the stored texts also covers details that Row leaves out.
  auto levelTexts = Stored(LevelContainer::Key);
  auto sessionTexts = Stored(SessionContainer::Key);
  // With the clock moved on, a time written from now would differ from the T(0) already stored.
  At(T(5'000));
  driver->Handle(c.kind, c.data);
  EXPECT_TRUE(tw.log().Has(c.error)) << c.error;
  EXPECT_EQ(Stored(LevelContainer::Key), levelTexts);
  EXPECT_EQ(Stored(SessionContainer::Key), sessionTexts);
}

// The message names the position that could not be read. 4294967296 is 2^32, one more than 32 bits
// can hold; cut down to 32 bits it would pass as level 0. In SessionEndWithAWrongId the time at
// [2] is usable, yet the unreadable id alone is enough to drop the event.
INSTANTIATE_TEST_SUITE_P(
    Events, BadEvents,
    ::testing::Values(BadEventCase{"LevelStartWithoutData", GameEventType::OnLevelStarted, std::nullopt,
                                   "[ML] The OnLevelStarted event is dropped: its data holds no level number at [0]."},
                      BadEventCase{"LevelPassWithAMissingEntry", GameEventType::OnLevelPassed, TextArray{std::nullopt},
                                   "[ML] The OnLevelPassed event is dropped: its data holds no level number at [0]."},
                      BadEventCase{"LevelFailWithAText", GameEventType::OnLevelFailed, TextArray{"three"},
                                   "[ML] The OnLevelFailed event is dropped: its data holds no level number at [0]."},
                      BadEventCase{"LevelStartBeyond32Bits", GameEventType::OnLevelStarted, TextArray{"4294967296"},
                                   "[ML] The OnLevelStarted event is dropped: its data holds no level number at [0]."},
                      BadEventCase{"ResumeWithoutASource", GameEventType::OnLevelResumed, TextArray{"3", "0"},
                                   "[ML] The OnLevelResumed event is dropped: its data holds no resume source at [2]."},
                      BadEventCase{"SessionPauseWithoutATime", GameEventType::OnSessionPause, TextArray{"2.0.0", "7"},
                                   "[ML] The OnSessionPause event is dropped: its data holds no time at [2]."},
                      BadEventCase{"SessionEndWithAWrongId", GameEventType::OnSessionEnd, TextArray{"2.0.0", "x", "1"},
                                   "[ML] The OnSessionEnd event is dropped: its data holds no session id at [1]."},
                      BadEventCase{"SessionStartWithANonNumberTime", GameEventType::OnSessionStart,
                                   TextArray{"2.0.0", "8", "1.5"},
                                   "[ML] The OnSessionStart event is dropped: its data holds no time at [2]."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LevelSessionTest, TheOnlineStatusIsRecordedOnlyOnceMoreThanFiveSecondsHaveGathered) {
  Run({{0, GameEventType::OnSessionStart, Session("7", T(0))}, {0, GameEventType::OnLevelStarted, {"3"}}});
  auto offline = [](BaseCollectionContainer& container) {
    return container.Collection()->LastEntry()->GetDetail<TimeDetail>()->OfflineAt();
  };
  engine::Device::Update(
      [](engine::DeviceFacts& facts) { facts.internetReachability = engine::NetworkReachability::NotReachable; });
  At(T(1'000));
  // Five frames of 1 s gather exactly 5 s, which is not yet more than 5. The clock stands still
  // meanwhile: the seconds come from the argument, not from the clock.
  for (int frame = 0; frame < 5; ++frame) {
    levels->UpdateOnlineStatus(1.0f);
    sessions->UpdateOnlineStatus(1.0f);
  }
  EXPECT_TRUE(offline(*levels).empty());
  EXPECT_TRUE(offline(*sessions).empty());
  // Now 5.5 s have gathered, and the status is recorded at the clock's time, T(1'000).
  levels->UpdateOnlineStatus(0.5f);
  sessions->UpdateOnlineStatus(0.5f);
  EXPECT_EQ(offline(*levels), Times{T(1'000)});
  EXPECT_EQ(offline(*sessions), Times{T(1'000)});
  // Recording also saves: the text under the detail's key equals what the live detail gives.
  EXPECT_EQ(Stored(LevelContainer::Key).at(levels->Collection()->LastEntry()->GetDetail<TimeDetail>()->StorageKey()),
            levels->Collection()->LastEntry()->GetDetail<TimeDetail>()->ToJson());

  // The gathering starts again from 0.
  engine::Device::Update([](engine::DeviceFacts& facts) {
    facts.internetReachability = engine::NetworkReachability::ReachableViaCarrierDataNetwork;
  });
  At(T(2'000));
  // Counted from 0 this is 5 s and not enough; had the 5.5 s been kept, 10.5 s would be recorded
  // at once. The T(0) in the list dates from the level's start, when the device was online.
  levels->UpdateOnlineStatus(5.0f);
  EXPECT_EQ(levels->Collection()->LastEntry()->GetDetail<TimeDetail>()->OnlineAt(), Times{T(0)});
  // With 5.1 s the limit is passed, and T(2'000) joins the list.
  levels->UpdateOnlineStatus(0.1f);
  EXPECT_EQ(levels->Collection()->LastEntry()->GetDetail<TimeDetail>()->OnlineAt(), (Times{T(0), T(2'000)}));
}

TEST_F(LevelSessionTest, SessionPausesAndContinuesAreLogged) {
  // The pause lasts 1'000 ms, so unlike one of 50 ms it is kept.
  Run({{0, GameEventType::OnSessionStart, Session("7", T(0))},
       {1'000, GameEventType::OnSessionPause, Session("7", T(1'000))},
       {2'000, GameEventType::OnSessionContinue, Session("7", T(2'000))}});
  auto lines = tw.log().texts(engine::LogLevel::Info);
  std::vector<std::string> ml;
  for (const auto& line : lines) {
    // Searching backwards from position 0 can match only at the start of the line, so this keeps
    // the lines with the prefix, in their order.
    if (line.rfind("[ML] ", 0) == 0) ml.push_back(line);
  }
  EXPECT_EQ(ml,
            (std::vector<std::string>{"[ML] trying to pause a session.", "[ML] successfully paused a session.",
                                      "[ML] trying to continue a session.", "[ML] successfully continued a session."}));
}

}  // namespace
}  // namespace ml_test
