// The platform sink's events kept in the preferences store until SL has accepted them.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/prefs.h"
#include "sdk/platform/stored_event.h"
#include "services/faults.h"
#include "starlume_sdk/analytics/starlume_analytics_controller.h"
#include "starlume_sdk/analytics/stored_analytic_events.h"
#include "starlume_sdk/analytics/wavro_analytic.h"
#include "starlume_sdk/core/user_login_data.h"
#include "tests/starlume/analytics/analytics_fixture.h"

namespace starlume_test {
namespace {

using namespace starlume::analytics;

std::vector<std::string> StoredKeys() { return engine::Prefs::KeysStartingWith(StoredAnalyticEvents::KeyPrefix); }

class StoredEventsTest : public AnalyticsTest {
 protected:
  // A new process on the same preferences: what was queued in memory is gone.
  void Restart() {
    StarlumeAnalyticsController::Reset();
    MainThreadDispatcher::Reset();
    NewProcess();
  }

  // The one event of that name SL holds; fails the test when it holds none or more.
  services::StoredEvent Only(const std::string& name) {
    auto found = Stored(name);
    EXPECT_EQ(found.size(), 1u) << name;
    return found.empty() ? services::StoredEvent{} : found[0];
  }

  void ExpectDeliveredOnce() {
    for (const auto& [replayId, deliveries] : service->Store().ReplayIdDeliveries()) {
      EXPECT_EQ(deliveries, 1) << replayId;
    }
  }
};

TEST_F(StoredEventsTest, AnEventStoredAsItIsSentIsForgottenOnceSlHasAcceptedIt) {
  StartAnalytics();
  StarlumeAnalyticsController::SendLevelCompletedEvent(Parameters{{"level", "3"}});
  ASSERT_TRUE(WaitStored("Level_Completed"));
  ASSERT_TRUE(StepUntil([] { return StoredKeys().empty(); }));
  ExpectDeliveredOnce();
}

// The run stopped before Init: the event waited in memory and in the store. The next start sends it
// ahead of its own, under the replay id it had, with the session it is sent in.
TEST_F(StoredEventsTest, AnEventQueuedBeforeAStopGoesOutAtTheNextInitUnderItsReplayId) {
  StarlumeAnalyticsController::SendLevelCompletedEvent(Parameters{{"level", "5"}});
  auto queued = WavroAnalytic::QueuedEvents();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(StoredKeys(), std::vector<std::string>{StoredAnalyticEvents::Key(queued[0].replay_id)});

  Restart();
  StarlumeAnalyticsController::SendLevelStartedEvent(Parameters{{"level", "6"}});
  StartAnalytics();
  ASSERT_TRUE(WaitStored("Level_Completed"));
  ASSERT_TRUE(WaitStored("Level_Start"));
  auto completed = Only("Level_Completed");
  EXPECT_EQ(completed.replayId, queued[0].replay_id);
  EXPECT_EQ(completed.timestamp, queued[0].timestamp);
  EXPECT_EQ(completed.gameSessionId, StarlumeAnalyticsController::CurrentSession()->Id());
  ASSERT_TRUE(StepUntil([] { return StoredKeys().empty(); }));
  ExpectDeliveredOnce();
  EXPECT_EQ(service->Store().Events().size(), 3u) << "the old event, the level start and the session start";
}

// SL turned the batch down until the process stopped: the next start sends the events once more, with
// the session they first went out in, and SL holds each once.
TEST_F(StoredEventsTest, AnEventSlHadNotAcceptedByTheStopIsSentAgainWithItsFirstSession) {
  services::Fault refused;
  refused.call = "trackEvents";
  service->Faults().Add(refused, 1000000);
  StartAnalytics();
  auto firstSession = StarlumeAnalyticsController::CurrentSession()->Id();
  StarlumeAnalyticsController::SendLevelCompletedEvent(Parameters{{"level", "7"}});
  ASSERT_TRUE(StepUntil([&] { return tw.log().Contains("Request Failed with Status:FailedUnknown"); }));
  EXPECT_EQ(StoredKeys().size(), 2u);

  Restart();
  service->Faults().Clear();
  tw.clock().Advance(1);
  StartAnalytics();
  ASSERT_TRUE(StepUntil([&] { return Stored("SDKSession_Start").size() == 2 && !Stored("Level_Completed").empty(); }));
  EXPECT_EQ(Only("Level_Completed").gameSessionId, firstSession);
  std::set<std::int64_t> sessions;
  for (const auto& event : Stored("SDKSession_Start")) sessions.insert(event.gameSessionId.value_or(0));
  EXPECT_EQ(sessions, (std::set<std::int64_t>{firstSession, StarlumeAnalyticsController::CurrentSession()->Id()}));
  ASSERT_TRUE(StepUntil([] { return StoredKeys().empty(); }));
  EXPECT_EQ(service->Store().Events().size(), 3u);
  ExpectDeliveredOnce();
}

// Switched off by the remote switch, the SDK sends nothing more in this process: what comes then waits
// in memory, and nothing is left stored for a later start.
TEST_F(StoredEventsTest, AfterTheSdkIsSwitchedOffEventsWaitInMemoryOnly) {
  StartAnalytics();
  ASSERT_TRUE(WaitStored("SDKSession_Start"));
  ASSERT_TRUE(StepUntil([] { return StoredKeys().empty(); }));
  controller.Dispose();
  StarlumeAnalyticsController::SendLevelCompletedEvent(Parameters{{"level", "4"}});
  EXPECT_EQ(WavroAnalytic::QueuedEvents().size(), 1u);
  EXPECT_TRUE(StoredKeys().empty());
}

// A stored entry that is not a sendable event is dropped on its own, with a line naming its key.
TEST_F(StoredEventsTest, AnUnreadableStoredEntryIsDeletedAndTheOthersStillGoOut) {
  StarlumeAnalyticsController::SendLevelCompletedEvent(Parameters{{"level", "2"}});
  auto good = WavroAnalytic::QueuedEvents().at(0);
  auto other = good;
  other.__set_replay_id("6f1c1f7e-0000-4000-8000-000000000000");
  struct Case {
    const char* id;
    std::string text;
    const char* fault;
  };
  const std::vector<Case> cases{
      {"not-json", "{\"Name\":", "is not JSON"},
      {"null", "null", "the stored event is null"},
      {"wrong-kind", "{\"Name\":5,\"__isset\":{\"name\":true}}", "\"Name\" is set but not a text"},
      {"other-id", plix::platform::ToStoredEventJson(other), "carries another replay id"},
  };
  for (const auto& c : cases) engine::Prefs::SetString(StoredAnalyticEvents::Key(c.id), c.text);

  Restart();
  StartAnalytics();
  ASSERT_TRUE(WaitStored("Level_Completed"));
  EXPECT_EQ(Only("Level_Completed").replayId, good.replay_id);
  for (const auto& c : cases) {
    EXPECT_TRUE(tw.log().Contains("The stored analytic event " + StoredAnalyticEvents::Key(c.id) + " cannot be sent"))
        << c.id;
    EXPECT_TRUE(tw.log().Contains(c.fault)) << c.id;
  }
  ASSERT_TRUE(StepUntil([] { return StoredKeys().empty(); }));
  EXPECT_EQ(service->Store().Events().size(), 2u);
}

// When the verdict's "Level_Completed" is sent in the first start: before the SDK has started (the
// event waits in the queue), or after (the flush hands it to the SL client).
enum class Verdict { BeforeTheSdkStarted, AfterTheSdkStarted };

void PrintTo(Verdict verdict, std::ostream* out) {
  *out << (verdict == Verdict::BeforeTheSdkStarted ? "BeforeTheSdkStarted" : "AfterTheSdkStarted");
}

// A start of the web3 SDK's analytics on a preferences file, against a local SL of its own.
class AppStart : public StoredEventsTest {
 public:
  explicit AppStart(const std::string& prefsFile) {
    auto store = engine::SqlitePrefsStore::Open(prefsFile);
    EXPECT_TRUE(store.ok());
    if (store) engine::Prefs::SetStore(std::shared_ptr<engine::IPrefsStore>(std::move(*store)));
  }
  void TestBody() override {}

