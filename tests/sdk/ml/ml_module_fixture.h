#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/kelto/kelto_types.h"
#include "sdk/ads/ad_manager.h"
#include "sdk/ml/machine_learning_manager.h"
#include "sdk/ml/ml_features_mvp.h"
#include "sdk/platform/backend_client.h"
#include "tests/sdk/sdk_fixture.h"

namespace ml_test {

using backend::kelto::MLConfig;
using plix::ml::HardcodedFeatureKeys;
using plix::ml::LevelState;
using plix::ml::MLFeaturesMVP;
using Key = plix::ml::HardcodedFeatureKeys;
using backend::kelto::ModelConfig;
using plix::core::GameEventType;
using plix::core::TextArray;
using plix::ml::MachineLearningManager;
using plix::ml::MachineLearningSettings;
using plix_test::HeldStep;

constexpr std::int64_t kInstalled = 1'700'000'000'000;
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

// The hub with the player-model module over the test world's store, the real game event, data and ad
// modules, and the backend client's stand-in (no login until `LogIn`). Server time and the device
// clock are the test clock, at kInstalled when the test begins. The hub's root step waits for the
// module's own step, so the module's per-frame work runs once that step has reported.
class ModuleTest : public sdk_test::SdkTest {
 protected:
  ModuleTest();
  ~ModuleTest() override;

 public:
  // Creates the hub and runs its first frame, in which it initialises the modules.
  void StartHub();
  // Reports the module's start-up step and steps until the module and the SDK have started.
  void ReportStep();
  void Start() {
    StartHub();
    ReportStep();
  }
  // A login answer with these configurations (the first one is read) or with none.
  void LogIn(std::vector<std::pair<std::string, MLConfig>> configs = {});
  void LogIn(const MLConfig& config) { LogIn({{"default", config}}); }
  // A module made afresh over the same store, as after a restart: initialised and started.
  std::shared_ptr<MachineLearningManager> Restarted();

  void At(std::int64_t unixMilliseconds) { SetServerTime(unixMilliseconds); }
  void After(std::int64_t milliseconds) { At(engine::Clock::UtcNowUnixMilliseconds() + milliseconds); }

  // Records made through the module's containers.
  void StartSession(std::int64_t sessionID = 1);
  void Level(int level, plix::ml::LevelState outcome, std::int64_t milliseconds = kMinute);
  // An interstitial asked to show and, unless `left`, closed; `revenue` is its impression's.
  void Interstitial(bool left = false, double revenue = 0);

  // The texts of the recorded events of this kind, in dispatch order.
  std::vector<std::vector<std::string>> TextsOf(GameEventType kind) const;

  std::shared_ptr<MachineLearningManager> ml = std::make_shared<MachineLearningManager>();
  std::shared_ptr<MachineLearningSettings> mlSettings = std::make_shared<MachineLearningSettings>();
  std::shared_ptr<HeldStep> mlStep = std::make_shared<HeldStep>("MachineLearningStep");
  std::shared_ptr<plix::ads::AdManager> ads = std::make_shared<plix::ads::AdManager>();
};

// A model configuration whose named values are set.
ModelConfig Model(const std::vector<std::pair<plix::ml::HardcodedFeatureKeys, double>>& values, double intercept = 0);

}  // namespace ml_test
