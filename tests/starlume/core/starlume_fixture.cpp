/*
 * Puts the SDK's static state, its assets and a local login service in place around each test and
 * takes them down afterwards. StarlumeTest works on a temporary copy of the assets;
 * StarlumeLoginTest adds the service and a client that uses that service's transport settings. The
 * service therefore starts before NewProcess, and the client is reset before the service stops.
 */
#include "tests/starlume/core/starlume_fixture.h"

#include <fstream>

#include "backend/sl/Service.h"
#include "engine/resources.h"
#include "starlume_sdk/core/sdk_classes.h"
#include "starlume_sdk/core/sl_logger.h"
#include "starlume_sdk/core/sl_platform_controller.h"
#include "starlume_sdk/core/starlume_configs.h"
#include "starlume_sdk/core/starlume_controller.h"
#include "starlume_sdk/core/starlume_firebase_controller.h"
#include "starlume_sdk/core/starlume_remote_controller.h"
#include "tests/services/service_support.h"

namespace starlume_test {

using namespace starlume::core;

void ResetStarlume() {
  SLPlatformController::Reset();
  StarlumeController::Reset();
  StarlumeFirebaseController::Reset();
  StarlumeRemoteController::Reset();
  MainThreadDispatcher::Reset();
  StarlumeConfigs::Reset();
  SLLogger::Reset();
  SdkClassRegistry<IController>::Clear();
  SdkClassRegistry<ISceneObject>::Clear();
  RegisterCoreSdkClasses();
  engine::Resources::ClearCache();
}

StarlumeTest::StarlumeTest() : previousRoot_(engine::Resources::Root()) {
  std::filesystem::copy(std::string(COURT_TEST_FIXTURES) + "/starlume", dir.File("assets"),
                        std::filesystem::copy_options::recursive);
  // Set before the reset, which ends by emptying the resource cache, so later reads come from the
  // copy.
  engine::Resources::SetRoot(dir.File("assets"));
  ResetStarlume();
  device->AdvertisingId(kAdvertisingId);
  standin::android::AndroidBridge::Set(device);
}

StarlumeTest::~StarlumeTest() {
  ResetStarlume();
  standin::android::AndroidBridge::Set(nullptr);
  engine::Resources::SetRoot(previousRoot_);
}

void StarlumeTest::WriteAsset(const std::string& path, const std::string& json) {
  auto file = std::filesystem::path(dir.File("assets")) / (path + ".json");
  if (json.empty()) {
    std::filesystem::remove(file);
  } else {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json;
  }
  // Values already read would hide the new file, so the resource cache and the two classes that
  // read settings start anew.
  engine::Resources::ClearCache();
  StarlumeConfigs::Reset();
  SLLogger::Reset();
}

MainThreadDispatcher* StarlumeTest::AddDispatcher() {
  return tw.world().CreateGameObject("Dispatcher")->AddComponent<MainThreadDispatcher>();
}

StarlumeLoginTest::StarlumeLoginTest() {
  services::SlService::Options options;
  options.dataDir = dir.File("sl");
  options.domain = kDomain;
  services::SlServiceSettings settings;
  settings.apiKeys.push_back(kApiKey);
  options.settings = settings;
  auto started = services::SlService::Start(options);
  EXPECT_TRUE(started.ok()) << started.error();
  // After a failed start `service` stays null; NewProcess then uses default transport settings,
  // and the destructor skips the stop.
  if (started) service = std::move(*started);
  NewProcess();
}

StarlumeLoginTest::~StarlumeLoginTest() {
  SLPlatformController::Reset();
  backend::sl::WavroPlatformClient::Reset();
  if (service) service->ReleaseSlowAnswers();
  if (service) service->Stop();
}

void StarlumeLoginTest::NewProcess() {
  SLPlatformController::Reset();
  StarlumeConfigs::Reset();
  backend::sl::WavroPlatformClient::Reset(
      {kDomain, service ? service->TransportSettings() : backend::runtime::HttpTransportSettings{}, pauses.Timing()});
  // Follows the reset above, which would otherwise undo it. `loggedIn` is not set back and counts
  // across the clients of one test.
  SLPlatformController::WavroPlatformLoggedIn().Subscribe([this] { ++loggedIn; });
}

std::vector<backend::sl::LoginRequest> StarlumeLoginTest::LoginRequests() const {
  return service_support::LoginRequests<backend::sl::Service_login_args>(*service);
}

void StarlumeLoginTest::LogIn() {
  // Noted before the driver starts, so even a quick login counts as a new one.
  int before = loggedIn;
  SLPlatformController::Init();
  ASSERT_TRUE(StepUntil([&] { return loggedIn > before; })) << "no login";
}

}  // namespace starlume_test