  // The first start: sends the verdict and is killed as the platform sink writes the line that follows
  // its storing ("queued" before the start, "sending" after it).
  [[noreturn]] void KilledAtTheVerdict(Verdict when) {
    if (when == Verdict::AfterTheSdkStarted) StartAnalytics();
    const char* line = when == Verdict::AfterTheSdkStarted
                           ? "[WavroAnalytic] Sending An Event With Name:Level_Completed"
                           : "[WavroAnalytic] Starlume SDK is not initialized yet";
    engine::Log::AddListener([line](engine::LogLevel, std::string_view text) {
      if (text.find(line) != std::string_view::npos) raise(SIGKILL);
    });
    StarlumeAnalyticsController::SendLevelCompletedEvent(Parameters{{"level", "9"}});
    _exit(0);
  }

  // The next start: the event SL took as "Level_Completed", and the stored copies left once it has.
  std::pair<services::StoredEvent, std::vector<std::string>> SendWhatWasLeft() {
    StartAnalytics();
    if (!WaitStored("Level_Completed")) return {};
    StepUntil([] { return StoredKeys().empty(); });
    return {Only("Level_Completed"), StoredKeys()};
  }
};

// The stored "Level_Completed" of a preferences file; none when there is not exactly one.
std::optional<backend::sl::AnalyticsEvent> StoredVerdict(const std::string& prefsFile) {
  auto store = engine::SqlitePrefsStore::Open(prefsFile);
  if (!store) return std::nullopt;
  std::vector<backend::sl::AnalyticsEvent> verdicts;
  for (const auto& [key, text] : (*store)->StringsStartingWith(StoredAnalyticEvents::KeyPrefix)) {
    auto event = plix::platform::FromStoredEventJson<backend::sl::AnalyticsEvent>(text);
    if (event && *event && (*event)->name == "Level_Completed") verdicts.push_back(**event);
  }
  if (verdicts.size() != 1) return std::nullopt;
  return verdicts[0];
}

class StoredEventsAcrossAKill : public testing::TestWithParam<Verdict> {};

TEST_P(StoredEventsAcrossAKill, ALevelCompletedSentRightBeforeAKillReachesSlAtTheNextStart) {
  testing_support::TempDir dir;
  auto prefsFile = dir.File("prefs.sqlite3");
  // Forked before this process starts a thread, so the child has everything it needs. A killed process
  // runs no destructor: the child's start is left standing.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) (new AppStart(prefsFile))->KilledAtTheVerdict(GetParam());
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the first start did not reach the line";
  auto stored = StoredVerdict(prefsFile);
  ASSERT_TRUE(stored) << "the event was not stored before the line";
  EXPECT_EQ(stored->__isset.gameSessionID, GetParam() == Verdict::AfterTheSdkStarted);

  AppStart next(prefsFile);
  // The first start's SL was one of its own: the account it stored is none of this one's.
  for (auto key : {starlume::core::UserLoginData::AuthTokenKey, starlume::core::UserLoginData::DeviceTokenKey,
                   starlume::core::UserLoginData::SlUserIdKey}) {
    engine::Prefs::DeleteKey(key);
  }
  auto [completed, left] = next.SendWhatWasLeft();
  EXPECT_EQ(completed.replayId, stored->replay_id);
  EXPECT_EQ(completed.timestamp, stored->timestamp);
  if (GetParam() == Verdict::AfterTheSdkStarted) {
    EXPECT_EQ(completed.gameSessionId, stored->gameSessionID) << "it keeps the session it was sent in";
  }
  EXPECT_TRUE(left.empty());
}

INSTANTIATE_TEST_SUITE_P(Verdicts, StoredEventsAcrossAKill,
                         testing::Values(Verdict::BeforeTheSdkStarted, Verdict::AfterTheSdkStarted),
                         [](const auto& info) {
                           return info.param == Verdict::BeforeTheSdkStarted ? "BeforeTheSdkStarted"
                                                                             : "AfterTheSdkStarted";
                         });

}  // namespace
}  // namespace starlume_test
