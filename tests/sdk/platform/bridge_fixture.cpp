/*
 * Sets up and tears down the surroundings of the bridge tests. The constructor fixes the device
 * facts, plug-in and settings, starts the local service, and then lets NewProcess build the client
 * and bridge, which take their transport settings from that running service. A test goes on with
 * Initialize and then LogIn, and may call NewProcess again to act as a restart. The destructor
 * runs the other way: bridge, client, service, plug-in.
 */
#include "tests/sdk/platform/bridge_fixture.h"
#include "backend/kelto/kelto_types.h"
#include "sdk/platform/dere_razuredu_settings.h"

#include <condition_variable>
#include <mutex>

#include "backend/kelto/Kelto.h"
#include "engine/device.h"
#include "sdk/platform/kelto_dere_razuredu.h"
#include "tests/services/service_support.h"

namespace bridge_test {

backend::runtime::RuntimeTiming FastTiming(std::chrono::milliseconds requestTimeout) {
  backend::runtime::RuntimeTiming timing;
  timing.pollInterval = 2ms;
  timing.requestTimeout = requestTimeout;
  timing.wait = [](backend::runtime::Pause pause, std::chrono::milliseconds duration, const std::stop_token& stop) {
    // Back-off pauses end at once; other pauses really wait. The predicate stays false, so the
    // wait ends by its time-out or by a stop request, and a client thread can be stopped in the
    // middle of a pause.
    if (pause == backend::runtime::Pause::Backoff) return;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, duration, [] { return false; });
  };
  return timing;
}

std::vector<backend::kelto::LoginRequest> LoginRequests(const services::LocalService& service) {
  return service_support::LoginRequests<backend::kelto::Kelto_login_args>(service);
}

int CallCount(const services::LocalService& service, const std::string& name) {
  return service_support::CallCount(service, name);
}

BridgeTest::BridgeTest() {
  engine::Device::Update([](engine::DeviceFacts& facts) {
    facts.platform = engine::RuntimePlatform::Android;
    facts.deviceUniqueIdentifier = kDeviceId;
  });
  device->AdvertisingId(kAdvertisingId);
  standin::android::AndroidBridge::Set(device);
  settings->ApiKeyAndroid = kAndroidKey;
  settings->ApiKeyIOS = "bridge-test-ios-key";
  settings->Environment = plix::platform::EnvironmentMode::Live;
  StartService();
  NewProcess();
}

BridgeTest::~BridgeTest() {
  DereRazuredu::Reset();
  DereRazureduClient::Close();
  DereRazureduClient::Reset();
  // Held answers are let go before the stop, so a test that failed early leaves no request
  // waiting.
  if (service) service->ReleaseSlowAnswers();
  if (service) service->Stop();
  standin::android::AndroidBridge::Set(nullptr);
}

void BridgeTest::StartService(services::KeltoServiceSettings serviceSettings, const std::string& store) {
  serviceSettings.apiKeys.push_back(kAndroidKey);
  if (service) service->Stop();
  service.reset();
  services::KeltoService::Options options;
  options.dataDir = dir.File(store);
  options.domain = kDomain;
  options.settings = serviceSettings;
  auto started = services::KeltoService::Start(options);
  ASSERT_TRUE(started.ok()) << started.error();
  service = std::move(*started);
}

void BridgeTest::NewProcess(std::chrono::milliseconds requestTimeout) {
  DereRazuredu::Reset();
  DereRazureduClient::Reset({kDomain, service->TransportSettings(), FastTiming(requestTimeout)});
  bridge = std::make_shared<KeltoDereRazuredu>();
  DereRazuredu::SetInstance(bridge);
  DereRazuredu::DereRazureduInitialized().Subscribe([this] { ++initialized; });
}

void BridgeTest::Initialize(bool withFetcher) {
  plix::platform::SessionPropertyDelegate fetcher;
  if (withFetcher) fetcher = [this] { return plix::platform::PlixSessionProperties{gameSessionId, false}; };
  DereRazuredu::Initialize(plix::platform::AppProperties{"2.0.0", 42, 1700000000000}, fetcher, settings);
}

void BridgeTest::LogIn(bool adConsent, bool analyticsConsent) {
  // The counter runs on across NewProcess, so a second login is seen as a rise, say from 1 to 2.
  // It is read before the consent that starts the login.
  int before = initialized.load();
  DereRazuredu::UpdateUserConsent(adConsent, analyticsConsent);
  ASSERT_TRUE(StepUntil([&] { return initialized.load() > before; })) << "no login";
}

}  // namespace bridge_test
