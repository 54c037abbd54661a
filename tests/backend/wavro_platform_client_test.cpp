/*
 * Drives the Wavro platform client through login, balance and window requests, analytics batches
 * and closing, and checks the events it raises, its console lines and the calls that reach the
 * service. SetUp starts a service on a small table of data, and a test that needs a fresh or
 * different service calls StartService again before it logs in. Results arrive after the
 * requesting call returns, so each recorder is set up before the request and the test waits for a
 * count or a condition before it compares.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "backend/sl/sl_request_handlers.h"
#include "tests/backend/client_fixture.h"

namespace {

using namespace client_fixture;
using namespace std::chrono_literals;
using backend::sl::EnvironmentMode;
using backend::sl::RequestHandler;
using backend::sl::RequestStatus;
using backend::sl::WavroPlatformClient;
using client_support::LineIndex;
using client_support::Recorder;
using client_support::WaitUntil;
using services::Fault;

using RequestRecorder = Recorder<const std::shared_ptr<RequestHandler>&>;
using BalanceEntry = std::tuple<std::string, std::string, RequestStatus>;
using WindowEntry = std::tuple<std::string, std::int64_t, RequestStatus>;

services::SlServiceSettings Tables() {
  services::SlServiceSettings settings;
  settings.tokenBalances = {{"", "1", "1250"}, {"", "2", "40"}};
  // Nft 2 has a window of 0 seconds, so a successful answer can carry the same number as a failed
  // one and the status has to tell them apart.
  settings.rewardingWindows = {{"1", 86400}, {"2", 0}};
  return settings;
}

class WavroPlatformClientTest : public SlClientTest {
 protected:
  void SetUp() override { StartService(Tables()); }
};

TEST_F(WavroPlatformClientTest, BothEnvironmentsPostToTheOneEndpoint) {
  for (auto env : {EnvironmentMode::Sandbox, EnvironmentMode::Live}) {
    // Starts over for each environment on top of the service from SetUp, so that the count of
    // exactly one request also holds on the second pass.
    StartService(Tables());
    LogIn(env);
    ASSERT_EQ(service_->Requests().size(), 1u);
    EXPECT_EQ(service_->Requests()[0].host, "sl.court.test");
    EXPECT_EQ(WavroPlatformClient::EndPoint(), "https://sl.court.test/rpc");
    EXPECT_TRUE(WavroPlatformClient::Initialized());
  }
}

TEST_F(WavroPlatformClientTest, StatusLinesNameTheSlHandlers) {
  LogIn();
  // The line goes on with the time of sending, which differs from run to run, so the test looks
  // for the fixed part and takes an index of 0 or more as found.
  EXPECT_GE(LineIndex(console_, "Wavro.Platform.RequestHandlers.LoginRequestHandler is ready to be sent at: "), 0);
  EXPECT_GE(
      LineIndex(console_, "Wavro.Platform.RequestHandlers.OpenTransportRequestHandler is completed successfully at: "),
      0);
  auto response = WavroPlatformClient::LoginResponse();
  ASSERT_TRUE(response);
  EXPECT_GE(LineIndex(console_, "[LOGIN] Login succeeded. User id: " + response->slUserID), 0);
}

TEST_F(WavroPlatformClientTest, ALoginWithAnUnknownKeyFailsWithTheQuillmoorErrorLine) {
  // Subscribes before Login is called, since a failure raised earlier than the subscription would
  // not be recorded and the wait would run out. The test calls Initialize and Login itself to get
  // its own key into the request.
  Recorder<RequestStatus> failed(WavroPlatformClient::LoginFailedEvent());
  WavroPlatformClient::Initialize(EnvironmentMode::Live, false);
  WavroPlatformClient::Login(SlSetup::Request("not-a-key"));
  ASSERT_TRUE(failed.WaitForCount(1));

  // An entry is a tuple of the event's arguments even when there is one argument, hence the vector
  // of one-element tuples.
  EXPECT_EQ(failed.Entries(), (std::vector<std::tuple<RequestStatus>>{{RequestStatus::FailedInvalidData}}));
  EXPECT_GE(LineIndex(console_, "[LOGIN] Login Failed with QuillmoorError: ServiceError(Code: InvalidSDKAPIKey, Msg: "),
            0);
}

TEST_F(WavroPlatformClientTest, TokenBalanceRequestsAskForAndReportTheirOwnNftInQueueOrder) {
  LogIn();
  Recorder<const std::string&, const std::string&, RequestStatus> balances(
      WavroPlatformClient::TokenBalanceRequestResulted());

  // Both requests are queued before either result is awaited. The entries are compared in order,
  // so the result for nft 1 has to come first, and each has to carry the id and balance of its own
  // request.
  WavroPlatformClient::GetTokenBalances("0xwallet", "1");
  WavroPlatformClient::GetTokenBalances("0xwallet", "2");
  ASSERT_TRUE(balances.WaitForCount(2));

  EXPECT_EQ(balances.Entries(), (std::vector<BalanceEntry>{{"1", "1250", RequestStatus::SuccessCompleted},
                                                           {"2", "40", RequestStatus::SuccessCompleted}}));
  EXPECT_TRUE(console_.Has("Reading Token Balances Succeeded. JOQ balance:1250, nft id:1"));
}

TEST_F(WavroPlatformClientTest, AFailedTokenBalanceTryReportsItsOwnNftThenTheFailureAndIsSentAgainAfterTheBackOff) {
  LogIn();
  // Both events write to one journal, which shows their order relative to each other; two separate
  // recorders would lose it. The mutex is needed because the handlers can run while the test's
  // thread reads the journal in the wait below.
  std::mutex mutex;
  std::vector<std::string> journal;
  WavroPlatformClient::TokenBalanceRequestResulted().Subscribe(
      [&](const std::string& nft, const std::string& balance, RequestStatus status) {
        std::lock_guard lock(mutex);
        journal.push_back("balance " + nft + " '" + balance + "' " + engine::EnumName(status));
      });
  WavroPlatformClient::RequestFailedEvent().Subscribe([&](const std::shared_ptr<RequestHandler>& handler) {
    std::lock_guard lock(mutex);
    journal.push_back("failed " + handler->ToString());
  });
  Fault broken;
  broken.kind = Fault::Kind::HttpStatus;
  broken.call = "getTokenBalance";
  // The fault is used up by the first getTokenBalance call, so the second try gets the real
  // balance of 40.
  service_->Faults().Add(broken);

  WavroPlatformClient::GetTokenBalances("0xwallet", "2");
  // Three entries make up the whole story: the failed result with an empty balance, the failure
  // event for its handler, and the successful result of the second try.
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return journal.size() == 3;
  }));

  std::lock_guard lock(mutex);
  EXPECT_EQ(journal, (std::vector<std::string>{"balance 2 '' FailedUnknown",
                                               "failed Wavro.Platform.RequestHandlers.TokenBalanceRequestHandler",
                                               "balance 2 '40' SuccessCompleted"}));
  // One failed try leads to one back-off, and the first back-off is one second.
  EXPECT_EQ(pauses_.Backoffs(), (std::vector<std::chrono::seconds>{1s}));
  EXPECT_GE(LineIndex(console_, "TokenBalanceRequestHandler Failed with unknown error. Exception: "), 0);
}

TEST_F(WavroPlatformClientTest, ARejectedNftIsReportedOnceWithTheServiceErrorAndDropped) {
  LogIn();
  Recorder<const std::string&, std::int64_t, RequestStatus> windows(
      WavroPlatformClient::RewardingWindowRequestResulted());
  Fault rejected;
  // This fault is an error answered by the service itself, unlike the HTTP failure in the test
  // above. Code 3 is what the console line below shows as InvalidCredentials.
  rejected.call = "getRewardingWindow";
  rejected.code = 3;
  rejected.message = "unknown nft";
  service_->Faults().Add(rejected);

  // The request for nft 9 is queued first and so meets the fault; the two behind it are answered
  // from the table.
  WavroPlatformClient::GetRewardingWindow("9");
  WavroPlatformClient::GetRewardingWindow("2");
  WavroPlatformClient::GetRewardingWindow("1");
  ASSERT_TRUE(windows.WaitForCount(3));

  // Nft 9 and nft 2 both report 0, the first because it was rejected and the second because its
  // window is 0.
  EXPECT_EQ(windows.Entries(), (std::vector<WindowEntry>{{"9", 0, RequestStatus::FailedInvalidData},
                                                         {"2", 0, RequestStatus::SuccessCompleted},
                                                         {"1", 86400, RequestStatus::SuccessCompleted}}));
  EXPECT_TRUE(
      console_.Has("RewardingWindowRequestHandler Failed with quillmoor error: unknown nft - InvalidCredentials"));
  EXPECT_TRUE(console_.Has("RewardingWindowRequestHandler Succeeded. Remaining time:86400 for nft id:1"));
  // Three requests made three calls. Sending the rejected one again would have made it four.
  EXPECT_EQ(CallCount("getRewardingWindow"), 3);
}

TEST_F(WavroPlatformClientTest, TheLoginsBatchSizeHasNoEffect) {
  auto settings = Tables();
  // The setting has to be in place before StartService, which hands it to the service that answers
  // the login.
  settings.batchSize = 0;
  StartService(settings);
  LogIn();

  auto batches = WavroPlatformClient::TrackAnalyticsEvent(Events(25));

  std::vector<std::size_t> sizes;
  for (const auto& batch : batches) sizes.push_back(batch->AnalyticsEvents().size());
  // 25 events are cut into batches of at most 10, giving 10, 10 and 5, although the service's
  // setting says 0.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 10, 5}));
  // Waits until all 25 names are stored before counting calls, as the batches are still being sent
  // when TrackAnalyticsEvent returns.
  ASSERT_TRUE(WaitUntil([&] { return StoredNames().size() == 25; }));
  EXPECT_EQ(CallCount("trackEvents"), 3);
}

TEST_F(WavroPlatformClientTest, CloseDisposesTheServiceClientAndEndsTheLoops) {
  LogIn();
  WavroPlatformClient::Close();
  EXPECT_EQ(WavroPlatformClient::SLClient(), nullptr);
  EXPECT_TRUE(console_.Has("Client is disconnected"));
  // The loops may still be finishing when Close returns, so the test waits for both to stop before
  // it checks Initialized.
  ASSERT_TRUE(WaitUntil([&] { return !Client()->MainLoopRunning() && !Client()->QueueExecutionRunning(); }));
  EXPECT_FALSE(WavroPlatformClient::Initialized());
}

}  // namespace
