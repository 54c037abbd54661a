/*
 * Installs the fixture's local services behind the static SDK facades and builds the hub object
 * for tests. The facades outlive a single test, so they are cleared both before the fixture
 * installs its own objects and after the test.
 */
#include "tests/sdk/core/plix_fixture.h"

#include "engine/resources.h"

namespace plix_test {
namespace {

// Also removes the device service initialisers, which may hold references to a test's local
// variables.
void PutBackStandIns() {
  for (auto service : {DeviceService::Notification, DeviceService::GameEconomics, DeviceService::Vibration,
                       DeviceService::AutoQuality}) {
    PlixGameManager::DeviceServiceInitializer(service, nullptr);
  }
  plix::platform::DereRazuredu::Reset();
  plix::platform::BackendClient::Reset();
  standin::ads::AdMediationSdk::Set(nullptr);
  standin::app_analytics::AppAnalyticsSdk::Set(nullptr);
  standin::app_analytics::RemoteConfig::Set(nullptr);
  standin::social::SocialSdk::Set(nullptr);
  standin::game_analytics::GameAnalyticsSdk::Set(nullptr);
  engine::Resources::ClearCache();
}

}  // namespace

PlixTest::PlixTest() {
  // Clearing comes first, since afterwards it would remove the objects installed below.
  PutBackStandIns();
  plix::platform::DereRazuredu::SetInstance(bridge);
  plix::platform::BackendClient::SetInstance(client);
  standin::ads::AdMediationSdk::Set(adSdk);
  standin::app_analytics::AppAnalyticsSdk::Set(appAnalytics);
  standin::app_analytics::RemoteConfig::Set(remoteConfig);
  standin::social::SocialSdk::Set(social);
  standin::game_analytics::GameAnalyticsSdk::Set(gameAnalytics);
}

PlixTest::~PlixTest() { PutBackStandIns(); }

// The runner, root step and config are all set before the batch ends. A null root is passed on,
// while a null config leaves the hub's own value untouched.
PlixGameManager* PlixTest::CreateHub(std::shared_ptr<SDKInitializationStep> root,
                                     std::shared_ptr<const PlixGlobalConfig> config, const std::string& name) {
  auto& world = tw.world();
  world.BeginBatch();
  auto* object = world.CreateGameObject(name);
  auto* runner = object->AddComponent<plix::platform::PlixMainThreadRunner>();
  auto* hub = object->AddComponent<PlixGameManager>();
  hub->Runner(runner);
  hub->RootInitStep(std::move(root));
  if (config) hub->PlixGlobalConfig(std::move(config));
  world.EndBatch();
  return hub;
}

}  // namespace plix_test
