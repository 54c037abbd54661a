#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/kelto/dere_razuredu_client.h"
#include "platform/android/local_android_bridge.h"
#include "sdk/platform/kelto_dere_razuredu.h"
#include "services/kelto_service.h"
#include "tests/support/test_world.h"

namespace bridge_test {

using namespace std::chrono_literals;
using backend::kelto::DereRazureduClient;
using plix::platform::DereRazuredu;
using plix::platform::DereRazureduSettings;
using plix::platform::KeltoDereRazuredu;

inline constexpr const char* kDomain = "kelto.court.test";
inline constexpr const char* kAndroidKey = "bridge-test-android-key";
inline constexpr const char* kAdvertisingId = "38400000-8cf0-11bd-b23e-10b96e40000d";
inline constexpr const char* kDeviceId = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// Client timing for tests: short rounds, back-offs passed at once, short request time-outs.
backend::runtime::RuntimeTiming FastTiming(std::chrono::milliseconds requestTimeout = 30000ms);

// The login requests among the service's calls, in the order they arrived.
std::vector<backend::kelto::LoginRequest> LoginRequests(const services::LocalService& service);
int CallCount(const services::LocalService& service, const std::string& call);

// The platform bridge over the Kelto client against the local Kelto over HTTPS, on a stepped world
// whose frames are a quarter second, with the device's advertising-id plug-in as a stand-in.
class BridgeTest : public ::testing::Test {
 protected:
  BridgeTest();
  ~BridgeTest() override;

  // (Re)starts the service with these settings (the test's key added), its store in the folder named
  // `store`.
  void StartService(services::KeltoServiceSettings settings = {}, const std::string& store = "kelto");
  // A fresh client and a fresh bridge, as a new process would have; the stored records stay.
  void NewProcess(std::chrono::milliseconds requestTimeout = 30000ms);
  // Initialises the bridge with the test's settings, app properties and, unless told not to, a
  // session-property fetcher.
  void Initialize(bool withFetcher = true);
  // Steps frames (each with a short real pause for the client's threads) until `pred` holds; false
  // after a generous real-time limit.
  template <class Pred>
  bool StepUntil(Pred pred, std::chrono::seconds limit = 60s) {
    return tw.StepUntilAnswered(std::move(pred), limit);
  }
  // Consent given (which starts the login), then frames until the bridge raised `Initialized` once more.
  void LogIn(bool adConsent = true, bool analyticsConsent = true);

  testing_support::TempDir dir;
  testing_support::TestWorld tw{0.25};
  std::shared_ptr<standin::android::LocalAndroidBridge> device =
      std::make_shared<standin::android::LocalAndroidBridge>();
  std::unique_ptr<services::KeltoService> service;
  std::shared_ptr<KeltoDereRazuredu> bridge;
  std::shared_ptr<DereRazureduSettings> settings = std::make_shared<DereRazureduSettings>();
  std::atomic<int> initialized{0};
  std::int64_t gameSessionId = 4242;
};

}  // namespace bridge_test
