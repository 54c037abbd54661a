#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/remote_settings/local_remote_settings.h"
#include "sdk/abtesting/ab_testing_manager.h"
#include "sdk/abtesting/ab_testing_settings.h"
#include "sdk/core/plix_game_manager.h"
#include "tests/sdk/core/plix_fixture.h"

namespace abtesting_test {

using plix::abtesting::ABTestingManager;
using plix::abtesting::ABTestingSettings;
using plix::abtesting::ABVariantBool;
using plix::abtesting::ABVariantFloat;
using plix::abtesting::ABVariantInt;
using plix::abtesting::ABVariantLong;
using plix::abtesting::ABVariantString;
using plix::core::MLConfigKeys;

// The fixture graph's steps: the remote-configuration step (defaults, fetch, activation) and a plain
// step that reports in the frame after it runs.
inline constexpr const char* kRemoteConfigStep = "FirebaseABTestingInitializationStep";
inline constexpr const char* kPlainStep = "PlainStep";

// Settings with the Firebase adapter and the remote-configuration step, and no keys yet.
std::shared_ptr<ABTestingSettings> FirebaseSettings();

// The SDK core's stepped world whose resources come from the A/B fixture folder (fresh start-up steps
// in every test), with a fresh remote-settings stand-in as well; all of it is put back when the test
// ends.
class ABTestingTest : public plix_test::PlixTest {
 protected:
  ABTestingTest();
  ~ABTestingTest() override;

  // Binds the module with `settings` and creates the hub, which initialises the module on its first
  // frame (run here). With `runStep` the hub's root step is the module's own, so the module's start
  // completes a few frames later; without it the step never runs.
  void StartHub(std::shared_ptr<ABTestingSettings> settings, bool abTestingEnabled = true, bool runStep = true);
  // Starts the hub and steps until the module's start has completed.
  void StartAndComplete(std::shared_ptr<ABTestingSettings> settings, bool abTestingEnabled = true);
  // Remote values the fetch receives.
  void Serve(const engine::json::Json& values) { remoteConfig->ServerValues(values); }

  std::filesystem::path previousRoot_;
  std::shared_ptr<standin::remote_settings::LocalRemoteSettings> remoteSettings =
      std::make_shared<standin::remote_settings::LocalRemoteSettings>();
  std::shared_ptr<ABTestingManager> manager = std::make_shared<ABTestingManager>();
  plix::core::PlixGameManager* hub = nullptr;
};

}  // namespace abtesting_test
