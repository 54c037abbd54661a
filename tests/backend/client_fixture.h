#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/kelto/dere_razuredu_client.h"
#include "backend/sl/wavro_platform_client.h"
#include "services/kelto_service.h"
#include "services/sl_service.h"
#include "tests/backend/client_support.h"
#include "tests/backend/wire_support.h"
#include "tests/support/test_world.h"

namespace client_fixture {

using namespace std::chrono_literals;

// What tells the two clients' tests apart.
struct KeltoSetup {
  using Facade = backend::kelto::DereRazureduClient;
  using Service = services::KeltoService;
  using Settings = services::KeltoServiceSettings;
  using Env = backend::kelto::EnvironmentMode;
  using AnalyticsEvent = backend::kelto::AnalyticsEvent;
  using TextMap = backend::kelto::TextMap;
  static constexpr const char* kDomain = "kelto.court.test";
  static constexpr const char* kKey = "test-kelto-key";
  static backend::kelto::LoginRequest Request(const std::string& key = kKey) {
    backend::kelto::LoginRequest request;
    request.__set_apiKey(key);
    backend::kelto::SessionProperties properties;
    properties.__set_os(backend::kelto::OS::Android);
    request.__set_properties(properties);
    return request;
  }
};

struct SlSetup {
  using Facade = backend::sl::WavroPlatformClient;
  using Service = services::SlService;
  using Settings = services::SlServiceSettings;
  using Env = backend::sl::EnvironmentMode;
  using AnalyticsEvent = backend::sl::AnalyticsEvent;
  using TextMap = backend::sl::TextMap;
  static constexpr const char* kDomain = "sl.court.test";
  static constexpr const char* kKey = "test-sl-key";
  static backend::sl::LoginRequest Request(const std::string& key = kKey) {
    backend::sl::LoginRequest request;
    request.__set_apiKey(key);
    return request;
  }
};

// `count` events named `prefix`0, `prefix`1 ..., each with a replay id of its own.
template <class AnalyticsEvent, class TextMap>
std::vector<AnalyticsEvent> EventsOf(int count, const std::string& prefix) {
  std::vector<AnalyticsEvent> events;
  for (int i = 0; i < count; ++i) {
    AnalyticsEvent event;
    event.__set_name(prefix + std::to_string(i));
    event.__set_timestamp(1700000000000 + i);
    event.__set_replay_id(prefix + "-replay-" + std::to_string(i));
    event.__set_data(TextMap{{"level", std::to_string(i)}});
    events.push_back(std::move(event));
  }
  return events;
}

template <class AnalyticsEvent>
std::vector<std::string> Names(const std::vector<AnalyticsEvent>& events) {
  std::vector<std::string> names;
  for (const auto& event : events) names.push_back(event.name);
  return names;
}

// A client against its local service over HTTPS, with the loops' pauses in the test's hands.
template <class Setup>
class ClientTest : public ::testing::Test {
 protected:
  using Facade = typename Setup::Facade;
  using Settings = typename Setup::Settings;
  using Env = typename Setup::Env;
  using AnalyticsEvent = typename Setup::AnalyticsEvent;

  void SetUp() override { StartService(Settings{}); }

  void TearDown() override {
    Facade::Reset();
    if (service_) service_->ReleaseSlowAnswers();
    if (service_) service_->Stop();
    if (clock_) engine::Clock::Set(nullptr);
  }

  // The client and the service started next read one clock that stands still unless the test moves
  // it, so the times the client stamps and the service answers with are exact.
  engine::ManualClock& UseManualClock() {
    clock_ = std::make_shared<engine::ManualClock>();
    engine::Clock::Set(clock_);
    return *clock_;
  }

  // (Re)starts the service with these settings (the test key added) and makes a fresh client whose
  // requests time out after `requestTimeout` (the consent request after `consentTimeout`).
  void StartService(Settings settings, std::chrono::milliseconds requestTimeout = 30000ms,
                    std::chrono::milliseconds consentTimeout = 10000ms) {
    settings.apiKeys.push_back(Setup::kKey);
    Facade::Reset();
    service_.reset();
    typename Setup::Service::Options options;
    // A store of its own each time.
    options.dataDir = dir_.File("service" + std::to_string(++services_));
    options.domain = Setup::kDomain;
    options.settings = settings;
    options.clock = clock_;
    auto service = Setup::Service::Start(options);
    ASSERT_TRUE(service.ok()) << service.error();
    service_ = std::move(*service);
    auto timing = pauses_.Timing();
    timing.requestTimeout = requestTimeout;
    timing.consentApplicabilityTimeout = consentTimeout;
    Facade::Reset({Setup::kDomain, service_->TransportSettings(), timing});
  }

  static auto Client() { return Facade::Instance(); }

  static std::vector<AnalyticsEvent> Events(int count, const std::string& prefix = "event") {
    return EventsOf<AnalyticsEvent, typename Setup::TextMap>(count, prefix);
  }

  // Initialises the client, opens the transport and logs in; waits for the answer and until the main
  // loop has reported it.
  void LogIn(Env env = Env::Live) {
    client_support::Recorder<> logins(Facade::LoginSuccessfulEvent());
    Facade::Initialize(env, false);
    Facade::OpenTransport();
    Facade::Login(Setup::Request());
    ASSERT_TRUE(logins.WaitForCount(1)) << "no login";
    ASSERT_TRUE(client_support::WaitUntil([] { return Facade::Instance()->MainRequestQueue().Count() == 0; }));
  }

  // The calls named `call` the service has received.
  int CallCount(const std::string& call) const {
    int count = 0;
    for (const auto& request : service_->Requests()) count += request.body.find(call) != std::string::npos ? 1 : 0;
    return count;
  }

  std::vector<std::string> StoredNames() {
    std::vector<std::string> names;
    for (const auto& event : service_->Store().Events()) names.push_back(event.name.value_or(""));
    return names;
  }

  testing_support::TempDir dir_;
  wire_support::ConsoleCapture console_;
  client_support::Pauses pauses_;
  std::unique_ptr<typename Setup::Service> service_;
  int services_ = 0;
  std::shared_ptr<engine::ManualClock> clock_;
};

using KeltoClientTest = ClientTest<KeltoSetup>;
using SlClientTest = ClientTest<SlSetup>;

}  // namespace client_fixture
