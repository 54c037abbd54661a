#include "tests/sdk/platform/bridge_fixture.h"

#include <condition_variable>
#include <mutex>

#include <thrift/protocol/TBinaryProtocol.h>
#include <thrift/transport/TBufferTransports.h>

#include "backend/kelto/Kelto.h"
#include "engine/device.h"
#include "sdk/platform/kelto_dere_razuredu.h"

namespace bridge_test {
namespace {

using apache::thrift::protocol::TBinaryProtocol;
using apache::thrift::transport::TMemoryBuffer;

// The call name of one request body, and the protocol positioned at its arguments.
struct Call {
  std::string name;
  std::shared_ptr<TBinaryProtocol> protocol;
};

std::optional<Call> ReadCall(const std::string& body) {
  auto buffer = std::make_shared<TMemoryBuffer>(reinterpret_cast<uint8_t*>(const_cast<char*>(body.data())),
                                                static_cast<uint32_t>(body.size()), TMemoryBuffer::COPY);
  auto protocol = std::make_shared<TBinaryProtocol>(buffer);
  Call call;
  apache::thrift::protocol::TMessageType type;
  int32_t sequenceId = 0;
  try {
    protocol->readMessageBegin(call.name, type, sequenceId);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  call.protocol = std::move(protocol);
  return call;
}

}  // namespace

backend::runtime::RuntimeTiming FastTiming(std::chrono::milliseconds requestTimeout) {
  backend::runtime::RuntimeTiming timing;
  timing.pollInterval = 2ms;
  timing.requestTimeout = requestTimeout;
  timing.wait = [](backend::runtime::Pause pause, std::chrono::milliseconds duration, const std::stop_token& stop) {
    if (pause == backend::runtime::Pause::Backoff) return;
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_for(lock, stop, duration, [] { return false; });
  };
  return timing;
}

std::vector<backend::kelto::LoginRequest> LoginRequests(const services::LocalService& service) {
  std::vector<backend::kelto::LoginRequest> requests;
  for (const auto& request : service.Requests()) {
    auto call = ReadCall(request.body);
    if (!call || call->name != "login") continue;
    backend::kelto::Kelto_login_args args;
    args.read(call->protocol.get());
    requests.push_back(args.req);
  }
  return requests;
}

int CallCount(const services::LocalService& service, const std::string& name) {
  int count = 0;
  for (const auto& request : service.Requests()) {
    auto call = ReadCall(request.body);
    if (call && call->name == name) ++count;
  }
  return count;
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
  int before = initialized.load();
  DereRazuredu::UpdateUserConsent(adConsent, analyticsConsent);
  ASSERT_TRUE(StepUntil([&] { return initialized.load() > before; })) << "no login";
}

}  // namespace bridge_test
