/*
 * Checks how the Kelto client groups tracked events into batches, sends each batch as one call and
 * reports it, with a local service at the other end. Batch handlers wait in the session queue
 * until a login; then the session loop sends them and raises the request events. The tests share
 * these handlers with the queue, so they can watch a batch grow and compare it with what the
 * service stored. The batch size is static configuration that a login answer overwrites, so a test
 * that logs in sets its own size afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "tests/backend/client_fixture.h"

namespace {

using namespace client_fixture;
using namespace std::chrono_literals;
using backend::kelto::DereRazureduClient;
using backend::kelto::DereRazureduConfig;
using backend::kelto::DereRazureduUtils;
using backend::kelto::RequestHandler;
using backend::kelto::RequestStatus;
using backend::kelto::TrackAnalyticsEventsRequestHandler;
using client_support::LineIndex;
using client_support::Recorder;
using client_support::WaitUntil;
using services::Fault;

using Batch = std::shared_ptr<TrackAnalyticsEventsRequestHandler>;

// Reads the sizes at the moment of the call. The handlers are shared with the queue, so a batch
// returned with 7 events can measure 10 once it has been topped up.
std::vector<std::size_t> Sizes(const std::vector<Batch>& batches) {
  std::vector<std::size_t> sizes;
  for (const auto& batch : batches) sizes.push_back(batch->AnalyticsEvents().size());
  return sizes;
}

// The batches waiting in the session queue, head first.
std::vector<Batch> QueuedBatches() {
  std::vector<Batch> batches;
  for (const auto& handler : DereRazureduClient::Instance()->RequestQueue().Snapshot()) {
    if (auto batch = std::dynamic_pointer_cast<TrackAnalyticsEventsRequestHandler>(handler)) batches.push_back(batch);
  }
  return batches;
}

// Makes the service hold its answer to a trackEvents call until ReleaseSlowAnswers, which keeps a
// batch in flight for as long as a test needs.
Fault SlowTrack() {
  Fault fault;
  fault.kind = Fault::Kind::Slow;
  fault.call = "trackEvents";
  return fault;
}

using BatchingTest = KeltoClientTest;

TEST_F(BatchingTest, EventsFillBatchesOfTheBatchSizeInOrderAndEachBatchIsOneCall) {
  DereRazureduClient::Initialize(backend::kelto::EnvironmentMode::Live, false);

  // With no login yet, the batches stay queued and can be inspected without racing the session
  // loop. At the starting size of 10, the 25 events split into 0 to 9, 10 to 19 and 20 to 24.
  auto batches = DereRazureduClient::TrackAnalyticsEvent(Events(25));

  EXPECT_EQ(Sizes(batches), (std::vector<std::size_t>{10, 10, 5}));
  EXPECT_EQ(QueuedBatches(), batches);
  EXPECT_EQ(Names(batches[2]->AnalyticsEvents()),
            (std::vector<std::string>{"event20", "event21", "event22", "event23", "event24"}));
  EXPECT_EQ(batches[0]->RequestType(), "TrackAnalyticsEvent");
  EXPECT_TRUE(DereRazureduClient::TrackAnalyticsEvent({}).empty());
  EXPECT_EQ(QueuedBatches().size(), 3u);

  // Nothing goes before the login; then each batch is one call, in order.
  LogIn();
  // LogIn can return before the batches have gone out, so the calls are counted only after all 25
  // events are stored.
  ASSERT_TRUE(WaitUntil([&] { return StoredNames().size() == 25; }));
  EXPECT_EQ(CallCount("trackEvents"), 3);
  auto stored = StoredNames();
  EXPECT_EQ(stored.front(), "event0");
  EXPECT_EQ(stored.back(), "event24");
}

TEST_F(BatchingTest, NewEventsTopUpAReadyBatchFirstAndOnlyNewBatchesAreReturned) {
  auto queued = DereRazureduClient::TrackAnalyticsEvent(Events(7, "old"));
  ASSERT_EQ(Sizes(queued), (std::vector<std::size_t>{7}));

  // The waiting batch has room for 10 - 7 = 3, so new0 to new2 go there and the other two form a
  // batch. Only that one is returned, so the returned sizes can add up to less than the number of
  // events tracked.
  auto added = DereRazureduClient::TrackAnalyticsEvent(Events(5, "new"));

  EXPECT_EQ(Sizes(added), (std::vector<std::size_t>{2}));
  EXPECT_EQ(Sizes(QueuedBatches()), (std::vector<std::size_t>{10, 2}));
  auto topped = Names(queued[0]->AnalyticsEvents());
  EXPECT_EQ(std::vector<std::string>(topped.end() - 3, topped.end()),
            (std::vector<std::string>{"new0", "new1", "new2"}));
  EXPECT_EQ(Names(added[0]->AnalyticsEvents()), (std::vector<std::string>{"new3", "new4"}));
}

TEST_F(BatchingTest, ABatchInFlightIsNotToppedUpAndWhatItReportsIsWhatWasSent) {
  LogIn();
  Recorder<const std::shared_ptr<RequestHandler>&> succeeded(DereRazureduClient::RequestSucceededEvent());
  service_->Faults().Add(SlowTrack());
  auto flying = DereRazureduClient::TrackAnalyticsEvent(Events(4, "flying"));
  // Once the service is holding an answer, the batch is known to be on the wire. Without this wait
  // the later events could find it still queued and join it, since it has room for six more.
  ASSERT_TRUE(WaitUntil([&] { return service_->SlowAnswersWaiting() == 1; }));

  auto added = DereRazureduClient::TrackAnalyticsEvent(Events(3, "later"));
  service_->ReleaseSlowAnswers();
  ASSERT_TRUE(succeeded.WaitForCount(2));

  EXPECT_EQ(Sizes(flying), (std::vector<std::size_t>{4}));
  EXPECT_EQ(Sizes(added), (std::vector<std::size_t>{3}));
  EXPECT_EQ(StoredNames(),
            (std::vector<std::string>{"flying0", "flying1", "flying2", "flying3", "later0", "later1", "later2"}));
}

TEST_F(BatchingTest, AFailedBatchWaitingToBeSentAgainIsToppedUp) {
  LogIn();
  Recorder<const std::shared_ptr<RequestHandler>&> succeeded(DereRazureduClient::RequestSucceededEvent());
  Fault unknown;
  unknown.call = "trackEvents";
  service_->Faults().Add(unknown);
  // Held before anything is tracked, because back-offs otherwise pass at once and the batch could
  // be sent again before the second group arrives.
  pauses_.HoldBackoffs(true);
  auto failed = DereRazureduClient::TrackAnalyticsEvent(Events(4, "first"));
  ASSERT_TRUE(WaitUntil([&] { return pauses_.Backoffs().size() == 1; }));

  auto added = DereRazureduClient::TrackAnalyticsEvent(Events(3, "second"));
  pauses_.HoldBackoffs(false);
  ASSERT_TRUE(succeeded.WaitForCount(1));

  // 4 + 3 = 7 fits in the failed batch, so no new one is made. The first call failed and stored
  // nothing; the second carried all 7, hence 7 stored events from 2 calls.
  EXPECT_TRUE(added.empty());
  EXPECT_EQ(Sizes(failed), (std::vector<std::size_t>{7}));
  EXPECT_EQ(StoredNames().size(), 7u);
  EXPECT_EQ(CallCount("trackEvents"), 2);
}

// Events tracked while a batch's send is starting (here: from inside its "waiting for answer" line)
// wait until the send has started and then form a batch of their own: the batch that goes on the
// wire is never grown under it.
TEST_F(BatchingTest, EventsTrackedWhileABatchsSendStartsGoToANewBatch) {
  LogIn();
  // Lets the hook act on the first matching line only. The late batch writes the same line when it
  // is sent, and assigning to `tracker` again while it is still joinable would end the program.
  std::atomic<bool> hooked{false};
  std::atomic<bool> heldDuringStart{false};
  std::thread tracker;
  std::vector<Batch> late;
  engine::Log::SetConsoleWriter([&](engine::LogLevel, std::string_view line) {
    if (line.find("TrackAnalyticsEventsRequestHandler is waiting for answer at: ") == std::string_view::npos ||
        hooked.exchange(true)) {
      return;
    }
    // The queue's lock as the sending loop holds it now (it is recursive, so this thread takes it
    // once more and lets go again).
    auto* queue = DereRazureduClient::Instance()->RequestQueue().Lock().mutex();
    // A local of the callback that the tracker uses by reference. The spin below keeps it alive
    // until the tracker has set it, and keeps the sending loop inside its start while the lock is
    // probed.
    std::atomic<bool> probed{false};
    tracker = std::thread([&, queue] {
      // A tracker that finds the queue taken waits for the send to start before it adds anything.
      heldDuringStart = !queue->try_lock();
      if (!heldDuringStart) queue->unlock();
      probed = true;
      late = DereRazureduClient::TrackAnalyticsEvent(Events(1, "late"));
    });
    while (!probed) std::this_thread::yield();
  });

  auto first = DereRazureduClient::TrackAnalyticsEvent(Events(2, "first"));
  ASSERT_TRUE(WaitUntil([&] { return StoredNames().size() == 3; }));
  tracker.join();
  engine::Log::SetConsoleWriter(nullptr);

  EXPECT_TRUE(heldDuringStart.load());
  EXPECT_EQ(Names(first[0]->AnalyticsEvents()), (std::vector<std::string>{"first0", "first1"}));
  ASSERT_EQ(late.size(), 1u);
  EXPECT_EQ(Names(late[0]->AnalyticsEvents()), (std::vector<std::string>{"late0"}));
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"first0", "first1", "late0"}));
}

// Events tracked from another thread in large groups while the loop sends large batches: every
// event a succeeded batch carries reached the service, and every tracked event got there once.
TEST_F(BatchingTest, TrackingWhileBatchesAreSentLosesNothingAndClaimsNothingUnsent) {
  LogIn();
  // Set after LogIn, which would replace it. With groups of 50, a waiting batch can take in up to
  // eight groups before it is full.
  DereRazureduConfig::MaxAnalyticsEventBatchCount(400);
  std::mutex mutex;
  std::set<std::string> reported;
  DereRazureduClient::RequestSucceededEvent().Subscribe([&](const std::shared_ptr<RequestHandler>& handler) {
    auto batch = std::dynamic_pointer_cast<TrackAnalyticsEventsRequestHandler>(handler);
    if (!batch) return;
    std::lock_guard lock(mutex);
    // Reads the batch as it is when success is reported. An event added after the call was written
    // would be listed here but missing from the service's store, which the final comparison would
    // show.
    for (const auto& event : batch->AnalyticsEvents()) reported.insert(event.replay_id);
  });

  constexpr int kGroups = 60;
  constexpr int kGroupSize = 50;
  std::thread tracker([] {
    for (int group = 0; group < kGroups; ++group) {
      DereRazureduClient::TrackAnalyticsEvent(EventsOf<backend::kelto::AnalyticsEvent, backend::kelto::TextMap>(
          kGroupSize, "g" + std::to_string(group) + "-"));
      std::this_thread::sleep_for(1ms);
    }
  });
  tracker.join();
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return reported.size() == static_cast<std::size_t>(kGroups * kGroupSize);
  }));

  std::set<std::string> stored;
  for (const auto& event : service_->Store().Events()) stored.insert(event.replayId.value_or(""));
  std::lock_guard lock(mutex);
  EXPECT_EQ(reported, stored);
}

TEST_F(BatchingTest, KeltoTakesItsBatchSizeFromEachLoginAndNeverLessThanOne) {
  struct Case {
    int answered;
    int expected;
    std::vector<std::size_t> batchesOfThree;
  };
  // Answers of 0 and -3 both become 1, so three events make three batches; 25 is taken as it is,
  // and all three share one.
  for (const auto& [answered, expected, batchesOfThree] :
       {Case{0, 1, {1, 1, 1}}, Case{-3, 1, {1, 1, 1}}, Case{25, 25, {3}}}) {
    SCOPED_TRACE(answered);
    services::KeltoServiceSettings settings;
    settings.batchSize = answered;
    StartService(settings);
    EXPECT_EQ(DereRazureduConfig::MaxAnalyticsEventBatchCount(), 10);
    LogIn();
    EXPECT_EQ(DereRazureduConfig::MaxAnalyticsEventBatchCount(), expected);
    EXPECT_EQ(Sizes(DereRazureduClient::TrackAnalyticsEvent(Events(3))), batchesOfThree);
  }
}

// Batches queued before the login, under the size there was, go out in batches of the answer's size,
// in the order the events were tracked; and so do the ones tracked after it.
TEST_F(BatchingTest, EveryBatchSentAfterALoginAnswerHasAtMostTheAnswersSize) {
  for (int answered : {2, 0}) {
    SCOPED_TRACE(answered);
    services::KeltoServiceSettings settings;
    settings.batchSize = answered;
    StartService(settings);
    std::mutex mutex;
    std::vector<std::vector<std::string>> sent;
    auto recording =
        DereRazureduClient::RequestSucceededEvent().Subscribe([&](const std::shared_ptr<RequestHandler>& handler) {
          if (auto batch = std::dynamic_pointer_cast<TrackAnalyticsEventsRequestHandler>(handler)) {
            std::lock_guard lock(mutex);
            sent.push_back(Names(batch->AnalyticsEvents()));
          }
        });
    // Queued under the size of 10 so that the login answer has something to split: for an answer
    // of 2, even the batch of 3 is too large.
    ASSERT_EQ(Sizes(DereRazureduClient::TrackAnalyticsEvent(Events(13, "before"))), (std::vector<std::size_t>{10, 3}));

    LogIn();
    DereRazureduClient::TrackAnalyticsEvent(Events(3, "after"));
    ASSERT_TRUE(WaitUntil([&] { return StoredNames().size() == 16; }));
    // The service can store events before the client raises its success event, so a full store is
    // not enough; this waits until each trackEvents call has been reported too.
    ASSERT_TRUE(WaitUntil([&] {
      std::lock_guard lock(mutex);
      return sent.size() == static_cast<std::size_t>(CallCount("trackEvents"));
    }));

    std::lock_guard lock(mutex);
    std::vector<std::string> inOrder;
    for (const auto& batch : sent) {
      EXPECT_LE(batch.size(), static_cast<std::size_t>(std::max(1, answered)));
      inOrder.insert(inOrder.end(), batch.begin(), batch.end());
    }
    auto tracked = Names(Events(13, "before"));
    auto after = Names(Events(3, "after"));
    tracked.insert(tracked.end(), after.begin(), after.end());
    EXPECT_EQ(inOrder, tracked);
    EXPECT_EQ(StoredNames(), tracked);
    DereRazureduClient::RequestSucceededEvent().Unsubscribe(recording);
  }
}

TEST_F(BatchingTest, ALargerBatchSizeTopsUpTheQueuedFullBatchesInQueueOrder) {
  DereRazureduConfig::MaxAnalyticsEventBatchCount(2);
  ASSERT_EQ(Sizes(DereRazureduClient::TrackAnalyticsEvent(Events(5, "old"))), (std::vector<std::size_t>{2, 2, 1}));
  EXPECT_TRUE(DereRazureduClient::TrackAnalyticsEvent(Events(1, "filler")).empty());

  DereRazureduConfig::MaxAnalyticsEventBatchCount(4);
  // Size 4 opens two places in each of the three full batches. They are filled from the head: new0
  // and new1, then new2 and new3, then new4, which leaves the last batch with 3 events and nothing
  // over for a new one.
  EXPECT_TRUE(DereRazureduClient::TrackAnalyticsEvent(Events(5, "new")).empty());

  auto queued = QueuedBatches();
  EXPECT_EQ(Sizes(queued), (std::vector<std::size_t>{4, 4, 3}));
  EXPECT_EQ(Names(queued[0]->AnalyticsEvents()), (std::vector<std::string>{"old0", "old1", "new0", "new1"}));
  EXPECT_EQ(Names(queued[2]->AnalyticsEvents()), (std::vector<std::string>{"old4", "filler0", "new4"}));
}

TEST_F(BatchingTest, ABatchSizeBelowOneStillMakesBatchesOfOne) {
  // The size is set directly here, not by a login answer, and still counts as 1; with no such
  // floor a batch would have no room for an event.
  DereRazureduConfig::MaxAnalyticsEventBatchCount(0);
  EXPECT_EQ(Sizes(DereRazureduClient::TrackAnalyticsEvent(Events(3))), (std::vector<std::size_t>{1, 1, 1}));
}

TEST_F(BatchingTest, TheBatchLinesSayHowItEndedAndListTheEventsWithoutTheirValues) {
  LogIn();
  Recorder<const std::shared_ptr<RequestHandler>&> succeeded(DereRazureduClient::RequestSucceededEvent());
  auto events = Events(1, "purchase");
  events[0].__set_data(backend::kelto::TextMap{{"receipt", "secret-receipt-text"}, {"amount", "4.99"}});

  DereRazureduClient::TrackAnalyticsEvent(events);
  ASSERT_TRUE(succeeded.WaitForCount(1));

  // The keys follow the order they were given in, receipt before amount, not the alphabet. Offline
  // and game session were never set, so they show as False and 0.
  EXPECT_TRUE(console_.Has(
      "[TrackAnalyticsEvent Result] [SUCCESS][TrackAnalyticsEvent Result] [AnalyticsEvent] purchase0 "
      "purchase-replay-0:\ntimestamp: 1700000000000\noffline: False\ngameSessionId: 0\n\"receipt\"\n\"amount\"\n\n"));
  EXPECT_TRUE(console_.Has("Track Request Success"));
  EXPECT_GE(LineIndex(console_, "[TRACK ANALYTICS EVENTS] Sending a batch of 1 analytics events."), 0);
  for (const auto& line : console_.Lines()) {
    EXPECT_EQ(line.find("secret-receipt-text"), std::string::npos) << line;
    EXPECT_EQ(line.find("4.99"), std::string::npos) << line;
  }
}

TEST(ToPrettyString, WritesTheEventsFieldsAndTheKeysOfItsDataButNoValue) {
  backend::kelto::AnalyticsEvent event;
  event.__set_name("IDFA_Response");
  event.__set_replay_id("r-1");
  event.__set_timestamp(1700000000123);
  event.__set_gameSessionID(77);
  event.__set_isOffline(true);
  event.__set_data(backend::kelto::TextMap{{"idfa", "aaaa-bbbb"}, {"trackingEnabled", "True"}});

  EXPECT_EQ(DereRazureduUtils::ToPrettyString(event),
            "[AnalyticsEvent] IDFA_Response r-1:\ntimestamp: 1700000000123\noffline: True\ngameSessionId: 77\n"
            "\"idfa\"\n\"trackingEnabled\"\n");
  // Clears only the presence flag and leaves the map filled. The key lines must disappear, so the
  // formatter has to follow the flag and not the map's content.
  event.__isset.data = false;
  EXPECT_EQ(DereRazureduUtils::ToPrettyString(event),
            "[AnalyticsEvent] IDFA_Response r-1:\ntimestamp: 1700000000123\noffline: True\ngameSessionId: 77\n");
}

}  // namespace
