/*
 * Drives the client through its static interface against a test service and checks how queued
 * requests are sent, reported, retried or dropped. Requests wait in a main queue, which handles
 * opening and login, or in a session queue, which sends event batches once logged in. Most tests
 * attach recorders, arrange faults at the service, queue work and start the loops, then wait for a
 * condition before they compare events, console lines, back-off pauses and stored names. The waits
 * matter because the loops run alongside the test. The last test checks the time texts on their
 * own, without a client.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "tests/backend/client_fixture.h"

namespace {

using namespace client_fixture;
using namespace std::chrono_literals;
using backend::kelto::DereRazureduClient;
using backend::kelto::EnvironmentMode;
using backend::kelto::RequestHandler;
using backend::kelto::RequestStatus;
using client_support::LineIndex;
using client_support::Recorder;
using client_support::WaitUntil;
using services::Fault;

using RequestRecorder = Recorder<const std::shared_ptr<RequestHandler>&>;

// Makes the service answer the call with an error it declares. The tests below show how the client
// sorts the codes: 1 is an unknown failure that is retried, 2 an expired session, 3 and 4 invalid
// data.
Fault DeclaredError(std::int32_t code, const std::string& call = "trackEvents") {
  Fault fault;
  fault.kind = Fault::Kind::DeclaredError;
  fault.call = call;
  fault.code = code;
  return fault;
}

// Makes the service hold back its answer. Tests use this to act while the call is in flight, or to
// let the call run into its time-out.
Fault Slow(const std::string& call) {
  Fault fault;
  fault.kind = Fault::Kind::Slow;
  fault.call = call;
  return fault;
}

using RequestRuntimeTest = KeltoClientTest;

TEST_F(RequestRuntimeTest, StatusLinesNameTheHandlerTypeAndTheServerTimeInUnixMilliseconds) {
  UseManualClock();
  StartService({});
  // Reading the engine clock on both sides of the login gives the range in which each printed
  // stamp has to lie.
  auto before = engine::ToUnixMilliseconds(engine::Clock::UtcNow());
  LogIn();
  auto after = engine::ToUnixMilliseconds(engine::Clock::UtcNow());

  const std::string login = "Plix.Platform.Core.RequestHandlers.LoginRequestHandler";
  std::vector<std::string> expected = {login + " is ready to be sent at: ", login + " is waiting for answer at: ",
                                       login + " is completed successfully at: "};
  int from = 0;
  for (const auto& prefix : expected) {
    int index = LineIndex(console_, prefix, from);
    ASSERT_GE(index, 0) << prefix;
    auto line = console_.Lines()[index];
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, std::regex(".* at: (\\d+)"))) << line;
    auto stamp = std::stoll(match[1]);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    // Searching on from the line after the match makes the order count: ready, then waiting, then
    // completed. The open-transport line is looked for from the start because it belongs to
    // another request.
    from = index + 1;
  }
  EXPECT_GE(LineIndex(console_,
                      "Plix.Platform.Core.RequestHandlers.OpenTransportRequestHandler is completed "
                      "successfully at: "),
            0);
}

TEST_F(RequestRuntimeTest, OpenTransportSendsNothingRaisesItsEventThenTheRequestEventAndSetsInitialized) {
  std::mutex mutex;
  std::vector<std::string> journal;
  // Both subscribers write to one journal, so their relative order is kept; the mutex is needed
  // because they run while the test thread polls the journal.
  auto note = [&](std::string what) {
    std::lock_guard lock(mutex);
    journal.push_back(std::move(what));
  };
  DereRazureduClient::OpenTransportCompletedEvent().Subscribe(
      [&](bool success) { note(success ? "completed true" : "completed false"); });
  DereRazureduClient::RequestSucceededEvent().Subscribe(
      [&](const std::shared_ptr<RequestHandler>& handler) { note("succeeded " + handler->ToString()); });

  // Both are queued before the loop runs, so the second finds the first still queued.
  DereRazureduClient::OpenTransport();
  DereRazureduClient::OpenTransport();
  EXPECT_EQ(Client()->MainRequestQueue().Count(), 1u);
  DereRazureduClient::Initialize(EnvironmentMode::Live, false);

  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return journal.size() >= 2;
  }));
  // The events can arrive before the request leaves the queue. Waiting for the empty queue as well
  // gives a wrongly repeated request the chance to show up in the journal.
  ASSERT_TRUE(WaitUntil([&] { return Client()->MainRequestQueue().Count() == 0; }));
  // Taken only after both waits, since a subscriber blocked on this mutex would hold up the loop
  // being waited for.
  std::lock_guard lock(mutex);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"completed true",
                                      "succeeded Plix.Platform.Core.RequestHandlers.OpenTransportRequestHandler"}));
  EXPECT_TRUE(Client()->Initialized());
  EXPECT_TRUE(service_->Requests().empty());
  EXPECT_TRUE(console_.Has("Platform Core Initialized"));
  EXPECT_TRUE(console_.Has("OnRequestCompletedCallback is called with True"));
}

TEST_F(RequestRuntimeTest, OpenTransportWithoutAMainLoopSaysSo) {
  DereRazureduClient::OpenTransport();
  EXPECT_TRUE(console_.Has("[MAIN LOOP] Main Loop is not processing. (Open Transport)\n Exception: "));
  // The request is kept, not refused: it stays queued for a loop that is started later.
  EXPECT_EQ(Client()->MainRequestQueue().Count(), 1u);
}

TEST_F(RequestRuntimeTest, ALoginWhileAnotherIsInFlightIsSkippedAndRemovedWithoutAnyReport) {
  Recorder<> succeeded(DereRazureduClient::LoginSuccessfulEvent());
  Recorder<RequestStatus> failed(DereRazureduClient::LoginFailedEvent());
  RequestRecorder requestSucceeded(DereRazureduClient::RequestSucceededEvent());
  RequestRecorder requestFailed(DereRazureduClient::RequestFailedEvent());
  // Raising the flag by hand stands in for a login in flight, so the single Login below is the
  // second attempt. It has to be set before the loop starts.
  Client()->WaitingForLogin().store(true);

  DereRazureduClient::Initialize(EnvironmentMode::Live, false);
  DereRazureduClient::Login(KeltoSetup::Request());
  ASSERT_TRUE(WaitUntil([&] { return Client()->MainRequestQueue().Count() == 0; }));

  EXPECT_TRUE(console_.Has("[LOGIN] Another login attempt in progress, skipping."));
  EXPECT_EQ(CallCount("login"), 0);
  // The sum is zero only if none of the four events fired: a skipped login counts neither as a
  // success nor as a failure.
  EXPECT_EQ(succeeded.Count() + failed.Count() + requestSucceeded.Count() + requestFailed.Count(), 0u);
  EXPECT_FALSE(console_.Has("Logged In Failed"));
}

TEST_F(RequestRuntimeTest, AFailedLoginIsReportedOnceAndNotSentAgain) {
  Recorder<RequestStatus> failed(DereRazureduClient::LoginFailedEvent());
  RequestRecorder requestFailed(DereRazureduClient::RequestFailedEvent());
  DereRazureduClient::Initialize(EnvironmentMode::Live, false);
  DereRazureduClient::Login(KeltoSetup::Request("not-a-key"));

  ASSERT_TRUE(requestFailed.WaitForCount(1));
  // A retry would keep the request in the queue, so the wait for an empty queue comes before the
  // number of calls is checked.
  ASSERT_TRUE(WaitUntil([&] { return Client()->MainRequestQueue().Count() == 0; }));
  // Comparing the whole list checks the status and also that the event came exactly once.
  EXPECT_EQ(failed.Entries(), (std::vector<std::tuple<RequestStatus>>{{RequestStatus::FailedInvalidData}}));
  EXPECT_TRUE(console_.Has("Logged In Failed"));
  EXPECT_GE(LineIndex(console_, "[LOGIN] Login Failed with KeltoError: KeltoError(Code: InvalidSDKAPIKey, Msg: "), 0);
  EXPECT_EQ(CallCount("login"), 1);
  EXPECT_FALSE(Client()->LoggedIn());
  // The session loop starts only with a successful login.
  EXPECT_FALSE(Client()->QueueExecutionRunning());
}

TEST_F(RequestRuntimeTest, UnknownFailuresBackOffOneTwoFourEightSixteenSixteenSecondsAndASuccessResetsTheCount) {
  LogIn();
  // Created after the login, so that the login's own success is not among the counted ones.
  RequestRecorder succeeded(DereRazureduClient::RequestSucceededEvent());
  RequestRecorder failed(DereRazureduClient::RequestFailedEvent());
  // Six failures in a row walk the whole series: the pause doubles from 1 s to 16 s and then stays
  // there. The seventh attempt succeeds.
  service_->Faults().Add(DeclaredError(1), 6);

  DereRazureduClient::TrackAnalyticsEvent(Events(2, "first"));
  ASSERT_TRUE(succeeded.WaitForCount(1));
  // Read as soon as the success event has arrived, so the count has to be reset by the time that
  // event is raised.
  EXPECT_EQ(Client()->FailedQueueExecutionAttempts(), 0);
  service_->Faults().Add(DeclaredError(1));
  DereRazureduClient::TrackAnalyticsEvent(Events(1, "second"));
  ASSERT_TRUE(succeeded.WaitForCount(2));

  // The final 1 s belongs to the failure of the second batch: after the reset the series starts
  // over instead of giving another 16 s.
  EXPECT_EQ(pauses_.Backoffs(), (std::vector<std::chrono::seconds>{1s, 2s, 4s, 8s, 16s, 16s, 1s}));
  EXPECT_EQ(failed.Count(), 7u);
  // Seven failed sends and two successful ones. The failed ones stored nothing, so each name
  // appears once.
  EXPECT_EQ(CallCount("trackEvents"), 9);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"first0", "first1", "second0"}));
}

TEST_F(RequestRuntimeTest, InvalidDataDropsTheRequestAfterOneReportAndTheNextOneGoes) {
  for (std::int32_t code : {3, 4}) {
    SCOPED_TRACE(code);
    // Starting the service again for each code lets the call count and the stored names begin
    // afresh; otherwise the second round would not see 2 calls and one name.
    StartService({});
    LogIn();
    RequestRecorder succeeded(DereRazureduClient::RequestSucceededEvent());
    std::vector<RequestStatus> failures;
    std::mutex mutex;
    DereRazureduClient::RequestFailedEvent().Subscribe([&](const std::shared_ptr<RequestHandler>& handler) {
      std::lock_guard lock(mutex);
      failures.push_back(handler->Status());
    });
    service_->Faults().Add(DeclaredError(code));

    DereRazureduClient::TrackAnalyticsEvent(Events(1, "dropped"));
    // No success has been seen yet, so an empty queue means the failed request itself was removed.
    // Only then is the next batch queued, which keeps the two apart.
    ASSERT_TRUE(WaitUntil([&] { return Client()->RequestQueue().Count() == 0; }));
    DereRazureduClient::TrackAnalyticsEvent(Events(1, "next"));
    ASSERT_TRUE(succeeded.WaitForCount(1));

    std::lock_guard lock(mutex);
    EXPECT_EQ(failures, (std::vector<RequestStatus>{RequestStatus::FailedInvalidData}));
    EXPECT_TRUE(console_.Has("Request Failed Due To Invalid Data"));
    EXPECT_EQ(CallCount("trackEvents"), 2);
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"next0"}));
    // A dropped request causes no pause, unlike an unknown failure.
    EXPECT_TRUE(pauses_.Backoffs().empty());
  }
}

TEST_F(RequestRuntimeTest, AnExpiredSessionStopsTheSessionQueueUntilTheNextLoginWhichResumesItAfterTheBackOff) {
  LogIn();
  RequestRecorder succeeded(DereRazureduClient::RequestSucceededEvent());
  RequestRecorder failed(DereRazureduClient::RequestFailedEvent());
  // One expired-session answer is enough: the client logs itself out, and the batch stays queued.
  service_->Faults().Add(DeclaredError(2));

  DereRazureduClient::TrackAnalyticsEvent(Events(2));
  ASSERT_TRUE(failed.WaitForCount(1));
  ASSERT_TRUE(WaitUntil([&] { return !DereRazureduClient::LoggedIn(); }));
  // Twenty idle rounds of the session loop give a send without a session time to happen; the call
  // count of 1 afterwards shows that it does not.
  ASSERT_TRUE(pauses_.WaitForSessionRounds(20));
  EXPECT_EQ(CallCount("trackEvents"), 1);
  EXPECT_TRUE(pauses_.Backoffs().empty());
  EXPECT_TRUE(console_.Has("Request Failed Due To Expired Session"));
  // The loop keeps running while logged out and merely holds its requests back, which is why no
  // second loop is started after the login.
  EXPECT_TRUE(Client()->QueueExecutionRunning());

  DereRazureduClient::Login(KeltoSetup::Request());
  ASSERT_TRUE(succeeded.WaitForCount(2));  // the login, then the batch

  // The pause owed for the expired session is taken only after the new login, before the batch is
  // sent again.
  EXPECT_EQ(pauses_.Backoffs(), (std::vector<std::chrono::seconds>{1s}));
  EXPECT_EQ(CallCount("trackEvents"), 2);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"event0", "event1"}));
  // One session loop throughout.
  int started = 0;
  // Counts the exact start line, so a second loop started by the second login would show as 2.
  for (const auto& line : console_.Lines()) started += line == "Queue Execution Started." ? 1 : 0;
  EXPECT_EQ(started, 1);
}

TEST_F(RequestRuntimeTest, ABatchSlowerThanItsTimeOutEndsAsAnUnknownFailureAndIsSentAgain) {
  StartService({}, 1500ms);
  LogIn();
  RequestRecorder succeeded(DereRazureduClient::RequestSucceededEvent());
  RequestRecorder failed(DereRazureduClient::RequestFailedEvent());
  // The held answer is never released here, so only the time-out can end the first send.
  service_->Faults().Add(Slow("trackEvents"));

  DereRazureduClient::TrackAnalyticsEvent(Events(1));
  ASSERT_TRUE(failed.WaitForCount(1));
  ASSERT_TRUE(succeeded.WaitForCount(1));

  const std::string batch = "Plix.Platform.Core.RequestHandlers.TrackAnalyticsEventsRequestHandler";
  int timedOut = LineIndex(console_, batch + " is timed out at: ");
  ASSERT_GE(timedOut, 0);
  // The search begins at the time-out line, so the failure has to be logged after it: a time-out
  // first ends the wait and is then treated as an unknown failure.
  EXPECT_GT(LineIndex(console_, batch + " is failed for unknown reason at: ", timedOut), timedOut);
  EXPECT_TRUE(console_.Has("Request Failed Due To Unknown Error"));
  EXPECT_EQ(pauses_.Backoffs(), (std::vector<std::chrono::seconds>{1s}));
  // The name appears once, although the batch was sent twice: the send that timed out had stored
  // nothing.
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"event0"}));
}

TEST_F(RequestRuntimeTest, ServerTimeFollowsTheOffsetMeasuredAtLogin) {
  UseManualClock();
  services::KeltoServiceSettings settings;
  settings.serverTimeOffsetMs = -5000;
  StartService(settings);
  // The difference is local time minus server time, so a service running behind gives a positive
  // value. With the manual clock the two readings differ by the correction alone.
  auto behind = [] { return engine::Clock::UtcNow() - DereRazureduClient::ServerTime(); };
  EXPECT_EQ(behind(), 0ms);
  // Subscribers of the login event still see the correction there was.
  std::atomic<std::int64_t> behindInEvent{-1};
  DereRazureduClient::LoginSuccessfulEvent().Subscribe(
      [&] { behindInEvent = std::chrono::duration_cast<std::chrono::milliseconds>(behind()).count(); });

  LogIn();
  // The correction is set after the login event, so it may still be missing when LogIn returns.
  ASSERT_TRUE(WaitUntil([&] { return Client()->DeltaTimeWithServer() > 0s; }));

  EXPECT_EQ(behindInEvent.load(), 0);
  // The service answered with its clock 5 s behind.
  auto delta = Client()->DeltaTimeWithServer();
  EXPECT_EQ(delta, 5000ms);
  // For example, a local time of 12:00:05 against a service time of 12:00:00 gives a delta of 5 s,
  // and ServerTime then subtracts those 5 s from the local clock.
  EXPECT_EQ(behind(), delta);
  EXPECT_GE(LineIndex(console_, "Delta Time: 00:00:05"), 0);
  EXPECT_GE(LineIndex(console_, "Server Time: "), 0);
}

TEST_F(RequestRuntimeTest, ALoginAnswerWithoutTheServiceTimeOrABatchSizeKeepsTheCorrectionAndTheBatchSize) {
  services::KeltoServiceSettings settings;
  settings.serverTimeOffsetMs = -5000;
  settings.batchSize = 25;
  StartService(settings);
  LogIn();
  auto delta = Client()->DeltaTimeWithServer();
  // Makes sure there is a correction to keep; with a delta of zero the comparison below would
  // prove nothing.
  ASSERT_GT(delta, 4s);

  // Only the session id is set, so the server time and the batch size count as absent. Their
  // default values must not be taken for answers: a server time of 0 would mean 1970. The
  // completion is called directly, without a request on the wire.
  backend::kelto::LoginResponse bare;
  bare.__set_sessionID(DereRazureduClient::LoginResponse()->sessionID);
  Client()->LoginResponse(bare);
  Client()->OnLoginRequestCompleted(RequestStatus::SuccessCompleted);

  EXPECT_EQ(Client()->DeltaTimeWithServer(), delta);
  EXPECT_EQ(backend::kelto::DereRazureduConfig::MaxAnalyticsEventBatchCount(), 25);
}

TEST_F(RequestRuntimeTest, AServerTimeThatTheClockCannotHoldIsReportedAndKeepsTheCorrection) {
  UseManualClock();
  services::KeltoServiceSettings settings;
  settings.serverTimeOffsetMs = -5000;
  StartService(settings);
  LogIn();
  auto delta = Client()->DeltaTimeWithServer();
  ASSERT_GT(delta, 4s);
  testing_support::LogCapture log;
  // The two limits overflow as soon as milliseconds are scaled to a finer unit. The third value is
  // subtler: -9e15 ms is -9e18 in microseconds, which still fits in 64 bits, but -9e21 in
  // nanoseconds, which does not.
  for (std::int64_t serverTime : {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
                                  std::int64_t{-9'000'000'000'000'000}}) {
    // Copying the current answer keeps the session and the other fields, so the server time is the
    // only thing that changes.
    backend::kelto::LoginResponse answer = *DereRazureduClient::LoginResponse();
    answer.__set_serverTime(serverTime);
    Client()->LoginResponse(answer);
    Client()->OnLoginRequestCompleted(RequestStatus::SuccessCompleted);
    EXPECT_EQ(Client()->DeltaTimeWithServer(), delta) << serverTime;
    EXPECT_TRUE(log.Has("The login answer's server time " + std::to_string(serverTime) +
                        " is out of range; the time correction stays as it was"));
  }
  EXPECT_EQ(engine::Clock::UtcNow() - DereRazureduClient::ServerTime(), delta);
}

TEST_F(RequestRuntimeTest, CloseWhileABatchIsInFlightEndsBothLoopsAfterThatSendAndKeepsTheQueue) {
  LogIn();
  service_->Faults().Add(Slow("trackEvents"));
  DereRazureduClient::TrackAnalyticsEvent(Events(1, "flying"));
  // Waiting until the service holds the call makes sure that Close meets a send in flight and not
  // a batch that is still queued.
  ASSERT_TRUE(WaitUntil([&] { return service_->SlowAnswersWaiting() == 1; }));

  DereRazureduClient::Close();
  // Checked before the answer is released: Close returns without waiting for the held send.
  EXPECT_TRUE(console_.Has("Client is disconnected"));
  EXPECT_EQ(DereRazureduClient::KeltoClient(), nullptr);
  DereRazureduClient::TrackAnalyticsEvent(Events(1, "queued"));
  service_->ReleaseSlowAnswers();

  ASSERT_TRUE(WaitUntil([&] { return !Client()->MainLoopRunning() && !Client()->QueueExecutionRunning(); }));
  EXPECT_TRUE(console_.Has("Main Loop Canceled!"));
  EXPECT_TRUE(console_.Has("Main Loop Halted!"));
  EXPECT_FALSE(Client()->Initialized());
  EXPECT_FALSE(DereRazureduClient::LoggedIn());
  EXPECT_EQ(CallCount("trackEvents"), 1);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"flying0"}));
  // The first batch stays in the queue although its events were stored, because the loop ends
  // without removing it; the batch added after Close waits behind it.
  EXPECT_EQ(Client()->RequestQueue().Count(), 2u);
}

TEST_F(RequestRuntimeTest, AClosedClientStartsAgainWithANewServiceClientAndSendsWhatWasQueued) {
  LogIn();
  DereRazureduClient::Close();
  // Both loops have to be down first, so that the second login starts new ones instead of meeting
  // those that are ending.
  ASSERT_TRUE(WaitUntil([&] { return !Client()->MainLoopRunning() && !Client()->QueueExecutionRunning(); }));
  DereRazureduClient::TrackAnalyticsEvent(Events(1, "kept"));

  LogIn();
  ASSERT_TRUE(WaitUntil([&] { return StoredNames().size() == 1; }));

  EXPECT_NE(DereRazureduClient::KeltoClient(), nullptr);
  EXPECT_EQ(StoredNames(), (std::vector<std::string>{"kept0"}));
}

TEST_F(RequestRuntimeTest, ReplacingTheInstanceWhileACallIsInFlightCancelsItAndReturns) {
  service_->Faults().Add(Slow("login"));
  DereRazureduClient::Initialize(EnvironmentMode::Live, false);
  DereRazureduClient::Login(KeltoSetup::Request());
  // The login has to be at the service before the reset, otherwise there would be no call to
  // cancel.
  ASSERT_TRUE(WaitUntil([&] { return service_->SlowAnswersWaiting() == 1; }));

  DereRazureduClient::Reset();

  // The service is still holding its answer, so the call was ended by the cancellation and not by
  // a late reply.
  EXPECT_EQ(service_->SlowAnswersWaiting(), 1);
  EXPECT_GE(LineIndex(console_, "[LOGIN] Login Failed with unknown error. Exception: "), 0);
}

TEST_F(RequestRuntimeTest, AnErrorThrownByASubscriberStopsNeitherTheLoopNorTheRequest) {
  // Thrown while the transport is being opened, before the login. The login can complete only if
  // the loop catches the error and carries on.
  DereRazureduClient::OpenTransportCompletedEvent().Subscribe([](bool) { throw std::runtime_error("subscriber"); });
  LogIn();
  EXPECT_TRUE(console_.Has("An event subscriber failed: subscriber"));
  EXPECT_TRUE(Client()->Initialized());
}

}  // namespace

namespace {

TEST(ServerTimeLines, TheDeltaIsWrittenInTheConstantTimeSpanFormAndTheServerTimeInLongForms) {
  using backend::runtime::TimeSpanText;
  struct Case {
    std::chrono::system_clock::duration span;
    std::string text;
  };
  // The form is an optional minus, days and a dot if there are any, hh:mm:ss, then seven decimals
  // unless the fraction is zero. So 26 h 3 min becomes 1 day, 2 h and 3 min, "1.02:03:00", and 1
  // microsecond is ten units of the last decimal.
  const Case cases[] = {
      {5s + 123ms, "00:00:05.1230000"},
      {std::chrono::microseconds(1), "00:00:00.0000010"},
      {-90s, "-00:01:30"},
      {std::chrono::hours(26) + 3min, "1.02:03:00"},
      {0s, "00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(TimeSpanText(c.span), c.text);

  // The 123 ms are missing from the long time text but survive the way back to milliseconds, so
  // the conversion itself does not round to seconds.
  auto time = backend::kelto::DereRazureduUtils::FromMilliseconds(1700000000123);
  EXPECT_EQ(backend::runtime::LongDateText(time), "Tuesday, 14 November 2023");
  EXPECT_EQ(backend::runtime::LongTimeText(time), "22:13:20");
  EXPECT_EQ(backend::kelto::DereRazureduUtils::ToUnixTimeMilliseconds(time), 1700000000123);
}

}  // namespace
