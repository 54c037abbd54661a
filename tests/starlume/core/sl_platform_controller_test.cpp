/*
 * Runs the platform login against a test service, from opening the transport to storing the
 * answer, and checks requests, stored values and log lines. Init opens the transport, its
 * completion leads to reading the application record, and a login is queued on the dispatcher with
 * a delay set by the attempt count. Answers arrive on the client's own thread and come back
 * through that dispatcher, so the tests must keep stepping frames while they wait. The other cases
 * cover a later run with stored tokens, refused logins, a failed transport and an unusable
 * application record.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/device.h"
#include "engine/invariant.h"
#include "engine/prefs.h"
#include "services/faults.h"
#include "starlume_sdk/core/sl_platform_controller.h"
#include "starlume_sdk/core/user_login_data.h"
#include "tests/backend/wire_support.h"
#include "tests/services/service_support.h"
#include "tests/starlume/core/starlume_fixture.h"

namespace starlume_test {
namespace {

using backend::sl::WavroPlatformClient;
using starlume::core::SLPlatformController;
using starlume::core::UserLoginData;

class LoginTest : public StarlumeLoginTest {
 protected:
  // Logins are queued on the dispatcher, so without one no step would ever send them.
  LoginTest() { AddDispatcher(); }

  // Every log and console line holds none of the secrets the login handles.
  void ExpectNoSecretIn(const std::vector<std::string>& lines) {
    // Gathered at the moment of the check, so lines written before the login are also searched for
    // the tokens it issued later.
    std::vector<std::string> secrets{kApiKey, kDeveloperKey, kAdvertisingId};
    for (const auto& value : {UserLoginData::AuthToken(), UserLoginData::DeviceToken()}) {
      // An empty text is found at position 0 of any line, so an empty token would make every line
      // look like a leak.
      if (value && !value->empty()) secrets.push_back(*value);
    }
    if (auto response = WavroPlatformClient::LoginResponse()) secrets.push_back(response->sessionID);
    for (const auto& line : lines) {
      for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
  }
  // Covers both outputs: the engine log and whatever went to the captured console.
  void ExpectNoSecretLogged() {
    std::vector<std::string> lines;
    for (const auto& line : tw.log().lines()) lines.push_back(line.text);
    ExpectNoSecretIn(lines);
    ExpectNoSecretIn(console.Lines());
  }

  wire_support::ConsoleCapture console;
};

TEST_F(LoginTest, AFirstRunSendsTheApiKeyAndSessionPropertiesThenStoresTheThreeValues) {
  // A default thread id matches no running thread, so the comparison below also fails if the event
  // is never raised.
  std::thread::id raisedOn;
  SLPlatformController::WavroPlatformLoggedIn().Subscribe([&] { raisedOn = std::this_thread::get_id(); });
  LogIn();

  auto requests = LoginRequests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& request = requests[0];
  EXPECT_EQ(request.apiKey, kApiKey);
  // The __isset flags tell a field that was not sent from one sent empty. On a first run nothing
  // is stored, so the three must be absent altogether.
  EXPECT_FALSE(request.__isset.authToken);
  EXPECT_FALSE(request.__isset.deviceToken);
  EXPECT_FALSE(request.__isset.slUserID);
  ASSERT_TRUE(request.__isset.properties);
  const auto& properties = request.properties;
  EXPECT_EQ(properties.sdkVersion, "0.1.2");
  EXPECT_EQ(properties.build, 127);
  // The request carries the time as a number and the preferences hold it as text, so it is turned
  // into text for the comparison.
  EXPECT_EQ(engine::invariant::ToString(properties.installTime), engine::Prefs::GetString("sl_install_time"));
  EXPECT_EQ(properties.idfa, kAdvertisingId);
  EXPECT_EQ(properties.deviceModel, engine::SystemInfo::deviceModel());
  EXPECT_EQ(properties.osVersion, engine::SystemInfo::operatingSystem());
  EXPECT_EQ(properties.bundleID, engine::Application::identifier());
  EXPECT_EQ(properties.appVersion, engine::Application::version());
  EXPECT_EQ(properties.os, backend::sl::OS::Android);

  auto response = WavroPlatformClient::LoginResponse();
  ASSERT_NE(response, nullptr);
  ASSERT_FALSE(response->authToken.empty());
  EXPECT_EQ(UserLoginData::AuthToken(), response->authToken);
  EXPECT_EQ(UserLoginData::DeviceToken(), response->deviceToken);
  EXPECT_EQ(UserLoginData::SlUserId(), response->slUserID);
  EXPECT_TRUE(SLPlatformController::LoggedIn());
  EXPECT_EQ(raisedOn, std::this_thread::get_id()) << "announced on the main thread";

  // Collects the position of each line in the log. A negative position means that the line is
  // missing, and ascending positions show that the steps ran in the listed order.
  std::vector<int> order;
  for (const char* line : {"[StarlumeSDK] Initializing Wavro Platform", "[StarlumeSDK] Transport status:True",
                           "[StarlumeSDK]|[StarlumeSelfQA] app name:Court Test",
                           "[StarlumeSDK] Platform app id:com.courtroom.test app name:Court Test",
                           "[StarlumeSDK] Trying To Login", "[StarlumeSDK] Login Successful. Server Time: "}) {
    order.push_back(tw.log().IndexOf(line));
    EXPECT_GE(order.back(), 0) << line;
  }
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  ExpectNoSecretLogged();
}

TEST_F(LoginTest, ALaterRunSendsTheStoredTokensAndKeepsThoseTheAnswerLeavesEmpty) {
  LogIn();
  auto authToken = UserLoginData::AuthToken();
  auto deviceToken = UserLoginData::DeviceToken();
  auto userId = UserLoginData::SlUserId();

  // The request list spans both runs, so the later login is the entry at index 1.
  NewProcess();
  LogIn();
  auto requests = LoginRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].authToken, authToken);
  EXPECT_EQ(requests[1].deviceToken, deviceToken);
  EXPECT_EQ(requests[1].slUserID, userId);
  // The service knows the user: it answers without tokens, so the stored ones stay.
  ASSERT_TRUE(WavroPlatformClient::LoginResponse()->deviceToken.empty());
  EXPECT_EQ(UserLoginData::AuthToken(), authToken);
  EXPECT_EQ(UserLoginData::DeviceToken(), deviceToken);
  EXPECT_EQ(UserLoginData::SlUserId(), userId);
  ExpectNoSecretLogged();
}

TEST_F(LoginTest, SevenFailedLoginsInARowWaitOneToSixtyFourSecondsThenOneAgain) {
  services::Fault refused;
  refused.call = "login";
  // The fault covers the first seven login calls; the eighth gets through.
  service->Faults().Add(refused, 7);
  SLPlatformController::Init();
  std::vector<double> delays;
  for (int attempt = 0; attempt < 8; ++attempt) {
    // The client's answer arrives on its own thread, which hands the next login to the dispatcher.
    ASSERT_TRUE(wire_support::WaitUntil([] { return MainThreadDispatcher::Arrived() > 0; })) << attempt;
    // This frame only takes the queued login in, so the delay is measured from its end. Quarter
    // seconds add up exactly in binary, which allows the plain comparison of doubles below.
    tw.StepWith(0.25);
    double takenIn = tw.world().time().unscaledTime;
    int tries = tw.log().Count("Trying To Login");
    // At most 400 * 0.25 = 100 seconds, enough for the longest delay of 64 and still an end if no
    // login follows.
    for (int frame = 0; frame < 400 && tw.log().Count("Trying To Login") == tries; ++frame) tw.StepWith(0.25);
    delays.push_back(tw.world().time().unscaledTime - takenIn);
  }
  // The first login already waits one second at count 0. Failures one to six raise the count and
  // double the delay up to 64; the seventh takes the count back to 0, so the eighth login waits
  // one second.
  EXPECT_EQ(delays, (std::vector<double>{1, 2, 4, 8, 16, 32, 64, 1}));
  ASSERT_TRUE(StepUntil([&] { return loggedIn == 1; }));
  EXPECT_EQ(tw.log().Count("[StarlumeSDK] Login Failed"), 7);
  EXPECT_EQ(SLPlatformController::LoginAttempts(), 0) << "the count wrapped, and a login does not reset it";
  EXPECT_EQ(LoginRequests().size(), 8u);
}

TEST_F(LoginTest, TheLoginAttemptsWrapAboveSixAndSetTheDelay) {
  struct Case {
    int set;
    int stored;
    float delay;
  };
  // The delay is two to the power of the stored count, so 5 gives 32. Anything above six becomes 0
  // and is not reduced modulo seven: 40 would leave 5 that way, but 0 is stored.
  for (auto c : {Case{0, 0, 1}, Case{1, 1, 2}, Case{5, 5, 32}, Case{6, 6, 64}, Case{7, 0, 1}, Case{40, 0, 1}}) {
    SLPlatformController::LoginAttempts(c.set);
    EXPECT_EQ(SLPlatformController::LoginAttempts(), c.stored) << c.set;
    EXPECT_EQ(SLPlatformController::LoginDelayTimer(), c.delay) << c.set;
  }
}

TEST_F(LoginTest, AFailedTransportOpeningOpensItAgainAtOnce) {
  // Init is bypassed here: the client is set up directly and the failed opening is reported by
  // hand, so that the reopening alone leads to the login.
  WavroPlatformClient::Initialize(backend::sl::EnvironmentMode::Live, false);
  SLPlatformController::OnOpenTransportCompletedEvent(false);
  ASSERT_TRUE(StepUntil([&] { return loggedIn == 1; }));
  EXPECT_LT(tw.log().IndexOf("[StarlumeSDK] Transport status:False"),
            tw.log().IndexOf("[StarlumeSDK] Transport status:True"));
  EXPECT_EQ(LoginRequests().size(), 1u);
}

TEST_F(LoginTest, AnApplicationRecordWithoutApiKeyGivesOneErrorLineAndNoRequest) {
  // A record that loads properly but has no key member, unlike the empty asset in the next test.
  WriteAsset("AppConfigs/AndroidConfig", R"({"Name": "Court Test", "AndroidId": "com.courtroom.test"})");
  SLPlatformController::Init();
  ASSERT_TRUE(StepUntil([&] { return tw.log().Contains("SL Api Key is null or empty"); }));
  // Ten seconds would leave room for several retries, since the first delays are only 1, 2 and 4
  // seconds.
  tw.StepSeconds(10);
  EXPECT_EQ(tw.log().texts(engine::LogLevel::Error),
            std::vector<std::string>{"[StarlumeSDK]|[StarlumeSelfQA] SL Api Key is null or empty. Please login and "
                                     "fetch your configs and try again"});
  EXPECT_EQ(service_support::CallCount(*service, "login"), 0);
  EXPECT_EQ(MainThreadDispatcher::Arrived(), 0u) << "no retry";
  EXPECT_FALSE(SLPlatformController::LoggedIn());
}

TEST_F(LoginTest, AMissingApplicationRecordIsLoggedWithItsPathAndSendsNoRequest) {
  WriteAsset("AppConfigs/AndroidConfig", "");
  SLPlatformController::Init();
  // The transport opens even without an application record; it is the login after it that must not
  // happen.
  ASSERT_TRUE(StepUntil([&] { return tw.log().Contains("Transport status:True"); }));
  // Longer than the one-second delay of a first login, so a queued one would have shown itself by
  // now.
  tw.StepSeconds(2);
  EXPECT_TRUE(tw.log().Contains("The configuration asset AppConfigs/AndroidConfig cannot be loaded"));
  EXPECT_FALSE(tw.log().Contains("Trying To Login"));
  EXPECT_EQ(service_support::CallCount(*service, "login"), 0);
}

}  // namespace
}  // namespace starlume_test
