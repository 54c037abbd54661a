/*
 * Checks the Kelto client's choice of host, its initialisation, its consent and data requests, and
 * what it writes to the console. These requests go through the main queue, which needs an
 * initialised client but no login and sends a request once, without a retry. Each outcome shows in
 * several places that the tests compare: an event for that kind of request, the general succeeded
 * or failed event, the console lines and the calls the service received.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "backend/kelto/kelto_request_handlers.h"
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

std::vector<std::string> Hosts(const services::LocalService& service) {
  std::vector<std::string> hosts;
  for (const auto& request : service.Requests()) hosts.push_back(request.host);
  return hosts;
}

TEST_F(KeltoClientTest, EachEnvironmentPostsToItsOwnHost) {
  struct Case {
    EnvironmentMode env;
    std::string host;
  };
  for (const auto& [env, host] :
       {Case{EnvironmentMode::Live, "kelto.court.test"}, Case{EnvironmentMode::Sandbox, "sandbox-kelto.court.test"}}) {
    // A restart for each environment gives a new client and a service with no requests yet, so the
    // list of hosts holds just the one login call.
    StartService({});
    LogIn(env);
    EXPECT_EQ(Hosts(*service_), (std::vector<std::string>{host}));
    EXPECT_EQ(DereRazureduClient::Endpoint(env), "https://" + host + "/rpc");
  }
}

TEST_F(KeltoClientTest, ASecondInitializeOnceTheTransportIsOpenChangesNothing) {
  LogIn();
  auto serviceClient = DereRazureduClient::KeltoClient();

  // Both arguments differ from those LogIn used, Live and false, so a second initialisation that
  // took effect would show in the debug mode or in a replaced service client.
  DereRazureduClient::Initialize(EnvironmentMode::Sandbox, true);

  EXPECT_FALSE(Client()->DebugMode());
  EXPECT_EQ(DereRazureduClient::KeltoClient(), serviceClient);
}

TEST_F(KeltoClientTest, TwoConsentRequestsInARowQueueOneWhichReportsTheAnswerBeforeTheRequestEvent) {
  services::KeltoServiceSettings settings;
  settings.consentNeeded = true;
  StartService(settings);
  std::mutex mutex;
  std::vector<std::string> journal;
  DereRazureduClient::ConsentApplicabilityReceivedEvent().Subscribe([&](RequestStatus status, bool response) {
    std::lock_guard lock(mutex);
    journal.push_back(engine::EnumName(status) + " " + std::string(engine::invariant::ToString(response)));
  });
  DereRazureduClient::RequestSucceededEvent().Subscribe([&](const std::shared_ptr<RequestHandler>& handler) {
    std::lock_guard lock(mutex);
    journal.push_back(handler->ToString());
  });

  // Asked for before Initialize, so nothing is sent yet and the second request is sure to find the
  // first still queued. Initialising afterwards lets the single request go out.
  DereRazureduClient::RequestConsentApplicability();
  DereRazureduClient::RequestConsentApplicability();
  EXPECT_EQ(Client()->MainRequestQueue().Count(), 1u);
  DereRazureduClient::Initialize(EnvironmentMode::Live, false);
  ASSERT_TRUE(WaitUntil([&] {
    std::lock_guard lock(mutex);
    return journal.size() == 2;
  }));

  std::lock_guard lock(mutex);
  EXPECT_EQ(journal,
            (std::vector<std::string>{"SuccessCompleted True",
                                      "Plix.Platform.Core.RequestHandlers.ConsentApplicabilityRequestHandler"}));
  EXPECT_TRUE(console_.Has("Sending consent applicability request."));
  EXPECT_TRUE(console_.Has("Consent applicability request succeeded."));
  EXPECT_EQ(CallCount("isConsentNeeded"), 1);
}

TEST_F(KeltoClientTest, AConsentAnswerSlowerThanItsLimitIsReportedAsAnUnknownFailure) {
  // The general time-out stays at 30 seconds and only the consent limit drops to 200 ms, so it is
  // the consent limit that ends the held call.
  StartService({}, 30000ms, 200ms);
  Fault slow;
  slow.kind = Fault::Kind::Slow;
  slow.call = "isConsentNeeded";
  service_->Faults().Add(slow);
  Recorder<RequestStatus, bool> received(DereRazureduClient::ConsentApplicabilityReceivedEvent());
  RequestRecorder failed(DereRazureduClient::RequestFailedEvent());

  DereRazureduClient::Initialize(EnvironmentMode::Live, false);
  DereRazureduClient::RequestConsentApplicability();
  ASSERT_TRUE(failed.WaitForCount(1));

  const std::string consent = "Plix.Platform.Core.RequestHandlers.ConsentApplicabilityRequestHandler";
  int timedOut = LineIndex(console_, consent + " is timed out at: ");
  ASSERT_GE(timedOut, 0);
  // The search starts at the time-out line, which does not contain this text itself, so a hit must
  // come later: the time-out is logged first and the failure follows from it.
  EXPECT_GT(LineIndex(console_, consent + " is failed for unknown reason at: ", timedOut), timedOut);
  EXPECT_GE(LineIndex(console_, "Consent applicability request failed. Exception: "), 0);
  EXPECT_EQ(received.Entries(), (std::vector<std::tuple<RequestStatus, bool>>{{RequestStatus::FailedUnknown, false}}));
  EXPECT_EQ(std::get<0>(failed.Entries()[0])->Status(), RequestStatus::FailedUnknown);
  // Sent once: a main-queue request is not retried. On a loaded machine the time-out can fall before
  // the call has even reached the service, so it is seen there at most once.
  ASSERT_TRUE(WaitUntil([&] { return Client()->MainRequestQueue().Count() == 0; }));
  int sent = LineIndex(console_, consent + " is waiting for answer at: ");
  ASSERT_GE(sent, 0);
  EXPECT_EQ(LineIndex(console_, consent + " is waiting for answer at: ", sent + 1), -1);
  EXPECT_LE(CallCount("isConsentNeeded"), 1);
}

TEST_F(KeltoClientTest, DataRequestsAreEachSentOnceAndReportTheirOutcome) {
  struct Case {
    const char* name;
    bool logIn;
    std::string email;
    std::optional<std::int32_t> errorCode;
    RequestStatus status;
    bool ok;
  };
  // Without an email or a phone number the service answers normally but says no, which the client
  // reports as FailedUnknown. Error code 2 is the scripted expired session. Before any login the
  // request is still sent and counted as one call, and it is the answer that turns it into
  // FailedSessionExpired.
  const Case cases[] = {
      {"accepted", true, "player@example.com", std::nullopt, RequestStatus::SuccessCompleted, true},
      {"no contact: the answer says no", true, "", std::nullopt, RequestStatus::FailedUnknown, false},
      {"expired session", true, "player@example.com", 2, RequestStatus::FailedSessionExpired, false},
      {"before any login", false, "player@example.com", std::nullopt, RequestStatus::FailedSessionExpired, false},
  };
  for (bool removal : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(removal ? "removal, " : "download, ") + c.name);
      StartService({});
      if (c.logIn) {
        LogIn();
      } else {
        DereRazureduClient::Initialize(EnvironmentMode::Live, false);
      }
      auto call = removal ? "dataRemovalRequest" : "dataDownloadRequest";
      if (c.errorCode) {
        Fault fault;
        fault.call = call;
        fault.code = *c.errorCode;
        service_->Faults().Add(fault);
      }
      Recorder<bool> completed(removal ? DereRazureduClient::DataRemovalRequestCompleted()
                                       : DereRazureduClient::DataDownloadRequestCompleted());
      // Subscribed after LogIn, which waits for the main queue to empty, so nothing the login
      // raises can enter the counts that must add up to exactly 1 below.
      RequestRecorder succeeded(DereRazureduClient::RequestSucceededEvent());
      RequestRecorder failed(DereRazureduClient::RequestFailedEvent());

      if (removal) {
        DereRazureduClient::RequestDataRemoval(c.email, "");
      } else {
        DereRazureduClient::RequestDataDownload(c.email, "");
      }
      ASSERT_TRUE(WaitUntil([&] { return succeeded.Count() + failed.Count() == 1; }));

      // Read without a wait of its own, so the completion event has to be raised before the
      // general request event that ended the wait above.
      EXPECT_EQ(completed.Entries(), (std::vector<std::tuple<bool>>{{c.ok}}));
      auto handler = std::get<0>((c.ok ? succeeded : failed).Entries()[0]);
      EXPECT_EQ(handler->Status(), c.status);
      EXPECT_EQ(CallCount(call), 1);
      EXPECT_TRUE(console_.Has(removal ? "Sending data removal request." : "Sending data download request."));
      if (c.errorCode) {
        EXPECT_TRUE(console_.Has(std::string(removal ? "Data removal" : "Data download") +
                                 " request failed with InvalidSession - scripted failure."));
      }
    }
  }
}

TEST_F(KeltoClientTest, EveryDataRequestIsQueuedWithItsOwnContact) {
  LogIn();
  Recorder<bool> completed(DereRazureduClient::DataDownloadRequestCompleted());
  // Unlike consent requests, two in a row are both queued, since merging them would lose one
  // contact. The service must receive them in the order they were asked for.
  DereRazureduClient::RequestDataDownload("first@example.com", "+100");
  DereRazureduClient::RequestDataDownload("second@example.com", "+200");
  ASSERT_TRUE(completed.WaitForCount(2));

  auto requests = service_->Store().DataRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].email, "first@example.com");
  EXPECT_EQ(requests[0].phone, "+100");
  EXPECT_EQ(requests[1].email, "second@example.com");
}

TEST_F(KeltoClientTest, NoConsoleLineCarriesACredentialTheSessionOrAnEventValue) {
  LogIn();
  Recorder<const std::shared_ptr<RequestHandler>&> succeeded(DereRazureduClient::RequestSucceededEvent());
  auto events = Events(2);
  events[1].__set_data(backend::kelto::TextMap{{"advertisingId", "0f0e0d0c-aaaa-bbbb"}});
  DereRazureduClient::TrackAnalyticsEvent(events);
  DereRazureduClient::RequestDataDownload("player@example.com", "+123456");
  // Two successes are expected: one for the batch that holds both events and one for the data
  // request. By then their console lines can be searched.
  ASSERT_TRUE(succeeded.WaitForCount(2));
  auto response = DereRazureduClient::LoginResponse();
  ASSERT_TRUE(response);

  EXPECT_GE(LineIndex(console_, "[LOGIN] Login succeeded. User id: " + response->plixUserID + ", new user: True"), 0);
  for (const std::string& secret :
       {response->sessionID, response->authToken, response->deviceToken, std::string(KeltoSetup::kKey),
        std::string("0f0e0d0c-aaaa-bbbb"), std::string("player@example.com"), std::string("+123456")}) {
    // An empty string is found in any line, so a field the login left empty would fail on every
    // line below; this stops at the real cause.
    ASSERT_FALSE(secret.empty());
    for (const auto& line : console_.Lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
}

}  // namespace
