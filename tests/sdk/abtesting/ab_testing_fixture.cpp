#include "tests/sdk/abtesting/ab_testing_fixture.h"

#include "engine/resources.h"

namespace abtesting_test {

std::shared_ptr<ABTestingSettings> FirebaseSettings() {
  auto settings = std::make_shared<ABTestingSettings>();
  settings->_moduleInitializationStep = kRemoteConfigStep;
  settings->abtestingAdapter = plix::abtesting::ABTestingAdapter::Create("FirebaseABTestingAdapter");
  return settings;
}

ABTestingTest::ABTestingTest() : previousRoot_(engine::Resources::Root()) {
  engine::Resources::SetRoot(std::string(COURT_TEST_FIXTURES) + "/abtesting");
  // Without this, resources cached under the previous root could be served in place of the
  // fixture's.
  engine::Resources::ClearCache();
  standin::remote_settings::RemoteSettings::Set(remoteSettings);
}

ABTestingTest::~ABTestingTest() {
  standin::remote_settings::RemoteSettings::Set(nullptr);
  engine::Resources::SetRoot(previousRoot_);
  engine::Resources::ClearCache();
}

void ABTestingTest::StartHub(std::shared_ptr<ABTestingSettings> settings, bool abTestingEnabled, bool runStep) {
  tw.container().BindInstance<plix::core::IABTestingManager>(manager);
  if (settings) tw.container().BindInstance<plix::core::IABTestingSettings>(settings);
  auto config = std::make_shared<plix::core::PlixGlobalConfig>();
  config->abTestingEnabled = abTestingEnabled;
  // The bindings above come first because the hub initialises the module in the step below. With
  // no settings the root step is null as well.
  hub = CreateHub(runStep && settings ? settings->ModuleInitializationStep() : nullptr, std::move(config));
  tw.Step();
}

void ABTestingTest::StartAndComplete(std::shared_ptr<ABTestingSettings> settings, bool abTestingEnabled) {
  StartHub(std::move(settings), abTestingEnabled);
  // A failed ASSERT leaves only this helper, not the test that called it. The limit of 30 frames
  // keeps a start that never completes from hanging.
  ASSERT_TRUE(tw.StepUntil([this] { return manager->IsInitCompleted(); }, 30));
}

}  // namespace abtesting_test
