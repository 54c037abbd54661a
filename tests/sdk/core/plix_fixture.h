#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ads/local_ad_mediation_sdk.h"
#include "platform/app_analytics/local_app_analytics_sdk.h"
#include "platform/app_analytics/local_remote_config.h"
#include "platform/game_analytics/local_game_analytics_sdk.h"
#include "platform/social/local_social_sdk.h"
#include "sdk/core/plix_game_manager.h"
#include "sdk/platform/backend_client.h"
#include "sdk/platform/local_dere_razuredu.h"
#include "tests/sdk/core/fake_modules.h"
#include "tests/support/test_world.h"

namespace plix_test {

// A step that reports only when the test says so.
class HeldStep : public SDKInitializationStep {
 public:
  using SDKInitializationStep::SDKInitializationStep;
  void Report() { FinalizeStep(); }
  int internalSteps = 0;

 protected:
  void InternalStep() override { ++internalSteps; }
};

// A stepped world with a fresh local stand-in behind every facade the SDK core reaches; all of them
// are put back when the test ends.
class PlixTest : public ::testing::Test {
 protected:
  PlixTest();
  ~PlixTest() override;

  // The hub on the scene object "Plix" with its runner, as the hub's template builds it.
  PlixGameManager* CreateHub(std::shared_ptr<SDKInitializationStep> root = nullptr,
                             std::shared_ptr<const PlixGlobalConfig> config = nullptr,
                             const std::string& name = "Plix");

  template <class Fake, class Interface>
  std::shared_ptr<Fake> Bind(const std::string& name) {
    auto fake = std::make_shared<Fake>(name, journal);
    tw.container().BindInstance<Interface>(fake);
    return fake;
  }

  void StepUntilInitialized(const std::shared_ptr<SDKInitializationStep>& step, int maxFrames = 20) {
    ASSERT_TRUE(tw.StepUntil([&] { return step->IsInitialized(); }, maxFrames)) << step->AssetName();
  }

  testing_support::TestWorld tw;
  std::shared_ptr<Journal> journal = std::make_shared<Journal>();
  std::shared_ptr<plix::platform::LocalDereRazuredu> bridge = std::make_shared<plix::platform::LocalDereRazuredu>();
  std::shared_ptr<plix::platform::LocalBackendClient> client = std::make_shared<plix::platform::LocalBackendClient>();
  std::shared_ptr<standin::ads::LocalAdMediationSdk> adSdk = std::make_shared<standin::ads::LocalAdMediationSdk>();
  std::shared_ptr<standin::app_analytics::LocalAppAnalyticsSdk> appAnalytics =
      std::make_shared<standin::app_analytics::LocalAppAnalyticsSdk>();
  std::shared_ptr<standin::app_analytics::LocalRemoteConfig> remoteConfig =
      std::make_shared<standin::app_analytics::LocalRemoteConfig>();
  std::shared_ptr<standin::social::LocalSocialSdk> social = std::make_shared<standin::social::LocalSocialSdk>();
  std::shared_ptr<standin::game_analytics::LocalGameAnalyticsSdk> gameAnalytics =
      std::make_shared<standin::game_analytics::LocalGameAnalyticsSdk>();
};

}  // namespace plix_test
