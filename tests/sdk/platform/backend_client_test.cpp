/*
 * Runs a real Kelto service on a temporary directory, drives the backend client against it and
 * checks what the SDK core sees through BackendClient. SetUp starts the service and connects a
 * fresh client; a test then initializes the backend, opens the transport and logs in, in that
 * order. The clients and the engine clock are static state shared by the whole process, so
 * TearDown resets them. Answers arrive asynchronously, so tests wait on a condition before they
 * read.
 */
#include "sdk/platform/backend_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "backend/kelto/dere_razuredu_client.h"
#include "services/kelto_service.h"
#include "tests/support/test_world.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using Backend = backend::kelto::DereRazureduClient;
using plix::platform::BackendClient;

using testing_support::WaitUntil;

// The SDK core's client is the backend's Kelto client seen through the core's interface.
class SdkClientViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services::KeltoServiceSettings settings;
    settings.apiKeys = {"view-key"};
    settings.debugPanel = true;
    // Puts the service's time 5 s behind the shared clock, the difference the first test expects
    // to find.
    settings.serverTimeOffsetMs = -5000;
    StartService(settings);
  }

  // (Re)starts the service and gives the client a fresh instance that reaches it.
  void StartService(services::KeltoServiceSettings settings) {
    if (service_) {
      // The client goes first, as its transport settings came from the service destroyed on the
      // next line.
      Backend::Reset();
      service_.reset();
    }
    services::KeltoService::Options options;
    options.dataDir = dir_.path();
    options.domain = "kelto.court.test";
    options.settings = settings;
    options.clock = clock_;
    // The engine and the service share one clock, so the only difference between their times is
    // the configured offset.
    engine::Clock::Set(clock_);
    auto service = services::KeltoService::Start(options);
    ASSERT_TRUE(service.ok()) << service.error();
    service_ = std::move(*service);
    backend::runtime::RuntimeTiming timing;
    timing.pollInterval = 2ms;
    Backend::Reset({"kelto.court.test", service_->TransportSettings(), timing});
    BackendClient::Reset();
  }

  void LogIn() {
    std::atomic<int> logins{0};
    // Subscribed before the login is sent, so the event cannot be missed.
    BackendClient::LoginSuccessfulEvent().Subscribe(this, "LogIn", [&] { ++logins; });
    backend::kelto::LoginRequest request;
    request.__set_apiKey("view-key");
    Backend::Initialize(backend::kelto::EnvironmentMode::Live, false);
    Backend::OpenTransport();
    Backend::Login(request);
    EXPECT_TRUE(WaitUntil([&] { return logins.load() == 1; }));
    // The handler refers to the local counter, so it must be gone before this function returns.
    BackendClient::LoginSuccessfulEvent().UnsubscribeAll(this);
  }

  void TearDown() override {
    BackendClient::Reset();
    Backend::Reset();
    engine::Clock::Set(nullptr);
  }

  testing_support::TempDir dir_;
  // The core's clock and the service's: one that stands still, so the correction is exact.
  std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
  // Members are destroyed in reverse order, so the service ends before the clock and the directory
  // it uses.
  std::unique_ptr<services::KeltoService> service_;
};

TEST_F(SdkClientViewTest, TheCoreSeesTheBackendClientsLoginServerTimeAndDataRequests) {
  std::atomic<int> logins{0};
  BackendClient::LoginSuccessfulEvent().Subscribe([&] { ++logins; });
  EXPECT_FALSE(BackendClient::LoginResponse());

  backend::kelto::LoginRequest request;
  request.__set_apiKey("view-key");
  Backend::Initialize(backend::kelto::EnvironmentMode::Live, false);
  Backend::OpenTransport();
  Backend::Login(request);
  // The login event alone does not show that the time correction has arrived, so the wait covers
  // both; the delta is local time minus server time, here +5 s.
  ASSERT_TRUE(WaitUntil([&] { return logins.load() == 1 && Backend::Instance()->DeltaTimeWithServer() > 1s; }));

  auto response = BackendClient::LoginResponse();
  ASSERT_TRUE(response);
  EXPECT_TRUE(response->debugPanel);
  EXPECT_EQ(engine::Clock::UtcNow() - BackendClient::ServerTime(), 5s);

  BackendClient::RequestDataDownload("player@example.com", "+1");
  BackendClient::RequestDataRemoval("player@example.com", "");
  // Both requests return before the service has stored them; the store keeps them in the order
  // sent.
  ASSERT_TRUE(WaitUntil([&] { return service_->Store().DataRequests().size() == 2; }));
  EXPECT_EQ(service_->Store().DataRequests()[0].kind, "download");
  EXPECT_EQ(service_->Store().DataRequests()[1].kind, "removal");
}

TEST_F(SdkClientViewTest, TheCoreSeesThePlayerModelConfigurationsOfTheAnswerInTheirOrder) {
  auto settings = services::KeltoServiceSettings::Load();
  ASSERT_TRUE(settings.ok()) << settings.error();
  // The loaded settings bring the player model configurations; the key is replaced because LogIn()
  // sends this one.
  settings->apiKeys = {"view-key"};
  StartService(*settings);
  LogIn();

  auto response = BackendClient::LoginResponse();
  ASSERT_TRUE(response && response->mlConfig);
  ASSERT_FALSE(response->mlConfig->empty());
  // These are references into the map held by response, which must stay alive while they are used.
  const auto& [context, config] = *response->mlConfig->begin();
  EXPECT_EQ(context, "default");
  EXPECT_EQ(config.Hardcore.intercept, -2.0);
  EXPECT_EQ(config.Hardcore.LevelsCompletedUpto, 0.35);
  // Tells a value that was left out from one sent as 0, which the number alone cannot do.
  EXPECT_FALSE(config.Hardcore.__isset.ScoreUpto);
  EXPECT_EQ(config.Hardcore.ScoreUpto, 0) << "a value the answer leaves out reads as 0";
  EXPECT_EQ(config.AdTolerator.InterstitialCountUpto, 3);
}

TEST_F(SdkClientViewTest, AnAnswerWithoutPlayerModelConfigurationsGivesNone) {
  LogIn();
  auto response = BackendClient::LoginResponse();
  ASSERT_TRUE(response);
  // The settings from SetUp hold no player models, so the field itself is unset rather than an
  // empty map.
  EXPECT_FALSE(response->mlConfig);
}

}  // namespace
