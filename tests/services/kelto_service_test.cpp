/*
 * Exercises the Kelto service in this process through real client connections: login, event
 * storage, personal data requests, scripted faults and session expiry. Each test gets a fresh
 * service on its own folder and a manual clock, and calls it through client_ or through further
 * clients. Outcomes are compared as text, "ok" or the full error, while the service's store and
 * request list show what really took effect. Faults are queued on the service before the call they
 * are meant for. A separate test reads the shipped settings and checks how bad configuration is
 * refused.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "services/kelto_service.h"
#include "tests/services/service_support.h"
#include "tests/support/test_world.h"

namespace {

using namespace backend::kelto;
using service_support::ClientOf;
using service_support::Describe;
using services::Fault;
using services::KeltoService;

constexpr const char* kDomain = "kelto.court.test";
constexpr const char* kKey = "test-kelto-key";

// Passed to Describe, which uses it to turn the service's declared error into text.
std::string Text(const KeltoError& error) { return ToString(error); }

// The values differ from what an unset field would hold, so a login answer that shows them must
// have taken them from here. Two keys are listed to prove that each one is accepted.
services::KeltoServiceSettings TestSettings() {
  services::KeltoServiceSettings settings;
  settings.apiKeys = {kKey, "second-key"};
  settings.batchSize = 25;
  settings.debugPanel = true;
  settings.serverTimeOffsetMs = -5000;
  auto config = services::KeltoConfigFromJson(engine::json::Parse(R"({
      "mlConfig": {
        "first": {"stdDevLevelDuration": 40, "Hardcore": {"intercept": -2.5, "H1_CompletedLevels": 0.5}},
        "second": {"stdDevLevelDuration": 10}
      }})")
                                                  .value());
  settings.config = config.value();
  return settings;
}

// An empty key leaves the field unset instead of sending an empty string, which is how the login
// test makes its "no key" case.
LoginRequest Request(const std::string& key) {
  LoginRequest request;
  if (!key.empty()) request.__set_apiKey(key);
  SessionProperties properties;
  properties.__set_os(OS::Android);
  request.__set_properties(properties);
  return request;
}

// An event with each field filled. The replay id is what tells events apart: sending the same id
// again stores nothing new, so tests that expect several events need different ids.
AnalyticsEvent Event(const std::string& name, const std::string& replayId) {
  AnalyticsEvent event;
  event.__set_name(name);
  event.__set_timestamp(1700000000123);
  event.__set_data(TextMap{{"level", "2"}, {"case", "theft"}});
  event.__set_replay_id(replayId);
  event.__set_gameSessionID(77);
  event.__set_isOffline(false);
  return event;
}

class KeltoServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KeltoService::Options options;
    options.dataDir = dir_.path();
    options.domain = kDomain;
    options.settings = TestSettings();
    options.clock = clock_;
    auto service = KeltoService::Start(options);
    ASSERT_TRUE(service.ok()) << service.error();
    service_ = std::move(*service);
    client_ = Client();
  }

  // Makes a separate client on each call. Tests need one of their own for a different time limit,
  // for the sandbox host, or for a call that blocks while client_ goes on working.
  std::unique_ptr<Kelto::Client> Client(int connectTimeoutMs = 30000, bool sandbox = false) {
    return ClientOf<Kelto::Client>(*service_, sandbox ? SandboxEndpoint(kDomain) : LiveEndpoint(kDomain),
                                   connectTimeoutMs);
  }

  // ASSERT cannot be used in a function that returns a value, so a failed login is recorded with
  // EXPECT and an empty response comes back. The test then goes on with an empty session id.
  LoginResponse LogIn() {
    auto outcome = client_->login(Request(kKey));
    EXPECT_TRUE(outcome.ok()) << Describe(outcome, Text);
    return outcome.ok() ? outcome.value() : LoginResponse{};
  }

  // Declared first and therefore destroyed last, after the client and the service that keeps its
  // files there.
  testing_support::TempDir dir_;
  // The clock the service stamps its answers with.
  std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
  std::unique_ptr<KeltoService> service_;
  std::unique_ptr<Kelto::Client> client_;
};

TEST_F(KeltoServiceTest, ANewUserGetsASessionTokensAndTheRemoteConfiguration) {
  // The manual clock stands still unless it is moved, so the server time can be compared exactly:
  // now plus the offset of -5000.
  auto now = engine::ToUnixMilliseconds(clock_->UtcNow());
  auto response = LogIn();

  EXPECT_FALSE(response.sessionID.empty());
  EXPECT_TRUE(response.newUser);
  EXPECT_FALSE(response.plixUserID.empty());
  EXPECT_FALSE(response.authToken.empty());
  EXPECT_FALSE(response.deviceToken.empty());
  EXPECT_EQ(response.batchSize, 25);
  EXPECT_TRUE(response.debugPanel);
  EXPECT_EQ(response.serverTime, now - 5000) << "the service's clock, 5 s behind";
  ASSERT_EQ(response.config.mlConfig.size(), 2u);
  EXPECT_EQ(response.config.mlConfig.front().first, "first");
  EXPECT_EQ(response.config.mlConfig.front().second.Hardcore.H1_CompletedLevels, 0.5);
  // The test configuration has no such section, and the answer must leave it unset instead of
  // sending an empty one.
  EXPECT_FALSE(response.config.__isset.advertisementConfig);
}

TEST_F(KeltoServiceTest, LoginChecksTheKeyAndTheCredentials) {
  auto first = LogIn();
  // Leaves an empty credential out of the request, so that "" stands for a missing one.
  auto withCredentials = [&](std::string user, std::string auth, std::string device, std::string key = kKey) {
    auto request = Request(key);
    if (!user.empty()) request.__set_plixUserID(user);
    if (!auth.empty()) request.__set_authToken(auth);
    if (!device.empty()) request.__set_deviceToken(device);
    return request;
  };
  struct Case {
    const char* name;
    LoginRequest request;
    std::string expected;
  };
  std::vector<Case> cases = {
      {"no key", Request(""), "KeltoError(Code: InvalidSDKAPIKey, Msg: The SDK API key is not valid)"},
      {"an unknown key", Request("guess"), "KeltoError(Code: InvalidSDKAPIKey, Msg: The SDK API key is not valid)"},
      {"the user's credentials", withCredentials(first.plixUserID, first.authToken, first.deviceToken), "ok"},
      {"the other key works too", withCredentials(first.plixUserID, first.authToken, first.deviceToken, "second-key"),
       "ok"},
      {"a wrong auth token", withCredentials(first.plixUserID, "wrong", first.deviceToken),
       "KeltoError(Code: InvalidCredentials, Msg: The credentials are not valid)"},
      {"a device token missing", withCredentials(first.plixUserID, first.authToken, ""),
       "KeltoError(Code: InvalidCredentials, Msg: The credentials are not valid)"},
      {"an unknown user", withCredentials("someone", first.authToken, first.deviceToken),
       "KeltoError(Code: InvalidCredentials, Msg: The credentials are not valid)"},
  };
  // Wrong, missing and unknown credentials end in the same error text, so the answer does not tell
  // which part failed.
  for (const auto& c : cases) EXPECT_EQ(Describe(client_->login(c.request), Text), c.expected) << c.name;

  auto again = client_->login(withCredentials(first.plixUserID, first.authToken, first.deviceToken));
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(again.value().newUser);
  EXPECT_EQ(again.value().plixUserID, first.plixUserID);
  // A returning user keeps the token it has: the service issues none again, while the session id
  // is new with each login.
  EXPECT_FALSE(again.value().__isset.authToken);
  EXPECT_NE(again.value().sessionID, first.sessionID);
}

TEST_F(KeltoServiceTest, AcceptedEventsAreStoredOnceEachInSqlite) {
  auto session = LogIn().sessionID;
  std::vector<AnalyticsEvent> batch = {Event("Level_Start", "r-1"), Event("Level_Complete", "r-2")};
  // Has nothing but its id, to show that unset fields are stored as absent and not as empty text
  // or false.
  AnalyticsEvent sparse;
  sparse.__set_replay_id("r-3");
  batch.push_back(sparse);

  auto sent = client_->trackEvents(session, batch);
  ASSERT_TRUE(sent.ok()) << Describe(sent, Text);
  EXPECT_TRUE(sent.value());
  // A batch resent after a lost answer stores nothing twice.
  EXPECT_TRUE(client_->trackEvents(session, batch).ok());
  EXPECT_EQ(Describe(client_->trackEvents("not-a-session", batch), Text),
            "KeltoError(Code: InvalidSession, Msg: The session is not valid)");

  // A second store opened on the same file, while the service still runs, shows that the events
  // have reached the file and are not just held in memory.
  auto reopened = services::ServiceStore::Open(service_->Store().file());
  ASSERT_TRUE(reopened.ok());
  auto events = (*reopened)->Events();
  // Nine events were sent in three calls, and three are stored: the resent batch repeats known
  // ids, and the call with an unknown session stores nothing.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].name, "Level_Start");
  EXPECT_EQ(events[0].timestamp, 1700000000123);
  EXPECT_EQ(events[0].data, (std::vector<std::pair<std::string, std::string>>{{"level", "2"}, {"case", "theft"}}));
  EXPECT_EQ(events[0].gameSessionId, 77);
  EXPECT_EQ(events[0].isOffline, false);
  EXPECT_EQ(events[1].replayId, "r-2");
  EXPECT_FALSE(events[2].name.has_value());
  EXPECT_FALSE(events[2].isOffline.has_value());
}

TEST_F(KeltoServiceTest, ConsentAndPersonalDataRequests) {
  auto consent = client_->isConsentNeeded();
  ASSERT_TRUE(consent.ok());
  EXPECT_TRUE(consent.value());

  auto session = LogIn().sessionID;
  ASSERT_TRUE(client_->trackEvents(session, {Event("Level_Start", "r-1")}).ok());
  DataAccessInput contact;
  contact.__set_email("player@example.test");
  // An empty phone next to a filled email still makes a valid request, so one usable contact is
  // enough.
  contact.__set_phone("");
  DataAccessInput none;

  auto download = client_->dataDownloadRequest(session, contact);
  ASSERT_TRUE(download.ok());
  EXPECT_TRUE(download.value().ok);
  auto refused = client_->dataDownloadRequest(session, none);
  ASSERT_TRUE(refused.ok());
  // A request without a contact is not an error of the call. The call succeeds and its answer says
  // no.
  EXPECT_FALSE(refused.value().ok);
  auto removal = client_->dataRemovalRequest(session, contact);
  ASSERT_TRUE(removal.ok());
  EXPECT_TRUE(removal.value().ok);
  EXPECT_EQ(Describe(client_->dataRemovalRequest("expired", contact), Text),
            "KeltoError(Code: InvalidSession, Msg: The session is not valid)");

  auto requests = service_->Store().DataRequests();
  // Four requests were made, but neither the one without a contact nor the one with a bad session
  // is recorded.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].kind, "download");
  EXPECT_EQ(requests[1].kind, "removal");
  EXPECT_EQ(requests[1].email, "player@example.test");
  // The removal request has also deleted the event tracked at the start of the test.
  EXPECT_TRUE(service_->Store().Events().empty());
}

TEST_F(KeltoServiceTest, BothHostsAnswer) {
  auto sandbox = Client(30000, true);
  EXPECT_TRUE(sandbox->isConsentNeeded().ok());
  EXPECT_TRUE(client_->isConsentNeeded().ok());
  auto requests = service_->Requests();
  // Requests are listed in the order they arrived, with the host name the client asked for,
  // although one service answers both.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].host, "sandbox-kelto.court.test");
  EXPECT_EQ(requests[1].host, "kelto.court.test");
}

TEST_F(KeltoServiceTest, ScriptedFaultsEndAsErrorsOfTheCallAndTheNextCallIsClean) {
  auto fault = [](Fault::Kind kind) {
    Fault f;
    f.kind = kind;
    return f;
  };
  Fault banned = fault(Fault::Kind::DeclaredError);
  banned.code = ErrorCode::ZebedeeUserBanned;
  Fault teapot = fault(Fault::Kind::HttpStatus);
  teapot.httpStatus = 418;
  // Pairs a scripted fault with the text the caller must see.
  struct Case {
    Fault fault;
    std::string expected;  // the whole text, or its beginning when it ends in "..."
  };
  // A wrong sequence id and unknown extra fields end as "ok", since the client accepts such
  // replies. Status 418 is reported with an empty reason, where 500 carries its usual phrase.
  std::vector<Case> cases = {
      {banned, "KeltoError(Code: ZebedeeUserBanned, Msg: scripted failure)"},
      {fault(Fault::Kind::ExceptionReply), "TApplicationException(InternalError): scripted failure"},
      {fault(Fault::Kind::NoResult), "TApplicationException(MissingResult): isConsentNeeded failed: unknown result"},
      {fault(Fault::Kind::WrongSequenceId), "ok"},
      {fault(Fault::Kind::ExtraFields), "ok"},
      {fault(Fault::Kind::HttpStatus),
       "TTransportException(Unknown): Couldn't connect to server: HttpRequestException: Response status code does not "
       "indicate success: 500 (Internal Server Error)."},
      {teapot,
       "TTransportException(Unknown): Couldn't connect to server: HttpRequestException: Response status code "
       "does not indicate success: 418 ()."},
      {fault(Fault::Kind::DropConnection), "TTransportException(Unknown): Couldn't connect to server: ..."},
      {fault(Fault::Kind::TruncatedBody), "TTransportException(EndOfFile): No more data to read."},
      {fault(Fault::Kind::BrokenBody), "TTransportException(Unknown): IOException: ..."},
  };
  for (const auto& c : cases) {
    // A fresh connection each time: a connection the client reuses and finds dropped is tried again once
    // on a new one, which would take the answer after the fault.
    auto client = Client();
    service_->Faults().Add(c.fault);
    auto got = Describe(client->isConsentNeeded(), Text);
    if (c.expected.ends_with("...")) {
      // Cuts off the three dots and compares the beginning alone.
      EXPECT_TRUE(got.starts_with(c.expected.substr(0, c.expected.size() - 3))) << got;
    } else {
      EXPECT_EQ(got, c.expected);
    }
    // The same client is used again, so this also shows that a fault is used up by one call and
    // leaves the client usable.
    EXPECT_EQ(Describe(client->isConsentNeeded(), Text), "ok") << "after " << c.expected;
  }
  EXPECT_TRUE(service_->Faults().Empty());
}

TEST_F(KeltoServiceTest, FaultsCanAimAtOneCall) {
  Fault fault;
  fault.kind = Fault::Kind::DeclaredError;
  fault.call = "login";
  fault.code = ErrorCode::UnknownError;
  // The fault is queued twice and bound to "login". The consent call passes without using it up,
  // the next two logins fail, and the third succeeds.
  service_->Faults().Add(fault, 2);
  EXPECT_TRUE(client_->isConsentNeeded().ok());
  EXPECT_EQ(Describe(client_->login(Request(kKey)), Text), "KeltoError(Code: UnknownError, Msg: scripted failure)");
  EXPECT_FALSE(client_->login(Request(kKey)).ok());
  EXPECT_TRUE(client_->login(Request(kKey)).ok());
}

TEST_F(KeltoServiceTest, ASlowAnswerPastTheTimeOut) {
  Fault slow;
  slow.kind = Fault::Kind::Slow;
  service_->Faults().Add(slow);
  auto impatient = Client(300);
  auto got = Describe(impatient->isConsentNeeded(), Text);
  // On a loaded machine the call can time out before it reaches the service; the fault must then not
  // fall on the next call.
  service_->Faults().Clear();
  // Lets go of an answer that may still be held back, which nobody is waiting for any more.
  service_->ReleaseSlowAnswers();
  EXPECT_TRUE(got.starts_with("TTransportException(Unknown): The HTTP exchange did not complete within 300 ms")) << got;
  EXPECT_TRUE(client_->isConsentNeeded().ok());
}

TEST_F(KeltoServiceTest, EveryCallOfALateNameTakesEffectAtOnceAndAnswersOnceLetGo) {
  using namespace std::chrono_literals;
  // The delay of a minute is never meant to run out: each round ends it by releasing the answers.
  // Login is not a late call, so it still answers at once.
  service_->Faults().LateAnswers("trackEvents", 60000ms);
  auto session = LogIn().sessionID;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    AnalyticsEvent event;
    event.__set_name("Late");
    // A repeated id would be dropped as a duplicate and the event count would stay at 1 in the
    // second round.
    event.__set_replay_id("late-" + std::to_string(round));
    auto late = Client();
    // The call blocks until its answer is released, so it runs on another thread and with its own
    // client.
    auto answer = std::async(std::launch::async, [&] { return late->trackEvents(session, {event}).ok(); });
    while (service_->SlowAnswersWaiting() == 0) std::this_thread::yield();
    // The count equals the round because events add up: the first round stores one and the second
    // makes it two, each before its answer has been sent.
    EXPECT_EQ(service_->Store().Events().size(), static_cast<std::size_t>(round)) << "stored before the answer";
    EXPECT_TRUE(client_->isConsentNeeded().ok()) << "other calls answer at once";
    service_->ReleaseSlowAnswers();
    EXPECT_TRUE(answer.get());
  }
}

TEST_F(KeltoServiceTest, SessionsExpireAfterTheScriptedNumberOfCalls) {
  // The login itself does not count. Two calls pass, and the third ends the session.
  service_->Faults().ExpireSessionsAfter(2);
  auto session = LogIn().sessionID;
  EXPECT_TRUE(client_->trackEvents(session, {}).ok());
  EXPECT_TRUE(client_->dataDownloadRequest(session, {}).ok());
  EXPECT_EQ(Describe(client_->trackEvents(session, {}), Text),
            "KeltoError(Code: InvalidSession, Msg: The session has expired)");
  // The expiry is reported once. After that the service no longer knows the session, so the same
  // id is merely not valid.
  EXPECT_EQ(Describe(client_->trackEvents(session, {}), Text),
            "KeltoError(Code: InvalidSession, Msg: The session is not valid)");
  auto renewed = LogIn().sessionID;
  // The new session has a count of its own and is not affected by the calls of the old one.
  EXPECT_TRUE(client_->trackEvents(renewed, {}).ok());
}

TEST(KeltoServiceSettings, TheAssetAndItsConfiguration) {
  // Reads the settings the service ships with instead of TestSettings, so a broken asset fails
  // here.
  auto settings = services::KeltoServiceSettings::Load();
  ASSERT_TRUE(settings.ok()) << settings.error();
  EXPECT_FALSE(settings->apiKeys.empty());
  ASSERT_TRUE(settings->config.__isset.mlConfig);
  EXPECT_TRUE(settings->config.mlConfig.front().second.__isset.AdTolerator);

  struct Case {
    const char* json;
    std::string error;
  };
  // One case each for an unknown field, a value of the wrong type and a section that is not an
  // object. The error names the full path from "Config" down to the offending entry.
  for (const auto& c : std::vector<Case>{
           {R"({"mlConfig": {"a": {"Hardcore": {"NoSuchFeature": 1}}}})",
            "Config.mlConfig.a.Hardcore.NoSuchFeature is not a field of the configuration"},
           {R"({"mlConfig": {"a": {"stdDevLevelDuration": "long"}}})",
            "Config.mlConfig.a.stdDevLevelDuration must be a whole number"},
           {R"({"advertisementConfig": []})", "Config.advertisementConfig is not an object"},
       }) {
    // The text itself is valid JSON in each case, so value() holds and the refusal comes from
    // reading the configuration.
    auto config = services::KeltoConfigFromJson(engine::json::Parse(c.json).value());
    ASSERT_FALSE(config.ok()) << c.json;
    EXPECT_EQ(config.error(), c.error);
  }
}

}  // namespace
